#pragma once
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/CellGrid.h"
#include "console/KeyCode.h"
#include "console/Terminal.h"
#include "console/TextCursor.h"

namespace duplora {

enum class LineEnd { No, Yes };
enum class QuestionMark { No, Yes };

// Ctrl+C while a line or a key was read: "*Break*" has been printed (over the text screen,
// back in place of a picture) and the program is to close from "Hit any key to return to
// system" on.
class BreakRequested : public std::runtime_error {
public:
    BreakRequested() : std::runtime_error("break") {}
};

// The text console of 80 by 25 cells, its cursor and the keyboard. Every screen, prompt and
// editor works through it; it shows its grid on a Terminal whenever it waits for a key.
class Console {
public:
    // The longest line readLine takes.
    static constexpr std::size_t kMaxLineLength = 255;

    explicit Console(Terminal& terminal);

    // Blanks the screen; the cursor goes to row 1, column 1.
    void clearScreen();
    // Moves the cursor and shows (true) or hides it; an omitted value stays. A row outside
    // 1 to 25 or a column outside 1 to 80 raises error 5.
    void locate(std::optional<int> row, std::optional<int> column = std::nullopt,
                std::optional<bool> visible = std::nullopt);
    // Prints bytes at the cursor: a text longer than the columns left on a row that the
    // cursor is not at the start of begins on the next row; a line end moves to column 1 of
    // the next row once, also from the pending state at column 80.
    void printText(std::string_view text, LineEnd lineEnd = LineEnd::No);
    // A space or "-", the digits and one space, printed as printText does.
    void printInteger(long value, LineEnd lineEnd = LineEnd::No);
    // Colours of later output.
    void setColours(int foreground, int background);

    // Prints the prompt, reads an edited line and moves to the next row.
    std::string readLine(std::string_view prompt);
    // As readLine, then one field: leading spaces and tabs skipped; quoted up to the next
    // double quote, else up to a comma with trailing spaces removed. Anything but spaces and
    // tabs after the field asks again with "Redo from start".
    std::string readField(std::string_view prompt, QuestionMark questionMark);
    // As readLine, then a number in -32768 to 32767: optional sign and fraction between
    // spaces, an empty answer 0, a fraction rounded halves to even. Else "Redo from start"
    // (after "Overflow" for a number out of range) and the question again.
    int readInteger(std::string_view prompt, QuestionMark questionMark);

    // Waits for one key, without echo: one character, 0 for an extended key. Here, in
    // pollKey and in waitKey, Ctrl+C ends the program as it does in a line: BreakRequested.
    unsigned char readKey();
    // Returns at once: an empty text, one character, or code 0 and the scan code.
    std::string pollKey();
    // As pollKey, but waits for the key without using the processor.
    std::string waitKey();
    // As readKey, with Ctrl+C a key like any other: for the last wait of a program that is
    // ending already.
    unsigned char readAnyKey();
    // Throws away every key typed so far.
    void discardKeys();
    // Raises TerminalClosed when the program has been told to stop (a signal, a closed
    // terminal), and BreakRequested after Ctrl+C, for waits that are not for keys; other
    // keys typed meanwhile wait for the next read.
    void checkClosed();

    // The cursor's row; when pending at column 80, the next row (24 from rows 24 and 25).
    int cursorRow() const;
    // The cursor's column; 80 when pending.
    int cursorColumn() const { return cursor_.column; }
    bool cursorPending() const { return cursor_.pending; }
    bool cursorVisible() const { return cursorVisible_; }

    // Shows the grid on the terminal now (the console also does so before every wait);
    // while a picture is shown, the grid waits for showText.
    void flush();
    // Shows a graphics picture in place of the text until showText; waiting for keys
    // meanwhile leaves the picture on the screen.
    void showPicture(const IndexedImage& picture);
    // Brings the text screen back exactly as it was.
    void showText();

    const CellGrid& grid() const { return grid_; }

private:
    void putByte(unsigned char byte);
    void newLine();
    std::string editLine();
    void flushWithCursor(bool visible);
    std::optional<KeyCode> takeKey(bool wait);
    // A key read for a screen: Ctrl+C prints "*Break*" and raises BreakRequested.
    std::optional<KeyCode> takeScreenKey(bool wait);
    [[noreturn]] void breakOff();

    Terminal& terminal_;
    // Keys taken from the terminal while checkClosed looked for Ctrl+C, not yet read.
    std::deque<KeyCode> typedAhead_;
    CellGrid grid_;
    TextCursor cursor_;
    bool cursorVisible_ = false;
    bool showingPicture_ = false;
    Colours colours_ = kNormalColours;
};

}  // namespace duplora
