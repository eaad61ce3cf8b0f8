#pragma once
#include <cstddef>

#include "console/CellGrid.h"
#include "core/Sizes.h"

namespace duplora {

// Where printed text goes next on the 80 by 25 text screen, by the rules that the console,
// its line editor and the text on the graphics picture share: a text that does not fit in
// what is left of a row starts on the next one, a character in column 80 leaves the cursor
// pending (the next character goes to the next row first), and going down from row 24 or 25
// scrolls rows 1 to 24 up and stays on row 24. The screen itself is the caller's: the
// scroll hook moves its rows.
struct TextCursor {
    static constexpr int kLastScrollingRow = 24;

    int row = 1;
    int column = 1;
    bool pending = false;

    // The cursor just after a character printed at cell.
    static TextCursor after(CellPos cell) {
        TextCursor cursor{cell.row, cell.column, cell.column == kColumns};
        if (!cursor.pending)
            ++cursor.column;
        return cursor;
    }

    CellPos position() const { return CellPos{row, column}; }

    // Whether a text of this length starts on the next row: it does not fit in what is left
    // of this one, and the cursor is not at the row's start.
    bool wrapsBefore(std::size_t length) const {
        const int columnsLeft = pending ? 0 : kColumns - column + 1;
        return static_cast<int>(length) > columnsLeft && (pending || column != 1);
    }

    // Column 1 of the next row; from row 24 or 25, scroll() moves the screen up instead.
    template <class Scroll>
    void lineBreak(Scroll&& scroll) {
        pending = false;
        column = 1;
        if (row >= kLastScrollingRow) {
            scroll();
            row = kLastScrollingRow;
        } else {
            ++row;
        }
    }

    // The cell the next character goes to (on the next row when pending); the cursor moves
    // past it.
    template <class Scroll>
    CellPos put(Scroll&& scroll) {
        if (pending)
            lineBreak(scroll);
        const CellPos cell = position();
        if (column == kColumns)
            pending = true;
        else
            ++column;
        return cell;
    }
};

}  // namespace duplora
