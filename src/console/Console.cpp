/*
 * Output goes into a grid of cells held in memory, and the terminal sees it only when a flush or a
 * wait for a key hands the grid over. Printing, line breaks and line editing share one cursor,
 * which also decides when the grid scrolls. Reads take keys through takeKey, which serves those
 * set aside by checkClosed before asking the terminal. readField and readInteger repeat the
 * prompt, editLine and a parser until an answer is accepted. While a picture is shown, flush does
 * nothing, though the grid can still change.
 */
#include "console/Console.h"

#include <cstdint>

#include "console/LineEditor.h"
#include "core/Error.h"
#include "core/Sizes.h"

namespace duplora {
namespace {

bool isSpaceOrTab(char character) {
    return character == ' ' || character == '\t';
}

// The result is a view of the caller's characters, so it lasts only as long as they do.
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
        // Without a closing quote find gives npos, so substr takes all that is left of the line
        // and the field is accepted.
        field = std::string(rest.substr(0, quote));
        rest = quote == std::string_view::npos ? std::string_view() : rest.substr(quote + 1);
    } else {
        std::size_t comma = rest.find(',');
        field = std::string(rest.substr(0, comma));
        // For an empty field the search gives npos, which plus 1 wraps to 0, so erase stays in
        // range and takes nothing.
        field.erase(field.find_last_not_of(' ') + 1);
        // The comma stays in the rest, so a,b and even a lone trailing comma are refused unless
        // quoted.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    }
    if (!trimmedLeft(rest).empty())
        return std::nullopt;
    return field;
}

// Overflow is a well-formed number outside -32768 to 32767, kept apart from Refused because
// readInteger prints an extra line for it.
enum class NumberParse { Valid, Refused, Overflow };

// A decimal number with optional sign and fraction between optional spaces, rounded to the
// nearest integer with halves to the even neighbour.
NumberParse parseInteger(std::string_view line, int& value) {
    std::size_t position = 0;
    auto skipSpaces = [&] {
        while (position < line.size() && line[position] == ' ')
            ++position;
    };
    auto isDigit = [&](std::size_t at) {
        return at < line.size() && line[at] >= '0' && line[at] <= '9';
    };
    skipSpaces();
    // A line of spaces counts as 0; a tab is not skipped and makes the line Refused.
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
        // The cap keeps a long run of digits from overflowing the 64-bit value; tooLarge remembers
        // it, since the magnitude is then no longer the number typed.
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
            // Rounding needs just the first digit and whether a nonzero one follows: 2.50 is a
            // tie, 2.501 is not.
            if (firstFraction < 0)
                firstFraction = digit;
            else if (digit != 0)
                restOfFractionNonZero = true;
            ++position;
        }
    }
    skipSpaces();
    // Digits on either side of the point are enough, so "5." and ".5" pass while a lone sign or
    // point is refused.
    if (!anyDigit || position != line.size())
        return NumberParse::Refused;
    // Ties go to the even side: 2.5 stays 2 and 3.5 becomes 4. This comes before the range check,
    // so 32767.5 becomes 32768 and overflows, while -32768.5 stays at -32768.
    if (firstFraction > 5 || (firstFraction == 5 && (restOfFractionNonZero || magnitude % 2 == 1)))
        ++magnitude;
    std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (tooLarge || signedValue < -32768 || signedValue > 32767)
        return NumberParse::Overflow;
    value = static_cast<int>(signedValue);
    return NumberParse::Valid;
}

}  // namespace

// Only a reference is kept, so the terminal must outlive the console.
Console::Console(Terminal& terminal) : terminal_(terminal) {}

// Cursor visibility and the current colours stay as they were set.
void Console::clearScreen() {
    grid_.clear();
    cursor_ = TextCursor{};
}

void Console::locate(std::optional<int> row, std::optional<int> column,
                     std::optional<bool> visible) {
    // Both values are checked before either is stored, so a bad column leaves the row unchanged
    // too.
    if ((row && (*row < 1 || *row > kRows)) || (column && (*column < 1 || *column > kColumns)))
        throw Error(ErrorNumber::IllegalFunctionCall);
    if (row)
        cursor_.row = *row;
    if (column)
        cursor_.column = *column;
    if (visible)
        cursorVisible_ = *visible;
    // A pending wrap is dropped even when every argument is omitted.
    cursor_.pending = false;
}

void Console::newLine() {
    cursor_.lineBreak([this] { grid_.scrollUp(); });
}

void Console::putByte(unsigned char byte) {
    // The cell must come from put before the grid is written, as put may scroll the grid first.
    CellPos cell = cursor_.put([this] { grid_.scrollUp(); });
    grid_.at(cell.row, cell.column) = Cell{byte, colours_};
}

void Console::printText(std::string_view text, LineEnd lineEnd) {
    // The wrap is decided once for the whole text; a text longer than a row still breaks byte by
    // byte inside putByte.
    if (cursor_.wrapsBefore(text.size()))
        newLine();
    for (char character : text)
        putByte(static_cast<unsigned char>(character));
    if (lineEnd == LineEnd::Yes)
        newLine();
}

void Console::printInteger(long value, LineEnd lineEnd) {
    // The space takes the place of a plus sign: 7 prints as " 7 " and -7 as "-7 ".
    std::string text = value < 0 ? "-" : " ";
    text += std::to_string(value < 0 ? -value : value);
    text += ' ';
    printText(text, lineEnd);
}

void Console::setColours(int foreground, int background) {
    // Only the low four bits count, so 18 is stored as 2.
    colours_ = Colours{static_cast<std::uint8_t>(foreground & 0x0F),
                       static_cast<std::uint8_t>(background & 0x0F)};
}

int Console::cursorRow() const {
    if (!cursor_.pending)
        return cursor_.row;
    return cursor_.row >= TextCursor::kLastScrollingRow ? TextCursor::kLastScrollingRow
                                                        : cursor_.row + 1;
}

void Console::flushWithCursor(bool visible) {
    terminal_.show(grid_, cursor_.position(), visible);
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
    // Keys set aside earlier were typed first, so they go out before the terminal is asked.
    if (!typedAhead_.empty()) {
        KeyCode key = typedAhead_.front();
        typedAhead_.pop_front();
        return key;
    }
    return terminal_.nextKey(wait);
}

void Console::checkClosed() {
    terminal_.checkClosed();
    // This asks the terminal directly; takeKey would hand back the keys being queued here and the
    // loop would not end.
    while (std::optional<KeyCode> key = terminal_.nextKey(false)) {
        if (*key == keys::kCtrlC)
            breakOff();
        typedAhead_.push_back(*key);
    }
}

std::optional<KeyCode> Console::takeScreenKey(bool wait) {
    std::optional<KeyCode> key = takeKey(wait);
    // An empty optional never equals a key, so a poll without a key passes through.
    if (key == keys::kCtrlC)
        breakOff();
    return key;
}

// The closing lines go on the text screen, also when Ctrl+C came while a picture was shown.
void Console::breakOff() {
    // The flag must be cleared before flush, which would otherwise return without showing the
    // text.
    showingPicture_ = false;
    printText("*Break*");
    flush();
    throw BreakRequested();
}

unsigned char Console::readKey() {
    flush();
    KeyCode key = *takeScreenKey(true);
    return key < 0 ? 0 : static_cast<unsigned char>(key);
}

std::string Console::pollKey() {
    flush();
    std::optional<KeyCode> key = takeScreenKey(false);
    return key ? polledTextOf(*key) : std::string();
}

std::string Console::waitKey() {
    flush();
    return polledTextOf(*takeScreenKey(true));
}

unsigned char Console::readAnyKey() {
    flush();
    KeyCode key = *takeKey(true);
    return key < 0 ? 0 : static_cast<unsigned char>(key);
}

void Console::discardKeys() {
    // Going through takeKey empties the queue as well as the terminal, and discards Ctrl+C without
    // a break.
    while (takeKey(false)) {
    }
}

// The edited line, typed at the cursor and echoed in the cells of LineOnScreen. Enter ends
// it where printing the line would leave the cursor, and moves to the next row; Ctrl+C
// prints "*Break*" after it.
std::string Console::editLine() {
    EditedText edited(kMaxLineLength);
    LineOnScreen shown(grid_, cursor_);
    for (;;) {
        // The end of the line is worked out anew each round because draw may have scrolled it.
        // Enter and Ctrl+C thus continue after the whole text, even with the insertion point in
        // its middle.
        cursor_ = shown.cursorAfter(edited.text().size());
        terminal_.show(grid_, shown.typingCursor(edited.insertAt(), edited.text().size()), true);
        KeyCode key = *takeKey(true);
        if (key == keys::kEnter) {
            newLine();
            return edited.text();
        }
        if (key == keys::kCtrlC)
            breakOff();
        edited.apply(key);
        shown.draw(edited.text(), colours_);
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
        // editLine has already moved to a new row, so this leaves one blank row before the
        // message.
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
