/*
 * Keeps the text screen as one flat array, row after row, and turns positions counted from 1 into
 * its indices; reading a row and scrolling both go through at().
 */
#include "console/CellGrid.h"

#include <cassert>

namespace duplora {

Cell& CellGrid::at(int row, int column) {
    assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

const Cell& CellGrid::at(int row, int column) const {
    assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

std::string CellGrid::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= kColumns; ++column)
        text += static_cast<char>(at(row, column).byte);
    // In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void CellGrid::clear() {
    cells_.fill(Cell{});
}

void CellGrid::scrollUp() {
    // Going downwards copies each row before it is overwritten.
    for (int row = 1; row < kRows - 1; ++row)
        for (int column = 1; column <= kColumns; ++column)
            at(row, column) = at(row + 1, column);
    for (int column = 1; column <= kColumns; ++column)
        at(kRows - 1, column) = Cell{};
}

}  // namespace duplora
