#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/CellGrid.h"
#include "console/KeyCode.h"
#include "console/TextCursor.h"

namespace duplora {

// The text of a line being typed and its insertion point: printable characters go in at the
// point (while the line is shorter than its limit), Backspace and Delete take one out,
// Left, Right, Home and End move the point, Escape empties the line. Other keys do nothing.
class EditedText {
public:
    explicit EditedText(std::size_t maxLength) : maxLength_(maxLength) {}

    void apply(KeyCode key);

    const std::string& text() const { return text_; }
    std::size_t insertAt() const { return insertAt_; }

private:
    std::size_t maxLength_;
    std::string text_;
    std::size_t insertAt_ = 0;
};

// The cells of the text screen that a line being typed takes, from where the cursor was when
// it began. The line keeps the cells it has been given, in order; a longer line takes the
// next cell by the printing rules, so it wraps and scrolls as printed text does, and the
// cells already used move up with a scroll (those on row 25 stay).
class LineOnScreen {
public:
    LineOnScreen(CellGrid& grid, TextCursor start) : grid_(grid), start_(start) {}

    // Puts the text in its cells; the cells of characters since taken out go blank.
    void draw(std::string_view text, Colours colours);
    // The cursor as printing leaves it after the first length characters.
    TextCursor cursorAfter(std::size_t length) const;
    // Where the cursor stands while the user types: on the cell of the insertion point; at
    // the end of the line, where printing leaves it, or at the start of the next row after a
    // character in column 80, if there is such a row.
    CellPos typingCursor(std::size_t insertAt, std::size_t length) const;

private:
    CellPos cellFor(std::size_t index);
    void followScroll();

    CellGrid& grid_;
    TextCursor start_;
    std::vector<CellPos> cells_;
    std::size_t shownLength_ = 0;
};

}  // namespace duplora
