/*
 * Checks the terminal harness against small shell scripts whose effect on a terminal is known
 * beforehand. A script prints text and escape sequences, changes terminal modes or ends in a
 * chosen way, and the test compares that with what PtyProgram reports about the screen, cursor,
 * keys and exit. Tests wait for expected text before they look or type, since the script runs in a
 * process of its own. Many scripts end in a read, which keeps the shell alive while its screen is
 * examined.
 */
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "PtyProgram.h"

namespace duplora {
namespace {

// The doubled backslashes in the scripts leave \033 for the shell's printf, which turns it into
// the escape character. PATH has to be given because the scripts call od, stty, env and sort.
ProgramOptions shell(const std::string& script) {
    ProgramOptions options;
    options.arguments = {"/bin/sh", "-c", script};
    options.environment = {"PATH=/usr/bin:/bin"};
    return options;
}

TEST(PtyProgram, PlacesTextWhereTheProgramWritesIt) {
    PtyProgram program(shell("printf '\\033[5;35HDUPLORA\\033[14;1HChoose: \\303\\251'; read x"));
    ASSERT_TRUE(program.waitFor("DUPLORA"));
    ASSERT_TRUE(program.waitForRow(14, "Choose: é"));
    // Rows and columns count from 1, so text placed at column 35 has 34 blanks before it.
    EXPECT_EQ("                                  DUPLORA", program.rowText(5));
    EXPECT_EQ("", program.rowText(4));
    // "Choose: " fills columns 1 to 8. The two UTF-8 bytes \303\251 must make one character in one
    // cell, column 9, which leaves the cursor in column 10.
    EXPECT_EQ("é", program.cell(14, 9).character);
    EXPECT_EQ(" ", program.cell(14, 10).character);
    CursorState at = program.cursor();
    EXPECT_EQ(14, at.row);
    EXPECT_EQ(10, at.column);
}

TEST(PtyProgram, TellsReverseVideoByAttributeOrColours) {
    // Reverse by the attribute, then black on white by colours, then both (which is normal).
    PtyProgram program(shell(
        "printf 'a\\033[7mR\\033[0mb\\033[30;47mC\\033[0mc\\033[7;30;47mN\\033[0m.'; read x"));
    ASSERT_TRUE(program.waitForRow(1, "aRbCcN."));
    struct CellCase {
        int column;
        const char* character;
        bool reverse;
    };
    // N has both the attribute and the swapped colours, which cancel out. Column 8 was never
    // written and must read as a plain blank.
    constexpr CellCase kCases[] = {
        {1, "a", false}, {2, "R", true},  {3, "b", false}, {4, "C", true},
        {5, "c", false}, {6, "N", false}, {8, " ", false},
    };
    for (const auto& c : kCases) {
        ScreenCell cell = program.cell(1, c.column);
        EXPECT_EQ(c.character, cell.character) << "column " << c.column;
        EXPECT_EQ(c.reverse, cell.reverse) << "column " << c.column;
    }
}

TEST(PtyProgram, TellsWhetherLaterTextWouldComeOutPlain) {
    struct PenCase {
        const char* modes;
        bool plain;
    };
    // clang-format off
    constexpr PenCase kCases[] = {
        {"", true},           {"\\033[7m", false},       {"\\033[1m", false},
        {"\\033[4m", false}, {"\\033[30;47m", false}, {"\\033[37m", false},
        {"\\033[7;31m\\033[0m", true},
    };
    // clang-format on
    for (const auto& c : kCases) {
        PtyProgram program(shell(std::string("printf '") + c.modes + "ready'; read x"));
        ASSERT_TRUE(program.waitFor("ready")) << c.modes;
        // The script sends no reset after "ready", so its modes are still in force here. The last
        // case resets them itself and must count as plain again.
        EXPECT_EQ(c.plain, program.penIsPlain()) << c.modes;
    }
}

TEST(PtyProgram, FollowsTheCursorAndItsVisibility) {
    PtyProgram program(shell("printf '\\033[?25l\\033[25;80Hx\\033[12;7H'; read x; "
                             "printf '\\033[?25h\\033[3;4Hshown'; read y"));
    // The x goes into the last cell of a screen of 25 rows and 80 columns; it must stay there
    // without scrolling the screen.
    ASSERT_TRUE(program.waitForRow(25, std::string(79, ' ') + "x"));
    ASSERT_TRUE(program.waitForCursor(12, 7, false));
    // A time-out of zero asks about the present state only: the position is right, but the cursor
    // is hidden.
    EXPECT_FALSE(program.waitForCursor(12, 7, true, std::chrono::milliseconds{0}));
    // Enter ends the script's first read and so lets the second printf run.
    program.press(Key::Enter);
    ASSERT_TRUE(program.waitFor("shown"));
    CursorState at = program.cursor();
    EXPECT_TRUE(at.visible);
    EXPECT_EQ(3, at.row);
    // Five letters from column 4 fill columns 4 to 8, so the cursor rests in column 9.
    EXPECT_EQ(9, at.column);
}

TEST(PtyProgram, ReportsTheExitStatusAndTheLastScreen) {
    struct ExitCase {
        const char* script;
        // An end by a signal is reported as code -1, an ordinary exit as signal 0.
        int code;
        int signal;
    };
    // clang-format off
    constexpr ExitCase kCases[] = {
        {"printf bye; exit 0", 0, 0},
        {"printf bye; exit 3", 3, 0},
        {"printf bye; kill -TERM $$", -1, SIGTERM},
    };
    // clang-format on
    for (const auto& c : kCases) {
        PtyProgram program(shell(c.script));
        auto status = program.waitForExit();
        ASSERT_TRUE(status.has_value()) << c.script;
        EXPECT_EQ(c.code, status->code) << c.script;
        EXPECT_EQ(c.signal, status->signal) << c.script;
        EXPECT_EQ("bye", program.rowText(1)) << c.script;
        EXPECT_GT(program.peakMemoryKilobytes(), 0) << c.script;
        EXPECT_EQ(3u, program.bytesReceived()) << c.script;
    }
}

TEST(PtyProgram, WaitingForAnEndedProgramFailsAtOnceWithTheScreen) {
    // Without a read at its end the script exits at once, so the text can no longer come.
    PtyProgram program(shell("printf 'only this'"));
    testing::AssertionResult result = program.waitFor("never shown");
    ASSERT_FALSE(result);
    // The failure message carries the screen, each row led by its number and a bar.
    EXPECT_NE(std::string::npos, std::string(result.message()).find(" 1|only this"));
    EXPECT_TRUE(program.hasExited());
}

TEST(PtyProgram, SignalsReachTheProgram) {
    PtyProgram program(shell("trap 'printf hung-up; exit 7' HUP; printf ready; "
                             "while :; do read x; done"));
    ASSERT_TRUE(program.waitFor("ready"));
    program.sendSignal(SIGHUP);
    auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value());
    // Code 7 proves that the trap ran; an untrapped SIGHUP would have ended the shell by the
    // signal.
    EXPECT_TRUE(status->exitedWith(7)) << *status;
    EXPECT_EQ("readyhung-up", program.rowText(1));
}

TEST(PtyProgram, ResizeTellsTheProgramItsNewSize) {
    PtyProgram program(shell("trap 'stty size; exit 0' WINCH; printf ready; "
                             "while :; do read x; done"));
    ASSERT_TRUE(program.waitFor("ready"));
    program.resize(30, 100);
    // stty size prints the rows first, then the columns.
    ASSERT_TRUE(program.waitFor("30 100"));
    EXPECT_EQ(30, program.rows());
    EXPECT_EQ(100, program.columns());
}

TEST(PtyProgram, StartsInTheGivenDirectoryWithACleanEnvironment) {
    ProgramOptions options = shell("pwd; env | sort; read x");
    options.workingDirectory = "/tmp";
    PtyProgram program(options);
    ASSERT_TRUE(program.waitForRow(1, "/tmp"));
    ASSERT_TRUE(program.waitFor("TERM=xterm-256color"));
    EXPECT_TRUE(program.waitFor("LANG=C.UTF-8"));
    EXPECT_TRUE(program.waitFor("PATH=/usr/bin:/bin"));
    // No waiting is needed: sort puts HOME before TERM, so it would already be on the screen.
    EXPECT_FALSE(program.waitFor("HOME=", std::chrono::milliseconds{0}));
}

TEST(PtyProgram, RedirectsStandardInputAndOutputOnRequest) {
    ProgramOptions options = shell(
        "read line; printf '[%s]' \"$line\"; [ -t 0 ] || printf ' input redirected' >/dev/tty");
    options.standardInput = "/etc/hostname";
    options.standardOutput = "/dev/null";
    PtyProgram program(options);
    ASSERT_TRUE(program.waitFor(" input redirected"));
    // The bracketed line would stand before the message in this row if it had reached the
    // terminal.
    EXPECT_EQ(" input redirected", program.rowText(1)) << "standard output reached the screen";
}

TEST(PtyProgram, TypedBytesReachTheProgramInTheTerminalsModes) {
    PtyProgram program(shell("read line; printf '[%s]' \"$line\"; read x"));
    program.type("abc");
    program.press(Key::Backspace);
    program.type("d");
    program.press(Key::Enter);
    // The terminal starts in the usual cooked mode: it echoes and Backspace erases.
    ASSERT_TRUE(program.waitFor("[abd]"));
}

// What an xterm sends for each key, in the normal and in the application cursor-key mode.
struct KeyCase {
    Key key;
    // Spelt as od prints bytes, so the text can be looked for on the screen unchanged.
    const char* normal;
    const char* application;
};
// clang-format off
constexpr KeyCase kKeyCases[] = {
    {Key::Enter, "0d", "0d"},
    {Key::Esc, "1b", "1b"},
    {Key::Backspace, "7f", "7f"},
    {Key::Tab, "09", "09"},
    {Key::Up, "1b 5b 41", "1b 4f 41"},
    {Key::Down, "1b 5b 42", "1b 4f 42"},
    {Key::Right, "1b 5b 43", "1b 4f 43"},
    {Key::Left, "1b 5b 44", "1b 4f 44"},
    {Key::Home, "1b 5b 48", "1b 4f 48"},
    {Key::End, "1b 5b 46", "1b 4f 46"},
    {Key::Insert, "1b 5b 32 7e", "1b 5b 32 7e"},
    {Key::Delete, "1b 5b 33 7e", "1b 5b 33 7e"},
    {Key::PageUp, "1b 5b 35 7e", "1b 5b 35 7e"},
    {Key::PageDown, "1b 5b 36 7e", "1b 5b 36 7e"},
    {Key::F1, "1b 4f 50", "1b 4f 50"},
    {Key::F2, "1b 4f 51", "1b 4f 51"},
    {Key::F3, "1b 4f 52", "1b 4f 52"},
    {Key::F4, "1b 4f 53", "1b 4f 53"},
    {Key::F5, "1b 5b 31 35 7e", "1b 5b 31 35 7e"},
    {Key::F6, "1b 5b 31 37 7e", "1b 5b 31 37 7e"},
    {Key::F7, "1b 5b 31 38 7e", "1b 5b 31 38 7e"},
    {Key::F8, "1b 5b 31 39 7e", "1b 5b 31 39 7e"},
    {Key::F9, "1b 5b 32 30 7e", "1b 5b 32 30 7e"},
    {Key::F10, "1b 5b 32 31 7e", "1b 5b 32 31 7e"},
    {Key::F11, "1b 5b 32 33 7e", "1b 5b 32 33 7e"},
    {Key::F12, "1b 5b 32 34 7e", "1b 5b 32 34 7e"},
};
// clang-format on

// The program reads the key's bytes raw and shows them in hexadecimal.
std::string keyDumpScript(const char* modeSwitch, const std::string& hex) {
    // Each byte takes two digits and a blank, except that the last has no blank: "1b 5b 41" has 8
    // characters, and (8 + 1) / 3 gives 3 bytes.
    std::size_t length = (hex.size() + 1) / 3;
    // Raw mode hands over bytes without waiting for a line end and keeps Enter as 0d instead of
    // turning it into 0a. With -N, od stops after the expected count and prints.
    return std::string("stty raw -echo; printf '") + modeSwitch + "ready'; od -An -tx1 -N" +
           std::to_string(length) + "; printf done; read x";
}

TEST(PtyProgram, PressSendsWhatAnXtermSends) {
    for (const auto& c : kKeyCases) {
        PtyProgram program(shell(keyDumpScript("", c.normal)));
        ASSERT_TRUE(program.waitFor("ready"));
        program.press(c.key);
        EXPECT_TRUE(program.waitFor(std::string(" ") + c.normal)) << c.normal;
        EXPECT_TRUE(program.waitFor("done")) << c.normal;
    }
}

TEST(PtyProgram, PressFollowsTheApplicationCursorKeyMode) {
    for (const auto& c : kKeyCases) {
        // The mode switch is printed before "ready", so it has taken effect once that text is
        // seen. Only the arrows, Home and End then change, from 1b 5b to 1b 4f.
        PtyProgram program(shell(keyDumpScript("\\033[?1h", c.application)));
        ASSERT_TRUE(program.waitFor("ready"));
        program.press(c.key);
        EXPECT_TRUE(program.waitFor(std::string(" ") + c.application)) << c.application;
    }
}

TEST(PtyProgram, AnswersTheProgramsQueries) {
    // A program that asks for the cursor position gets the answer on its input.
    PtyProgram program(shell("stty raw -echo; printf '\\033[7;9H\\033[6n'; "
                             "od -An -c -N6; read x"));
    // The cursor was put at row 7, column 9, so the answer is the six bytes ESC [ 7 ; 9 R; od -c
    // shows the escape as 033.
    ASSERT_TRUE(program.waitFor("033   [   7   ;   9   R"));
}

}  // namespace
}  // namespace duplora
