/*
 * Checks the console's printing, cursor, line editing, input parsing and key reading against a
 * scripted terminal. A test queues the keys first, calls the console, and then compares the
 * console's own cursor values or what reached the terminal. Printed output reaches the terminal
 * through flush(); the tests that leave it out after reading input expect the console to have
 * shown the screen itself. Rows run from 1 to 25 and columns from 1 to 80, and the expected row
 * texts carry no trailing blanks.
 */
#include "console/Console.h"

#include <gtest/gtest.h>

#include "core/Error.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

// The full row has already moved the cursor on to row 11, so the line end must only settle it
// there. Moving down again would leave a blank row after every 80-character line.
TEST(PrintText, EightyCharactersAndLineEndFillOneRow) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.locate(10, 1);
    console.printText(std::string(80, 'x'), LineEnd::Yes);
    EXPECT_EQ(11, console.cursorRow());
    EXPECT_EQ(1, console.cursorColumn());
    EXPECT_FALSE(console.cursorPending());
}

TEST(PrintText, ColumnEightyLeavesTheCursorPending) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.locate(10, 1);
    console.printText(std::string(80, 'x'));
    // While the cursor is pending, the row is already the next one but the column still reads 80.
    // The "y" that follows lands in column 1 of row 11.
    EXPECT_EQ(11, console.cursorRow());
    EXPECT_TRUE(console.cursorPending());
    EXPECT_EQ(80, console.cursorColumn());
    console.printText("y");
    console.flush();
    EXPECT_EQ("y", terminal.rowText(11));
    EXPECT_EQ(std::string(80, 'x'), terminal.rowText(10));
}

TEST(PrintText, LongTextStartsOnTheNextRowUnlessAtColumnOne) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.printText("abc");
    // After "abc" the cursor is at column 4, which leaves 77 columns. The 78 characters do not
    // fit, so they move to row 2 as a whole instead of being split.
    console.printText(std::string(78, 'z'));
    console.flush();
    EXPECT_EQ("abc", terminal.rowText(1));
    EXPECT_EQ(std::string(78, 'z'), terminal.rowText(2));

    console.locate(5, 1);
    // From column 1 there is no better row to move to, so the text starts here and splits into 80
    // and 5 characters.
    console.printText(std::string(85, 'q'));
    console.flush();
    EXPECT_EQ(std::string(80, 'q'), terminal.rowText(5));
    EXPECT_EQ("qqqqq", terminal.rowText(6));
}

TEST(PrintText, TextThatFitsStaysOnTheRow) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.locate(3, 78);
    console.printText("abc");  // three columns left: fits exactly
    console.flush();
    EXPECT_EQ(std::string(77, ' ') + "abc", terminal.rowText(3));
    EXPECT_TRUE(console.cursorPending());
}

TEST(PrintText, RowsOneToTwentyFourScrollAndRowTwentyFiveStays) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.locate(25, 1);
    console.printText("bottom");
    console.locate(1, 1);
    for (int line = 1; line <= 26; ++line)
        console.printText("line " + std::to_string(line), LineEnd::Yes);
    console.flush();
    EXPECT_EQ("line 4", terminal.rowText(1));
    EXPECT_EQ("line 26", terminal.rowText(23));
    EXPECT_EQ("", terminal.rowText(24));
    EXPECT_EQ("bottom", terminal.rowText(25));
    EXPECT_EQ(24, console.cursorRow());
}

// The row after 25 is reported as 24, because printing never runs past the bottom row. From row 24
// it is 24 too, since the area above row 25 scrolls instead of spilling into it.
TEST(PrintText, PendingOnRowTwentyFiveGivesRowTwentyFour) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.locate(25, 80);
    console.printText("x");
    EXPECT_EQ(24, console.cursorRow());
    console.locate(24, 80);
    console.printText("x");
    EXPECT_EQ(24, console.cursorRow());
}

TEST(PrintText, ControlBytesAreStoredAsCharacters) {
    ScriptedTerminal terminal;
    Console console{terminal};
    // Carriage return, line feed and escape take a cell each and do not move the cursor, so all
    // five bytes stand side by side on row 1.
    console.printText(std::string("a\r\nb\x1b", 5));
    console.flush();
    EXPECT_EQ(std::string("a\r\nb\x1b", 5), terminal.rowText(1));
}

// A number that is not negative has a blank in place of the sign, and one blank follows every
// number. The brackets keep that last blank inside the compared text.
TEST(PrintInteger, SignDigitsAndTrailingSpace) {
    struct Case {
        long value;
        const char* text;
    };
    constexpr Case kCases[] = {{76, " 76 "}, {0, " 0 "}, {-32768, "-32768 "}};
    for (const auto& c : kCases) {
        ScriptedTerminal terminal;
        Console console{terminal};
        console.printText("[");
        console.printInteger(c.value);
        console.printText("]");
        console.flush();
        EXPECT_EQ(std::string("[") + c.text + "]", terminal.rowText(1)) << c.value;
    }
}

TEST(Locate, OutsideTheScreenIsIllegal) {
    struct Case {
        int row;
        int column;
    };
    // Each pair breaks one limit only, just outside it except for the last, so a missing check on
    // either side of the row or the column shows up by itself.
    constexpr Case kCases[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-1, 5}};
    ScriptedTerminal terminal;
    Console console{terminal};
    for (const auto& c : kCases) {
        try {
            console.locate(c.row, c.column);
            // Reached only when locate() accepted the position. Without this line a call that
            // raises nothing would pass unnoticed.
            ADD_FAILURE() << c.row << "," << c.column;
        } catch (const Error& error) {
            EXPECT_EQ(5, error.number());
        }
    }
}

TEST(Locate, OmittedValuesStayAndVisibilityFollows) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.locate(7, 12, true);
    // An omitted row, column or visibility keeps its value: row 7 and the visible cursor survive
    // this call, and column 3 survives the next one that gives only a row.
    console.locate(std::nullopt, 3);
    EXPECT_EQ(7, console.cursorRow());
    EXPECT_EQ(3, console.cursorColumn());
    EXPECT_TRUE(console.cursorVisible());
    console.locate(9);
    EXPECT_EQ(3, console.cursorColumn());
    EXPECT_TRUE(console.cursorVisible());
    console.locate(std::nullopt, std::nullopt, false);
    console.flush();
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_EQ((CellPos{9, 3}), terminal.cursor());
}

TEST(ClearScreen, BlanksAndHomesTheCursor) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.locate(12, 40);
    console.printText("text");
    console.clearScreen();
    console.flush();
    EXPECT_EQ("", terminal.rowText(12));
    EXPECT_EQ((CellPos{1, 1}), terminal.cursor());
}

// Colours belong to the cell from the moment it is printed, so the later calls must leave the "a"
// and the "b" as they were.
TEST(SetColours, LaterOutputTakesTheColours) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.printText("a");
    console.setColours(0, 7);
    console.printText("b");
    console.setColours(7, 0);
    console.printText("c");
    console.flush();
    EXPECT_EQ(kNormalColours, terminal.grid().at(1, 1).colours);
    EXPECT_EQ(kReverseColours, terminal.grid().at(1, 2).colours);
    EXPECT_EQ(kNormalColours, terminal.grid().at(1, 3).colours);
}

TEST(ReadLine, ReturnsTheLineAsTypedAndMovesToTheNextRow) {
    // The leading blanks, the comma and the lone quote must come back untouched: readLine() does
    // not parse its line as readField() does.
    ScriptedTerminal terminal{"  a,b \"c\r"};
    Console console{terminal};
    EXPECT_EQ("  a,b \"c", console.readLine("Name? "));
    console.flush();
    EXPECT_EQ("Name?   a,b \"c", terminal.rowText(1));
    EXPECT_EQ(2, console.cursorRow());
    EXPECT_EQ(1, console.cursorColumn());
}

// Typed characters are inserted at the cursor, so 'a', 'c', Left, 'b' gives "abc". Left twice from
// the end of "axb" puts the cursor on the 'x', which Delete removes. Backspace, Delete and Left do
// nothing on an empty line, Escape empties the line, and F1, Tab and Up are ignored. The byte 0x82
// counts as an ordinary character.
TEST(ReadLine, EditingKeysCorrectTheLineBeforeEnter) {
    struct Case {
        std::vector<KeyCode> keys;
        const char* line;
    };
    // clang-format off
    const Case kCases[] = {
        {{'a', 'b', 'c', keys::kBackspace, 'd'}, "abd"},
        {{'a', 'c', keys::kLeft, 'b'}, "abc"},
        {{'b', 'c', keys::kHome, 'a', keys::kEnd, 'd'}, "abcd"},
        {{'a', 'x', 'b', keys::kLeft, keys::kLeft, keys::kDelete}, "ab"},
        {{'a', keys::kLeft, keys::kRight, 'b'}, "ab"},
        {{keys::kBackspace, keys::kDelete, keys::kLeft, 'a'}, "a"},
        {{'a', 'b', keys::kEscape, 'c'}, "c"},
        {{'a', keys::kF1, keys::kTab, keys::kUp, 'b'}, "ab"},
        {{'e', 0x82, 'x'}, "e\x82x"},
    };
    // clang-format on
    for (const auto& c : kCases) {
        ScriptedTerminal terminal;
        for (KeyCode key : c.keys)
            terminal.press(key);
        terminal.press(keys::kEnter);
        Console console{terminal};
        EXPECT_EQ(c.line, console.readLine("> "));
        console.flush();
        EXPECT_EQ(std::string("> ") + c.line, terminal.rowText(1));
    }
}

TEST(ReadLine, ShortenedLineLeavesNoTrace) {
    ScriptedTerminal terminal;
    terminal.type("abcdef");
    // Deleting from the front moves the rest left by two cells. The cells that held "ef" must be
    // blanked, or the row would read "cdefef".
    terminal.press({keys::kHome, keys::kDelete, keys::kDelete, keys::kEnter});
    Console console{terminal};
    EXPECT_EQ("cdef", console.readLine(""));
    console.flush();
    EXPECT_EQ("cdef", terminal.rowText(1));
}

// The 45 characters beyond the limit are dropped, yet Enter is still taken and ends the line.
TEST(ReadLine, TakesAtMost255Characters) {
    ScriptedTerminal terminal{std::string(300, 'k') + "\r"};
    Console console{terminal};
    EXPECT_EQ(std::string(255, 'k'), console.readLine(""));
}

TEST(ReadLine, WrapsAndScrollsLikePrintedText) {
    ScriptedTerminal terminal{std::string(100, 'w') + "\r"};
    Console console{terminal};
    console.locate(24, 1);
    console.printText("prompt ");
    EXPECT_EQ(std::string(100, 'w'), console.readLine(""));
    console.flush();
    // The prompt takes 7 columns of row 24, so 73 characters fit beside it and 27 wrap. The wrap
    // scrolls once and Enter once more, which carries the prompt from row 24 to row 22.
    EXPECT_EQ("prompt " + std::string(73, 'w'), terminal.rowText(22));
    EXPECT_EQ(std::string(27, 'w'), terminal.rowText(23));
    EXPECT_EQ(24, console.cursorRow());
    EXPECT_EQ("", terminal.rowText(24));
}

TEST(ReadLine, LineStartedOnRowTwentyFiveWrapsOntoRowTwentyFourOnce) {
    ScriptedTerminal terminal;
    terminal.type("abcdefghijklmnopqrstu");
    // Backspace removes the 'u', which leaves 20 letters. Home, Delete and 'a' then take the first
    // letter out and put it back, so the line is redrawn from row 25 after it has already wrapped.
    terminal.press({keys::kBackspace, keys::kHome, keys::kDelete, 'a', keys::kEnter});
    Console console{terminal};
    console.locate(23, 1);
    console.printText("row23", LineEnd::Yes);
    console.printText("row24");
    console.locate(25, 70);
    EXPECT_EQ("abcdefghijklmnopqrst", console.readLine(""));
    console.flush();
    // Columns 70 to 80 hold the 11 letters up to 'k', and the other 9 go to row 24. That wrap
    // scrolls rows 1 to 24 once and Enter scrolls them again, so "row23" ends on row 21. A scroll
    // at each redraw would push it higher, while row 25 stays where it is.
    EXPECT_EQ("row23", terminal.rowText(21));
    EXPECT_EQ("row24", terminal.rowText(22));
    EXPECT_EQ("lmnopqrst", terminal.rowText(23));
    EXPECT_EQ("", terminal.rowText(24));
    EXPECT_EQ(std::string(69, ' ') + "abcdefghijk", terminal.rowText(25));
    EXPECT_EQ((CellPos{24, 1}), terminal.cursor());
}

TEST(ReadLine, EditingALongLineNeverScrollsTwice) {
    ScriptedTerminal terminal;
    terminal.type(std::string(90, 'e'));
    // Beside the two-column prompt 78 characters fit, so 90 wrap and scroll. Taking 15 away brings
    // the line back to one row, and "tail" makes it 79 characters and wraps it again. The second
    // wrap must use the row already gained.
    for (int i = 0; i < 15; ++i)
        terminal.press(keys::kBackspace);
    terminal.type("tail");
    terminal.press(keys::kEnter);
    Console console{terminal};
    console.locate(23, 1);
    console.printText("above", LineEnd::Yes);
    console.printText("> ");
    EXPECT_EQ(std::string(75, 'e') + "tail", console.readLine(""));
    console.flush();
    // The line took rows 24 and a scrolled one; Enter scrolled once more.
    EXPECT_EQ("above", terminal.rowText(21));
    EXPECT_EQ("> " + std::string(75, 'e') + "tai", terminal.rowText(22));
    EXPECT_EQ("l", terminal.rowText(23));
    EXPECT_EQ("", terminal.rowText(24));
}

// The cursor shown for typing must not stay on afterwards, as nothing here asked for a visible
// one.
TEST(ReadLine, CursorIsHiddenAgainAfterTheLine) {
    ScriptedTerminal terminal{"ab\r"};
    Console console{terminal};
    console.readLine("x");
    console.flush();
    EXPECT_FALSE(terminal.cursorVisible());
}

TEST(ReadLine, CtrlCPrintsBreakAfterTheTypedText) {
    ScriptedTerminal terminal;
    terminal.type("abc");
    // The cursor stands after the 'a' when Ctrl+C comes. "*Break*" must still follow the whole
    // text instead of overwriting "bc".
    terminal.press({keys::kLeft, keys::kLeft, keys::kCtrlC});
    Console console{terminal};
    EXPECT_THROW(console.readLine("File? "), BreakRequested);
    // No flush() comes first: the console has to show the row before the exception leaves it.
    EXPECT_EQ("File? abc*Break*", terminal.rowText(1));
}

// Blanks around a field are dropped, while those inside quotes or between words are kept. A quote
// that is never closed runs to the end of the line, and an empty line is a valid empty field.
TEST(ReadField, ParsesOrAsksAgain) {
    struct Case {
        const char* typed;
        const char* field;
    };
    // clang-format off
    constexpr Case kCases[] = {
        {"  demo.seq  ", "demo.seq"},
        {"\"a, b \"", "a, b "},
        {"\"open quote", "open quote"},
        {"  \"q\"   ", "q"},
        {"", ""},
        {"a b", "a b"},
    };
    // clang-format on
    for (const auto& c : kCases) {
        ScriptedTerminal terminal{std::string(c.typed) + "\r"};
        Console console{terminal};
        EXPECT_EQ(c.field, console.readField("", QuestionMark::No)) << c.typed;
    }
}

TEST(ReadField, CommaOrTextAfterTheFieldAsksAgain) {
    // A comma is refused even with nothing after it, and so is anything but blanks after a closing
    // quote.
    for (const char* refused : {"a,b", "a,", "\"q\"x", "\"q\" ,"}) {
        ScriptedTerminal terminal{std::string(refused) + "\rok\r"};
        Console console{terminal};
        EXPECT_EQ("ok", console.readField("Name", QuestionMark::Yes)) << refused;
        EXPECT_EQ(std::string("Name? ") + refused, terminal.rowText(1));
        // The message leaves one blank row below the refused answer, and the whole prompt,
        // question mark included, is printed again after it.
        EXPECT_EQ("", terminal.rowText(2));
        EXPECT_EQ("Redo from start", terminal.rowText(3));
        EXPECT_EQ("Name? ok", terminal.rowText(4));
    }
}

// A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, but 2.50001 is past the half
// and gives 3. The range applies to the rounded value, which is why 32767.4 is accepted. An empty
// or blank answer counts as 0.
TEST(ReadInteger, AcceptsNumbersRoundedHalvesToEven) {
    struct Case {
        const char* typed;
        int value;
    };
    // clang-format off
    constexpr Case kCases[] = {
        {"", 0},        {"   ", 0},      {"12", 12},     {" -32768 ", -32768},
        {"32767", 32767}, {"2.6", 3},    {"2.5", 2},     {"3.5", 4},
        {"-2.5", -2},   {"2.50001", 3},  {"+7", 7},      {".5", 0},
        {"1.", 1},      {"32767.4", 32767}, {"-0.4", 0}, {"0007", 7},
    };
    // clang-format on
    for (const auto& c : kCases) {
        ScriptedTerminal terminal{std::string(c.typed) + "\r"};
        Console console{terminal};
        EXPECT_EQ(c.value, console.readInteger("", QuestionMark::No)) << c.typed;
    }
}

TEST(ReadInteger, LettersAskAgain) {
    // The digits before the 'x' must not be taken as 12: the answer is refused as a whole. The
    // second answer is the lowest value accepted.
    ScriptedTerminal terminal{"12x\r-32768\r"};
    Console console{terminal};
    EXPECT_EQ(-32768, console.readInteger("Base", QuestionMark::No));
    EXPECT_EQ("Base12x", terminal.rowText(1));
    EXPECT_EQ("", terminal.rowText(2));
    EXPECT_EQ("Redo from start", terminal.rowText(3));
    EXPECT_EQ("Base-32768", terminal.rowText(4));
}

TEST(ReadInteger, RefusedAnswers) {
    // A sign or a point needs a digit with it, and exponents, inner blanks, second signs and
    // second points are refused. None of these counts as an overflow, so the message is on row 3.
    for (const char* refused : {"abc", "1,2", "1 2", "-", ".", "1e3", "--1", "2..5"}) {
        ScriptedTerminal terminal{std::string(refused) + "\r9\r"};
        Console console{terminal};
        EXPECT_EQ(9, console.readInteger("? ", QuestionMark::No)) << refused;
        EXPECT_EQ("Redo from start", terminal.rowText(3)) << refused;
    }
}

TEST(ReadInteger, OutOfRangeSaysOverflowFirst) {
    // 32767.5 is refused because it rounds to 32768, and -32769 is one below the range. The 20
    // digits would not fit a 64-bit integer either, so they must be caught without wrapping round
    // to a valid value.
    for (const char* tooLarge : {"40000", "32767.5", "-32769", "99999999999999999999"}) {
        ScriptedTerminal terminal{std::string(tooLarge) + "\r1\r"};
        Console console{terminal};
        EXPECT_EQ(1, console.readInteger("N", QuestionMark::Yes)) << tooLarge;
        EXPECT_EQ(std::string("N? ") + tooLarge, terminal.rowText(1));
        EXPECT_EQ("", terminal.rowText(2));
        // "Overflow" takes the row where "Redo from start" otherwise stands and moves it and the
        // new prompt down by one.
        EXPECT_EQ("Overflow", terminal.rowText(3));
        EXPECT_EQ("Redo from start", terminal.rowText(4));
        EXPECT_EQ("N? 1", terminal.rowText(5));
    }
}

TEST(Keys, ReadKeyGivesZeroForExtendedKeysAndPollKeyTheScanCode) {
    ScriptedTerminal terminal;
    terminal.press({keys::kUp, 'a', keys::kDelete});
    Console console{terminal};
    // The 0 stands for a key without a character, and the key is used up: the next read gives the
    // 'a'.
    EXPECT_EQ(0, console.readKey());
    EXPECT_EQ("a", console.pollKey());
    std::string del = console.pollKey();
    // An extended key is a zero byte followed by its scan code. The length has to be given,
    // because the literal would otherwise end at that zero byte.
    EXPECT_EQ(std::string("\0\x53", 2), del);
    EXPECT_EQ(keys::kDelete, keyCodeOf(del));
    EXPECT_EQ("", console.pollKey());
    EXPECT_EQ(0, keyCodeOf(""));
}

TEST(Keys, WaitKeyWaitsInsteadOfPolling) {
    ScriptedTerminal terminal;
    terminal.press(keys::kF1);
    Console console{terminal};
    EXPECT_EQ(keys::kF1, keyCodeOf(console.waitKey()));
    // One blocking wait and no poll: a loop of polls would return the same key but keep the
    // processor busy.
    EXPECT_EQ(1, terminal.waits());
    EXPECT_EQ(0, terminal.polls());
}

// Ctrl+C ends the program at every key read as in a line: "*Break*" at the cursor, on the
// text screen even when it came while a picture was shown. Only the last wait of an ending
// program takes it as a key.
TEST(Keys, CtrlCBreaksEveryKeyReadButTheLast) {
    struct Case {
        const char* what;
        void (*read)(Console&);
    };
    // clang-format off
    const Case cases[] = {
        {"readKey", [](Console& console) { console.readKey(); }},
        {"pollKey", [](Console& console) { console.pollKey(); }},
        {"waitKey", [](Console& console) { console.waitKey(); }},
    };
    // clang-format on
    for (const auto& c : cases) {
        // With a picture up, the console has to bring the text screen back before it prints, or
        // the message would stay out of sight.
        for (bool picture : {false, true}) {
            ScriptedTerminal terminal;
            terminal.press(keys::kCtrlC);
            Console console{terminal};
            console.printText("Choose:");
            const std::uint8_t pixels[4] = {1, 2, 3, 4};
            if (picture)
                console.showPicture(IndexedImage{2, 2, pixels});
            EXPECT_THROW(c.read(console), BreakRequested) << c.what << " " << picture;
            EXPECT_EQ("Choose:*Break*", terminal.rowText(1)) << c.what << " " << picture;
            EXPECT_FALSE(terminal.showingPicture()) << c.what << " " << picture;
        }
    }
    // readAnyKey() is the exception: it hands Ctrl+C over as a key and raises nothing.
    ScriptedTerminal terminal;
    terminal.press(keys::kCtrlC);
    Console console{terminal};
    EXPECT_EQ(keys::kCtrlC, console.readAnyKey());
}

// A wait that reads no keys (a plotter holding CTS off) ends on Ctrl+C as well; the keys
// typed before it, or during a wait without one, are read later in their order.
TEST(Keys, CtrlCEndsAWaitThatReadsNoKeys) {
    ScriptedTerminal typing{"ab"};
    Console waiting{typing};
    // Both keys are typed before these calls. Calling twice shows that keys set aside by the first
    // call are neither lost nor put in another order by the second.
    waiting.checkClosed();
    waiting.checkClosed();
    EXPECT_EQ('a', waiting.readKey());
    EXPECT_EQ("b", waiting.pollKey());
    EXPECT_EQ("", waiting.pollKey());

    // The 'a' comes before Ctrl+C, so the check has to look past waiting keys to find it. The
    // literal is split because "\x03b" would be read as a single hexadecimal escape.
    ScriptedTerminal breaking{"a\x03"
                              "b"};
    Console console{breaking};
    console.printText("Sending instructions to plotter.");
    EXPECT_THROW(console.checkClosed(), BreakRequested);
    EXPECT_EQ("Sending instructions to plotter.*Break*", breaking.rowText(1));
}

}  // namespace
}  // namespace duplora
