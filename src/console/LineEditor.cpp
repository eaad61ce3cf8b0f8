/*
 * Keeps the text being typed apart from the cells that show it: EditedText applies keys to a
 * string, and LineOnScreen maps each character index to a grid cell. After a key changes the text,
 * draw must run before cursorAfter or typingCursor gets the new length, because they read cells
 * that draw has allotted. Cells are reused as the line shrinks and grows.
 */
#include "console/LineEditor.h"

namespace duplora {

void EditedText::apply(KeyCode key) {
    if (key >= 32 && key <= 254) {
        // At the limit a character is dropped, not exchanged for another.
        if (text_.size() < maxLength_) {
            text_.insert(insertAt_, 1, static_cast<char>(key));
            ++insertAt_;
        }
    } else if (key == keys::kBackspace) {
        if (insertAt_ > 0)
            text_.erase(--insertAt_, 1);
    } else if (key == keys::kDelete) {
        if (insertAt_ < text_.size())
            text_.erase(insertAt_, 1);
    } else if (key == keys::kLeft) {
        if (insertAt_ > 0)
            --insertAt_;
    } else if (key == keys::kRight) {
        if (insertAt_ < text_.size())
            ++insertAt_;
    } else if (key == keys::kHome) {
        insertAt_ = 0;
    } else if (key == keys::kEnd) {
        insertAt_ = text_.size();
    } else if (key == keys::kEscape) {
        text_.clear();
        insertAt_ = 0;
    }
}

void LineOnScreen::followScroll() {
    for (CellPos& cell : cells_)
        if (cell.row <= TextCursor::kLastScrollingRow)
            --cell.row;
    if (start_.row <= TextCursor::kLastScrollingRow)
        --start_.row;
}

CellPos LineOnScreen::cellFor(std::size_t index) {
    while (cells_.size() <= index) {
        TextCursor cursor = cells_.empty() ? start_ : TextCursor::after(cells_.back());
        if (cursor.pending)
            cursor.lineBreak([this] {
                // The old cells are shifted before the new one is added, so the new one keeps its
                // place after the scroll.
                grid_.scrollUp();
                followScroll();
            });
        cells_.push_back(cursor.position());
    }
    return cells_[index];
}

void LineOnScreen::draw(std::string_view text, Colours colours) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        CellPos cell = cellFor(index);
        grid_.at(cell.row, cell.column) = Cell{static_cast<unsigned char>(text[index]), colours};
    }
    // Going from "abc" to "ab" blanks the cell at index 2, which stays in cells_ for the next
    // character.
    for (std::size_t index = text.size(); index < shownLength_; ++index)
        grid_.at(cells_[index].row, cells_[index].column) = Cell{};
    shownLength_ = text.size();
}

TextCursor LineOnScreen::cursorAfter(std::size_t length) const {
    return length == 0 ? start_ : TextCursor::after(cells_[length - 1]);
}

CellPos LineOnScreen::typingCursor(std::size_t insertAt, std::size_t length) const {
    if (insertAt < length)
        return cells_[insertAt];
    TextCursor end = cursorAfter(length);
    // Moves only the shown cursor; the grid scrolls once another character needs the cell.
    if (end.pending && end.row < TextCursor::kLastScrollingRow)
        return CellPos{end.row + 1, 1};
    return end.position();
}

}  // namespace duplora
