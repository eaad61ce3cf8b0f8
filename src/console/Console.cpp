#include "console/Console.h"

#include <cstdint>
#include <vector>

#include "core/Error.h"
#include "core/Sizes.h"

namespace duplora {
namespace {

constexpr int kLastScrollingRow = 24;

bool isSpaceOrTab(char character) {
    return character == ' ' || character == '\t';
}

std::string_view trimmedLeft(std::string_view text) {
    while (!text.empty() && isSpaceOrTab(text.front()))
        text.remove_prefix(1);
    return text;
}

// The field of a line as readField takes it, or nothing when the line is refused.
std::optional<std::string> parseField(std::string_view line) {
    std::string_view rest = trimmedLeft(line);
    std::string field;
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        std::size_t quote = rest.find('"');
        field = std::string(rest.substr(0, quote));
        rest = quote == std::string_view::npos ? std::string_view() : rest.substr(quote + 1);
    } else {
        std::size_t comma = rest.find(',');
        field = std::string(rest.substr(0, comma));
        field.erase(field.find_last_not_of(' ') + 1);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    }
    if (!trimmedLeft(rest).empty())
        return std::nullopt;
    return field;
}

enum class NumberParse { Valid, Refused, Overflow };

// A decimal number with optional sign and fraction between optional spaces, rounded to the
// nearest integer with halves to the even neighbour.
NumberParse parseInteger(std::string_view line, int& value) {
    std::size_t position = 0;
    auto skipSpaces = [&] {
        while (position < line.size() && line[position] == ' ')
            ++position;
    };
    auto isDigit = [&](std::size_t at) { return at < line.size() && line[at] >= '0' && line[at] <= '9'; };
    skipSpaces();
    if (position == line.size()) {
        value = 0;
        return NumberParse::Valid;
    }
    bool negative = false;
    if (line[position] == '+' || line[position] == '-') {
        negative = line[position] == '-';
        ++position;
    }
    bool anyDigit = false;
    bool tooLarge = false;
    std::int64_t magnitude = 0;
    while (isDigit(position)) {
        anyDigit = true;
        magnitude = magnitude * 10 + (line[position] - '0');
        if (magnitude > 1000000)
            tooLarge = true, magnitude = 1000000;
        ++position;
    }
    int firstFraction = -1;
    bool restOfFractionNonZero = false;
    if (position < line.size() && line[position] == '.') {
        ++position;
        while (isDigit(position)) {
            anyDigit = true;
            int digit = line[position] - '0';
            if (firstFraction < 0)
                firstFraction = digit;
            else if (digit != 0)
                restOfFractionNonZero = true;
            ++position;
        }
    }
    skipSpaces();
    if (!anyDigit || position != line.size())
        return NumberParse::Refused;
    if (firstFraction > 5 || (firstFraction == 5 && (restOfFractionNonZero || magnitude % 2 == 1)))
        ++magnitude;
    std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (tooLarge || signedValue < -32768 || signedValue > 32767)
        return NumberParse::Overflow;
    value = static_cast<int>(signedValue);
    return NumberParse::Valid;
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::clearScreen() {
    grid_.clear();
    row_ = 1;
    column_ = 1;
    pending_ = false;
}

void Console::locate(std::optional<int> row, std::optional<int> column, std::optional<bool> visible) {
    if ((row && (*row < 1 || *row > kRows)) ||
        (column && (*column < 1 || *column > kColumns)))
        throw Error(ErrorNumber::IllegalFunctionCall);
    if (row)
        row_ = *row;
    if (column)
        column_ = *column;
    if (visible)
        cursorVisible_ = *visible;
    pending_ = false;
}

void Console::newLine() {
    pending_ = false;
    column_ = 1;
    if (row_ >= kLastScrollingRow) {
        grid_.scrollUp();
        ++scrolls_;
        row_ = kLastScrollingRow;
    } else {
        ++row_;
    }
}

void Console::putByte(unsigned char byte) {
    if (pending_)
        newLine();
    grid_.at(row_, column_) = Cell{byte, colours_};
    if (column_ == kColumns)
        pending_ = true;
    else
        ++column_;
}

void Console::printText(std::string_view text, LineEnd lineEnd) {
    int columnsLeft = pending_ ? 0 : kColumns - column_ + 1;
    if (static_cast<int>(text.size()) > columnsLeft && (pending_ || column_ != 1))
        newLine();
    for (char character : text)
        putByte(static_cast<unsigned char>(character));
    if (lineEnd == LineEnd::Yes)
        newLine();
}

void Console::printInteger(long value, LineEnd lineEnd) {
    std::string text = value < 0 ? "-" : " ";
    text += std::to_string(value < 0 ? -value : value);
    text += ' ';
    printText(text, lineEnd);
}

void Console::setColours(int foreground, int background) {
    colours_ = Colours{static_cast<std::uint8_t>(foreground & 0x0F),
                       static_cast<std::uint8_t>(background & 0x0F)};
}

int Console::cursorRow() const {
    if (!pending_)
        return row_;
    return row_ >= kLastScrollingRow ? kLastScrollingRow : row_ + 1;
}

void Console::flushWithCursor(bool visible) {
    terminal_.show(grid_, CellPos{row_, column_}, visible);
}

void Console::flush() {
    if (showingPicture_)
        return;
    flushWithCursor(cursorVisible_);
}

void Console::showPicture(const IndexedImage& picture) {
    terminal_.showPicture(picture);
    showingPicture_ = true;
}

void Console::showText() {
    showingPicture_ = false;
    flush();
}

std::optional<KeyCode> Console::takeKey(bool wait) {
    return terminal_.nextKey(wait);
}

unsigned char Console::readKey() {
    flush();
    KeyCode key = *takeKey(true);
    return key < 0 ? 0 : static_cast<unsigned char>(key);
}

std::string Console::pollKey() {
    flush();
    std::optional<KeyCode> key = takeKey(false);
    return key ? polledTextOf(*key) : std::string();
}

std::string Console::waitKey() {
    flush();
    return polledTextOf(*takeKey(true));
}

void Console::discardKeys() {
    while (takeKey(false)) {
    }
}

// The edited line: typed characters are inserted at the insertion point and echoed. The
// line keeps the cells it has been given, in order; a longer line takes the next cell by the
// printing rules, so it wraps and scrolls as printed text does, and the cells already used
// move up with a scroll (those on row 25 stay).
std::string Console::editLine() {
    std::string line;
    std::size_t insertAt = 0;
    std::size_t shownLength = 0;
    CellPos start{row_, column_};
    const bool startPending = pending_;
    std::vector<CellPos> cells;

    auto followScrolls = [&](long scrolls) {
        for (CellPos& cell : cells)
            if (cell.row <= kLastScrollingRow)
                cell.row -= static_cast<int>(scrolls);
        if (start.row <= kLastScrollingRow)
            start.row -= static_cast<int>(scrolls);
    };
    auto cellFor = [&](std::size_t index) {
        while (cells.size() <= index) {
            if (cells.empty()) {
                row_ = start.row;
                column_ = start.column;
                pending_ = startPending;
            } else {
                row_ = cells.back().row;
                column_ = cells.back().column;
                pending_ = column_ == kColumns;
                if (!pending_)
                    ++column_;
            }
            if (pending_) {
                long before = scrolls_;
                newLine();
                followScrolls(scrolls_ - before);
            }
            cells.push_back(CellPos{row_, column_});
        }
        return cells[index];
    };
    auto redraw = [&] {
        for (std::size_t index = 0; index < line.size(); ++index) {
            CellPos cell = cellFor(index);
            grid_.at(cell.row, cell.column) = Cell{static_cast<unsigned char>(line[index]), colours_};
        }
        for (std::size_t index = line.size(); index < shownLength; ++index)
            grid_.at(cells[index].row, cells[index].column) = Cell{};
        shownLength = line.size();
    };
    // Puts the console's cursor where printing would leave it after the whole line.
    auto moveToEnd = [&] {
        if (line.empty()) {
            row_ = start.row;
            column_ = start.column;
            pending_ = startPending;
            return;
        }
        CellPos last = cells[line.size() - 1];
        row_ = last.row;
        column_ = last.column;
        pending_ = column_ == kColumns;
        if (!pending_)
            ++column_;
    };
    // While the user types, the cursor stands on the cell of the insertion point; after a
    // character in column 80 it stands at the start of the next row if there is one.
    auto showCursor = [&] {
        moveToEnd();
        CellPos shown{row_, column_};
        if (insertAt < line.size())
            shown = cells[insertAt];
        else if (pending_ && row_ < kLastScrollingRow)
            shown = CellPos{row_ + 1, 1};
        terminal_.show(grid_, shown, true);
    };

    for (;;) {
        showCursor();
        KeyCode key = *takeKey(true);
        if (key == keys::kEnter) {
            moveToEnd();
            newLine();
            return line;
        }
        if (key == keys::kCtrlC) {
            moveToEnd();
            printText("*Break*");
            flush();
            throw BreakRequested();
        }
        if (key >= 32 && key <= 254) {
            if (line.size() < kMaxLineLength) {
                line.insert(insertAt, 1, static_cast<char>(key));
                ++insertAt;
            }
        } else if (key == keys::kBackspace) {
            if (insertAt > 0)
                line.erase(--insertAt, 1);
        } else if (key == keys::kDelete) {
            if (insertAt < line.size())
                line.erase(insertAt, 1);
        } else if (key == keys::kLeft) {
            if (insertAt > 0)
                --insertAt;
        } else if (key == keys::kRight) {
            if (insertAt < line.size())
                ++insertAt;
        } else if (key == keys::kHome) {
            insertAt = 0;
        } else if (key == keys::kEnd) {
            insertAt = line.size();
        } else if (key == keys::kEscape) {
            line.clear();
            insertAt = 0;
        }
        redraw();
    }
}

std::string Console::readLine(std::string_view prompt) {
    printText(prompt);
    return editLine();
}

std::string Console::readField(std::string_view prompt, QuestionMark questionMark) {
    for (;;) {
        printText(prompt);
        if (questionMark == QuestionMark::Yes)
            printText("? ");
        std::optional<std::string> field = parseField(editLine());
        if (field)
            return *field;
        newLine();
        printText("Redo from start", LineEnd::Yes);
    }
}

int Console::readInteger(std::string_view prompt, QuestionMark questionMark) {
    for (;;) {
        printText(prompt);
        if (questionMark == QuestionMark::Yes)
            printText("? ");
        int value = 0;
        NumberParse result = parseInteger(editLine(), value);
        if (result == NumberParse::Valid)
            return value;
        newLine();
        if (result == NumberParse::Overflow)
            printText("Overflow", LineEnd::Yes);
        printText("Redo from start", LineEnd::Yes);
    }
}

}  // namespace duplora
