/*
 * Runs the program under an emulated terminal, types keys and checks the rows it shows, from the
 * start screen and the Options Menu to quits, fatal reports, signals and resizes. Tests on the
 * ProgramTest fixture start a PtyProgram in the fixture's folder, usually bring it to a known
 * screen with showsStartScreen or reachOptionsMenu, then type and wait for a row. That wait has to
 * come before the plain rowText comparisons, because output arrives some time after the keys that
 * cause it. Rows and columns count from 1, the expected-screen arrays from 0. The last test has no
 * terminal: it forks the program itself and reads pipes.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PtyProgram.h"
#include "ReachOptionsMenu.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// The exit status of a run an unrecoverable error ends, as the manual page gives it.
constexpr int kUnrecoverableStatus = 1;

// Two header lines, the divider, one line of twenty bases.
constexpr const char* kDemoSequence = "Demo sequence for the start\r\n"
                                      "  demo.seq  Length: 20  Check: 1234  ..\r\n"
                                      "       1  acgtacgtac gtacgtacgt\r\n";

// clang-format off
constexpr const char* kStartScreen[25] = {
    "",
    "",
    "",
    "",
    "                                  DUPLORA",
    "",
    "",
    "The input sequence can be from a GCG formatted sequence file, or from a",
    "file previously saved with DUPLORA.",
    "",
    "Options:  1) GCG Sequence file.",
    "          2) DUPLORA file.",
    "",
    "Choose:   (1  or  2)",
    "", "", "", "", "", "", "", "", "", "", "",
};
// clang-format on

// clang-format off
constexpr const char* kOptionsMenu[16] = {
    "",
    "",
    "",
    "",
    "                               Options Menu",
    "",
    "Choices for current DUPLORA information:",
    "",
    "  1) Print to the screen.",
    "  2) Plot on a HP plotter (or create a plotting instruction file).",
    "  3) Edit helix symbols or comment line.",
    "  4) Save to a file.",
    "  5) Quit the program (remember to save current information first).",
    "",
    "",
    "Choose action:",
};
// clang-format on

constexpr const char* kImportPrompt = "DUPLORA of what GCG sequence file?";
// Waited for anywhere on the screen, since the row it lands on depends on how much the import has
// written and scrolled before it.
constexpr const char* kBeginPrompt = "                Begin (* 1 *)   :";
// The same text as kOptionsMenu[4], so it stands on row 5 until a scroll moves it; the menu tests
// use it to tell whether the screen has scrolled.
constexpr const char* kMenuTitle = "                               Options Menu";

// GoogleTest builds a new fixture object for each test, so tests do not share a folder. Programs
// started in a loop inside one test do share it, and a file written for one is there for the next.
class ProgramTest : public testing::Test {
protected:
    // Returned by value, so a test can change the size or the redirections before it starts the
    // program.
    ProgramOptions inFolder() const {
        ProgramOptions options;
        options.workingDirectory = folder_.path().string();
        return options;
    }

    // Row 14 is the last row with text, so once it is there the whole screen is compared in one
    // pass without a wait for each row. The blank rows 15 to 25 are compared too, which catches
    // leftovers. Rows below 25 on a taller terminal are not looked at.
    testing::AssertionResult showsStartScreen(PtyProgram& program) {
        testing::AssertionResult drawn = program.waitForRow(14, kStartScreen[13]);
        if (!drawn)
            return drawn;
        for (int row = 1; row <= 25; ++row)
            if (program.rowText(row) != kStartScreen[row - 1])
                return testing::AssertionFailure() << "row " << row << " differs\n"
                                                   << program.screenDump();
        return testing::AssertionSuccess();
    }

    // Imports the demo sequence and accepts its window, the start screen checked whole on
    // the way; the Options Menu is then shown.
    testing::AssertionResult reachOptionsMenu(PtyProgram& program) {
        // The program is already running here, but the file only has to exist before its name is
        // typed at the import prompt.
        folder_.write("demo.seq", kDemoSequence);
        if (auto shown = showsStartScreen(program); !shown)
            return shown;
        // The qualification is needed: inside the class the plain name finds this one-argument
        // member, which hides the namespace's function of the same name, and the call with two
        // arguments would not compile.
        return duplora::reachOptionsMenu(program, "demo.seq");
    }

    // Presses keys until the program ends: the fatal report drops keys typed during its
    // pause, so a single key might come too early.
    std::optional<ExitStatus> pressKeysUntilExit(PtyProgram& program) {
        // Types a key, gives the program 200 ms to end, and tries again until the deadline. The
        // last try may run up to 200 ms past it. An empty result means the program was still
        // running, so callers check has_value() before they read the status.
        auto end = std::chrono::steady_clock::now() + kScreenDeadline;
        while (std::chrono::steady_clock::now() < end) {
            program.type("q");
            if (auto status = program.waitForExit(std::chrono::milliseconds{200}))
                return status;
        }
        return std::nullopt;
    }

    // A member of the fixture, so it outlives the PtyProgram objects, which are locals of the test
    // bodies.
    TempDir folder_;
};

// The last row that shows anything, 0 when the screen is blank.
int lastRowInUse(const PtyProgram& program) {
    // Goes from the bottom up, so the first row with text is the last one in use, and blank rows
    // between texts do not matter.
    for (int row = program.rows(); row >= 1; --row)
        if (!program.rowText(row).empty())
            return row;
    return 0;
}

// After a report left on the screen the cursor stands at the start of a row below it, so
// that the shell's prompt does not write over it.
void expectCursorBelowTheText(const PtyProgram& program) {
    // With the last text on row 20 the cursor must be on row 21 or lower, in column 1. Text on the
    // very last row would leave no row that passes.
    CursorState at = program.cursor();
    EXPECT_GT(at.row, lastRowInUse(program)) << program.screenDump();
    EXPECT_EQ(1, at.column) << program.screenDump();
}

// The line settings, the cursor and the cursor keys as they were before the program ran.
void expectTerminalRestored(PtyProgram& program) {
    // Call this only after the program has ended, since while it runs the modes are its own. Three
    // flag words are compared; the control modes and control characters are not.
    termios before = program.initialModes();
    termios after = program.currentModes();
    EXPECT_EQ(before.c_lflag, after.c_lflag) << "local modes (echo, canonical input)";
    EXPECT_EQ(before.c_iflag, after.c_iflag) << "input modes";
    EXPECT_EQ(before.c_oflag, after.c_oflag) << "output modes";
    EXPECT_TRUE(program.cursor().visible);
    EXPECT_TRUE(program.penIsPlain()) << "reverse video or colours left on";
    EXPECT_FALSE(program.onAlternateScreen());
    // In application mode a terminal sends ESC O A for the Up key instead of ESC [ A, and a
    // shell's line editing may then misread the arrows.
    EXPECT_EQ("\x1b[A", program.keyBytes(Key::Up)) << "cursor keys left in application mode";
}

TEST_F(ProgramTest, StartScreenShowsTitleOnRowFiveAndPromptOnRowFourteen) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(showsStartScreen(program));
    // Where a hidden cursor stands the user cannot see, so only its hiding is checked.
    EXPECT_TRUE(program.waitFor([&] { return !program.cursor().visible; },
                                "the cursor hidden in a single-key read"));
    // The title fills columns 35 to 41, so these are both its ends and both ends of the row.
    // rowText gives characters without attributes, so reverse video has to be checked cell by
    // cell.
    for (int column : {1, 35, 41, 80})
        EXPECT_FALSE(program.cell(5, column).reverse) << "column " << column;
}

// Keys other than 1 and 2 change nothing; the chosen reader then starts right below the
// prompt, so an echoed key or a line end would show in the rows it leaves.
struct SourceChoiceCase {
    // Also becomes part of the test's name, so it has to stay a letter or digit and differ between
    // the cases.
    const char* key;
    const char* readerPrompt;
};
constexpr SourceChoiceCase kSourceChoices[] = {
    {"1", "DUPLORA of what GCG sequence file?"},
    {"2", "Load which DUPLORA file?"},
};

// GoogleTest finds this by its name and the argument's type, and prints it in failure messages;
// without it the case would show as raw bytes.
void PrintTo(const SourceChoiceCase& c, std::ostream* out) {
    *out << "key " << c.key;
}

class SourceChoiceTest : public ProgramTest,
                         public testing::WithParamInterface<SourceChoiceCase> {};

TEST_P(SourceChoiceTest, StartScreenIgnoresKeysOtherThanOneAndTwo) {
    const SourceChoiceCase& c = GetParam();
    PtyProgram program(inFolder());
    ASSERT_TRUE(showsStartScreen(program));
    // The wrong keys go out in one burst with the right one last. Enter, the cursor key, Esc and
    // F1 are included because they arrive as control characters or escape sequences, no byte of
    // which may count as a choice.
    program.type("x");
    program.press(Key::Enter);
    program.press(Key::Left);
    program.press(Key::Esc);
    program.press(Key::F1);
    program.type("3 ");
    program.type(c.key);
    ASSERT_TRUE(program.waitForRow(15, c.readerPrompt));
    for (int row = 1; row <= 14; ++row)
        EXPECT_EQ(kStartScreen[row - 1], program.rowText(row)) << "row " << row;
    // The reader's prompt ends without a line end and the answer is typed on the same row, so row
    // 16 is still blank.
    EXPECT_EQ("", program.rowText(16));
}

// The lambda names the instances Key1 and Key2, which makes them selectable in a test filter
// instead of by index.
INSTANTIATE_TEST_SUITE_P(ProgramTest, SourceChoiceTest, testing::ValuesIn(kSourceChoices),
                         [](const auto& info) { return std::string("Key") + info.param.key; });

TEST_F(ProgramTest, OptionsMenuShowsItsChoicesAndAsksOnRowSixteen) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(reachOptionsMenu(program));
    for (int row = 1; row <= 16; ++row)
        EXPECT_EQ(kOptionsMenu[row - 1], program.rowText(row)) << "row " << row;
    // The menu has to have cleared what the import wrote, not just written over the top 16 rows.
    for (int row = 17; row <= 25; ++row)
        EXPECT_EQ("", program.rowText(row)) << "row " << row;
    // The prompt is 14 characters and two spaces follow it, so typing starts in column 17. The row
    // still compares equal to the bare prompt because rowText leaves out the trailing spaces.
    EXPECT_TRUE(program.waitForCursor(16, 17, true)) << "a line read shows the cursor";
}

// Numbers that are no choice; 5.5 goes to the even 6, not to the quit.
struct OtherNumberCase {
    const char* answer;
    // Prompt, two spaces, then the answer as typed. For " 6 " the typed leading space makes three
    // spaces before the 6, and the trailing one does not show in rowText.
    const char* row16;
};
// clang-format off
constexpr OtherNumberCase kOtherNumbers[] = {
    {"7", "Choose action:  7"},         {"0", "Choose action:  0"},
    {"-1", "Choose action:  -1"},       {"32767", "Choose action:  32767"},
    {" 6 ", "Choose action:   6"},      {"5.5", "Choose action:  5.5"},
};
// clang-format on

TEST_F(ProgramTest, OptionsMenuAsksAgainOnTheNextRowAfterAnyOtherNumber) {
    // A new program for each answer keeps the question on row 16, so the expected rows are the
    // same in all cases.
    for (const auto& c : kOtherNumbers) {
        PtyProgram program(inFolder());
        ASSERT_TRUE(reachOptionsMenu(program)) << c.answer;
        program.type(c.answer);
        program.press(Key::Enter);
        ASSERT_TRUE(program.waitForRow(17, "Choose action:")) << c.answer;
        EXPECT_EQ(c.row16, program.rowText(16)) << c.answer;
        for (int row = 1; row <= 15; ++row)
            EXPECT_EQ(kOptionsMenu[row - 1], program.rowText(row)) << c.answer << " row " << row;
        EXPECT_EQ("", program.rowText(18)) << c.answer;
        EXPECT_TRUE(program.waitForCursor(17, 17, true)) << c.answer;
    }
}

TEST_F(ProgramTest, OptionsMenuPromptsScrollTheScreenAtRowTwentyFour) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(reachOptionsMenu(program));
    // Prompts on rows 16 to 24 with eight answers; the ninth answer scrolls.
    constexpr const char* kAnswers[] = {"7", "0", "-1", "6", "8", "9", "10", "-2"};
    // Follows the row of the current prompt: 16 at first, 24 after the eight answers. The answers
    // must stay clear of the choices 1 to 5, which would leave the menu.
    int row = 16;
    for (const char* answer : kAnswers) {
        program.type(answer);
        program.press(Key::Enter);
        ++row;
        // Waiting for the next prompt before typing on makes sure the previous answer has been
        // taken, and that it moved the prompt down exactly one row.
        ASSERT_TRUE(program.waitForRow(row, "Choose action:")) << answer;
    }
    EXPECT_EQ(kMenuTitle, program.rowText(5));
    program.type("99");
    program.press(Key::Enter);
    // Row 23 is the one to wait for: it held the answer -2 until now, so 99 there proves the
    // scroll. Row 24 reads as a bare prompt before the answer as well as after it, so waiting for
    // that could pass too early.
    ASSERT_TRUE(program.waitForRow(23, "Choose action:  99"));
    ASSERT_TRUE(program.waitForCursor(24, 17, true));
    EXPECT_EQ("Choose action:", program.rowText(24));
    // Everything has moved up one row: the title from 5 to 4, the first answer from 16 to 15, the
    // eighth from 23 to 22.
    EXPECT_EQ(kMenuTitle, program.rowText(4));
    EXPECT_EQ("", program.rowText(5));
    EXPECT_EQ("Choose action:  7", program.rowText(15));
    EXPECT_EQ("Choose action:  -2", program.rowText(22));
    // Row 25 takes no part in the scrolling; a prompt here would mean that the scroll came one row
    // late.
    EXPECT_EQ("", program.rowText(25));
}

TEST_F(ProgramTest, OptionsMenuAnswersThatAreNoNumberRedoFromStart) {
    // The last two begin with a valid choice. Neither may be cut down to it: "1,2" must not print
    // and "3x" must not open the editing.
    for (const char* answer : {"abc", "1,2", "3x"}) {
        PtyProgram program(inFolder());
        ASSERT_TRUE(reachOptionsMenu(program)) << answer;
        program.type(answer);
        program.press(Key::Enter);
        // The refusal takes three rows more than an accepted number: the answer on 16, a blank
        // row, the message on 18, the new prompt on 19. Row 19 is written last, so the wait is on
        // that one.
        ASSERT_TRUE(program.waitForRow(19, "Choose action:")) << answer;
        EXPECT_EQ(std::string("Choose action:  ") + answer, program.rowText(16)) << answer;
        EXPECT_EQ("", program.rowText(17)) << answer;
        EXPECT_EQ("Redo from start", program.rowText(18)) << answer;
        EXPECT_EQ(kMenuTitle, program.rowText(5)) << answer;
    }
}

TEST_F(ProgramTest, QuitClearsTheScreenAndEndsWithStatusZero) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(reachOptionsMenu(program));
    // One refused answer first, so the quit also has a second prompt row to clear. The "\r" is the
    // byte a terminal sends for Enter.
    program.type("7\r");
    ASSERT_TRUE(program.waitForRow(17, "Choose action:"));
    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value()) << program.screenDump();
    EXPECT_TRUE(status->exitedWith(0)) << *status;
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ("", program.rowText(row)) << "row " << row << "\n" << program.screenDump();
    // The quit leaves a blank screen, so the shell's prompt goes on at the top, unlike after a
    // fatal report, where expectCursorBelowTheText applies.
    EXPECT_EQ(1, program.cursor().row);
    expectTerminalRestored(program);
}

TEST_F(ProgramTest, MissingSequenceFileAsksForTheNameAgain) {
    PtyProgram program(inFolder());
    // The right file is there from the start; only the name typed first is wrong.
    folder_.write("demo.seq", kDemoSequence);
    ASSERT_TRUE(showsStartScreen(program));
    program.type("1");
    ASSERT_TRUE(program.waitForRow(15, kImportPrompt));
    program.type("nosuch.seq\r");
    ASSERT_TRUE(program.waitForRow(20, "check the spelling, and reenter the file to use:"));
    EXPECT_EQ("DUPLORA of what GCG sequence file? nosuch.seq", program.rowText(15));
    EXPECT_EQ("", program.rowText(16));
    EXPECT_EQ("File NOSUCH.SEQ not found.", program.rowText(17));
    EXPECT_EQ("", program.rowText(18));
    EXPECT_EQ("If the file is in another path, be sure to include the full pathname,",
              program.rowText(19));
    // The prompt has 48 characters and one space after it, so the answer begins in column 50.
    EXPECT_TRUE(program.waitForCursor(20, 50, true)) << "the cursor waits after the prompt";

    // An empty answer fails the open again and brings the dialogue back, naming nothing.
    program.press(Key::Enter);
    // Laid out like the first time, with a blank row after the answer, the dialogue would end on
    // row 25. It ends on row 24 after scrolling by one, so the report is on row 21 and not 22.
    ASSERT_TRUE(program.waitForRow(24, "check the spelling, and reenter the file to use:"));
    EXPECT_EQ("If the file is in another path, be sure to include the full pathname,",
              program.rowText(23));
    EXPECT_EQ("", program.rowText(22));
    // Two spaces stand here because the empty name falls between them.
    EXPECT_EQ("File  not found.", program.rowText(21));

    // The right name goes on with the import where it stood, without its first prompt.
    program.type("demo.seq\r");
    ASSERT_TRUE(program.waitFor(kBeginPrompt));
    // The import's output may have scrolled the answer up, so its row is searched for, and the
    // rows after it are checked relative to it. Rows start at 1, so 0 can mean not found.
    int answerRow = 0;
    for (int row = 1; row <= 24; ++row)
        if (program.rowText(row) == "check the spelling, and reenter the file to use: demo.seq")
            answerRow = row;
    ASSERT_NE(0, answerRow) << program.screenDump();
    EXPECT_EQ("", program.rowText(answerRow + 1));
    EXPECT_EQ("  demo.seq  Length: 20  Check: 1234  ..", program.rowText(answerRow + 2));
    // Enter alone is enough here; no number has to be typed at the Begin prompt.
    program.press(Key::Enter);
    ASSERT_TRUE(program.waitFor("Is this the nucleotide sequence"));
    // The file holds the bases in lower case, in two groups after a position number. The program
    // shows all twenty in upper case with the gap and the number gone.
    EXPECT_TRUE(program.waitFor("ACGTACGTACGTACGTACGT"));
    program.type("y");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));

    // After a recovery the quit still ends cleanly, without the fatal report's key.
    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value()) << program.screenDump();
    EXPECT_TRUE(status->exitedWith(0)) << *status;
    // A zero timeout only looks at the screen as it is now. That is enough here, since the program
    // has already ended.
    EXPECT_FALSE(program.waitFor("Hit any key", std::chrono::milliseconds{0}));
}

// A name typed with corrections, as the line editor shows it and as the recovery names it:
// only a to z are upper-cased, é is a character of the PC and stays, the euro sign is
// not one and is dropped as it is typed.
using Stroke = std::variant<const char*, Key>;
struct TypedNameCase {
    // Text and single keys in the order typed. They are sent without waiting for the echo in
    // between, so only the final line is checked.
    std::vector<Stroke> strokes;
    const char* echoed;
    const char* report;
};
// Const and not constexpr, because the vectors allocate memory. The editing cases all have to end
// as nosuch.seq: in the third, Home and two Rights put the cursor between "no" and ".seq", and
// "such" is inserted there without overwriting anything.
const TypedNameCase kTypedNames[] = {
    {{"nosucx", Key::Backspace, "h.seq"}, "nosuch.seq", "File NOSUCH.SEQ not found."},
    {{"osuch.seq", Key::Home, "n"}, "nosuch.seq", "File NOSUCH.SEQ not found."},
    {{"no.seq", Key::Home, Key::Right, Key::Right, "such"},
     "nosuch.seq",
     "File NOSUCH.SEQ not found."},
    {{"nosuch.seqXY", Key::Left, Key::Left, Key::Delete, Key::Delete},
     "nosuch.seq",
     "File NOSUCH.SEQ not found."},
    {{"nosuch.se", Key::Home, Key::End, "q"}, "nosuch.seq", "File NOSUCH.SEQ not found."},
    {{"\u00e9-Ab.seq"}, "\u00e9-Ab.seq", "File \u00e9-AB.SEQ not found."},
    {{"a\u20acb.seq"}, "ab.seq", "File AB.SEQ not found."},
};

TEST_F(ProgramTest, TypedNameIsEditedAndNamedInUpperCase) {
    for (const auto& c : kTypedNames) {
        PtyProgram program(inFolder());
        ASSERT_TRUE(showsStartScreen(program)) << c.echoed;
        program.type("1");
        ASSERT_TRUE(program.waitForRow(15, kImportPrompt)) << c.echoed;
        for (const Stroke& stroke : c.strokes) {
            // get_if returns a null pointer when the stroke holds a Key, so the std::get in the
            // other branch cannot throw.
            if (const char* const* text = std::get_if<const char*>(&stroke))
                program.type(*text);
            else
                program.press(std::get<Key>(stroke));
        }
        program.press(Key::Enter);
        ASSERT_TRUE(program.waitForRow(17, c.report)) << c.echoed;
        // Row 15 shows the name as typed, while the report on row 17 has it in upper case; the two
        // are expected to differ.
        EXPECT_EQ(std::string(kImportPrompt) + " " + c.echoed, program.rowText(15));
    }
}

TEST_F(ProgramTest, NameInAMissingDirectoryEndsWithPathNotFound) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(showsStartScreen(program));
    program.type("1");
    ASSERT_TRUE(program.waitForRow(15, kImportPrompt));
    program.type("nodir/demo.seq\r");
    // A missing directory is not handled like a missing file: there is no second chance to enter
    // the name. The line waited for is the last of the report, so the rows above it can be
    // compared at once.
    ASSERT_TRUE(program.waitForRow(20, "Hit any key to return to system"));
    EXPECT_FALSE(program.hasExited()) << "the report waits for a key";
    EXPECT_EQ("Unrecoverable error-- 76", program.rowText(16));
    EXPECT_EQ("", program.rowText(17));
    // regex_match has to match the whole row, so text after the address would fail. The address
    // may be any value, but it must be two groups of four upper-case hexadecimal digits.
    EXPECT_TRUE(std::regex_match(
        program.rowText(18), std::regex("Path not found in line 0 of module DUPLORA  at address "
                                        "[0-9A-F]{4}:[0-9A-F]{4}")))
        << program.rowText(18);
    EXPECT_EQ("", program.rowText(19));

    auto status = pressKeysUntilExit(program);
    ASSERT_TRUE(status.has_value()) << program.screenDump();
    EXPECT_TRUE(status->exitedWith(kUnrecoverableStatus)) << *status;
    // The report stays readable in the terminal after the program has gone.
    EXPECT_TRUE(program.waitFor("Unrecoverable error-- 76", std::chrono::milliseconds{0}));
    EXPECT_TRUE(program.waitFor("Path not found in line 0", std::chrono::milliseconds{0}));
    expectCursorBelowTheText(program);
    expectTerminalRestored(program);
}

// With standard input or output away from the terminal the fatal report waits for no
// key, and the screen still shows on the terminal.
struct RedirectionCase {
    const char* name;
    // True when standard input is taken from /dev/null; the other stream then stays on the
    // terminal, so each case tests one redirection alone.
    bool input;
    bool output;
};
constexpr RedirectionCase kRedirections[] = {
    {"output to a file", false, true},
    {"input from /dev/null", true, false},
};

TEST_F(ProgramTest, RedirectedFatalReportEndsWithoutAKey) {
    for (const auto& c : kRedirections) {
        ProgramOptions options = inFolder();
        if (c.input)
            options.standardInput = "/dev/null";
        if (c.output)
            options.standardOutput = (folder_.path() / "output.txt").string();
        PtyProgram program(options);
        ASSERT_TRUE(showsStartScreen(program)) << c.name;
        // Keys still go in through the terminal, even in the case where standard input is
        // /dev/null, so the program has to read them from the terminal itself.
        program.type("1");
        ASSERT_TRUE(program.waitForRow(15, kImportPrompt)) << c.name;
        program.type("nodir/demo.seq\r");
        // No key is typed after the report. A program that waited for one would run into the
        // timeout and leave the status empty.
        auto status = program.waitForExit();
        ASSERT_TRUE(status.has_value()) << c.name << ": the report waited\n"
                                        << program.screenDump();
        EXPECT_TRUE(status->exitedWith(kUnrecoverableStatus)) << c.name << ": " << *status;
        EXPECT_EQ("Unrecoverable error-- 76", program.rowText(16)) << c.name;
        EXPECT_TRUE(program.rowText(18).starts_with("Path not found in line 0")) << c.name;
        EXPECT_FALSE(program.waitFor("Hit any key", std::chrono::milliseconds{0})) << c.name;
        expectTerminalRestored(program);
        if (c.output) {
            // file_size throws if the file does not exist, so this also requires that the
            // redirection created it.
            EXPECT_EQ(0u, fs::file_size(options.standardOutput)) << "the screen went to the file";
        }
    }
}

// Ctrl+C while a line is read, with the cursor inside the typed text.
struct BreakCase {
    // The whole row up to the break mark. The import prompt is followed by one space, the menu's
    // by two.
    const char* prompt;
    bool atOptionsMenu;
};
constexpr BreakCase kBreakCases[] = {
    {"DUPLORA of what GCG sequence file? abc", false},
    {"Choose action:  abc", true},
};

TEST_F(ProgramTest, CtrlCAtAPromptBreaksAndEndsAfterAKey) {
    for (const auto& c : kBreakCases) {
        PtyProgram program(inFolder());
        if (c.atOptionsMenu) {
            ASSERT_TRUE(reachOptionsMenu(program)) << c.prompt;
        } else {
            ASSERT_TRUE(showsStartScreen(program));
            program.type("1");
            ASSERT_TRUE(program.waitFor(kImportPrompt));
        }
        program.type("abc");
        // Two steps left put the cursor on the "b". The break mark must still follow the whole
        // "abc"; written at the cursor it would give "a*Break*".
        program.press(Key::Left);
        program.press(Key::Left);
        // The byte Ctrl+C sends, typed like a key and not sent with sendSignal, so it takes the
        // way a user's key takes.
        program.type("\x03");
        ASSERT_TRUE(program.waitFor(std::string(c.prompt) + "*Break*")) << c.prompt;
        ASSERT_TRUE(program.waitFor("Hit any key to return to system")) << c.prompt;
        auto status = pressKeysUntilExit(program);
        ASSERT_TRUE(status.has_value()) << c.prompt << "\n" << program.screenDump();
        // A break ends with status 0, although it asks for a key just as the fatal report does,
        // which ends with kUnrecoverableStatus.
        EXPECT_TRUE(status->exitedWith(0)) << c.prompt << ": " << *status;
        EXPECT_TRUE(
            program.waitFor(std::string(c.prompt) + "*Break*", std::chrono::milliseconds{0}))
            << c.prompt;
        expectCursorBelowTheText(program);
        expectTerminalRestored(program);
    }
}

TEST_F(ProgramTest, TerminationSignalsRestoreTheTerminal) {
    // At the start screen's single-key read and in the middle of a line being typed.
    for (bool inLine : {false, true}) {
        for (int signalNumber : {SIGTERM, SIGHUP}) {
            std::string what = std::string(strsignal(signalNumber)) +
                               (inLine ? " in a line read" : " at the start screen");
            PtyProgram program(inFolder());
            ASSERT_TRUE(showsStartScreen(program)) << what;
            if (inLine) {
                program.type("1");
                ASSERT_TRUE(program.waitForRow(15, kImportPrompt)) << what;
                program.type("half");
                // The echo shows that the line read is under way, so the signal cannot arrive
                // before it.
                ASSERT_TRUE(program.waitForRow(15, std::string(kImportPrompt) + " half")) << what;
            }
            program.sendSignal(signalNumber);
            auto status = program.waitForExit();
            ASSERT_TRUE(status.has_value()) << what;
            // Both endings pass: an exit after catching the signal, where signal is 0, or death by
            // the very signal sent. What counts is the state of the terminal checked next.
            EXPECT_TRUE(status->signal == 0 || status->signal == signalNumber)
                << what << ": " << *status;
            expectTerminalRestored(program);
        }
    }
}

// The number of rows that show anything.
int rowsInUse(const PtyProgram& program) {
    // Counts over the terminal's present height, so the result stays right after a resize.
    int used = 0;
    for (int row = 1; row <= program.rows(); ++row)
        if (!program.rowText(row).empty())
            ++used;
    return used;
}

struct SizeCase {
    int rows;
    int columns;
};
// One row short, one column short, and far too small both ways: the least size that shows the
// screen is 25 by 80.
constexpr SizeCase kSmallSizes[] = {{24, 80}, {25, 79}, {10, 40}};

TEST_F(ProgramTest, SmallTerminalAsksToBeEnlargedUntilItIs) {
    for (const auto& size : kSmallSizes) {
        ProgramOptions options = inFolder();
        options.rows = size.rows;
        options.columns = size.columns;
        PtyProgram program(options);
        // The start screen itself uses six rows, so a count of exactly one cannot be met by it.
        // The wording of the request is left open.
        ASSERT_TRUE(program.waitFor([&] { return rowsInUse(program) == 1; }, "a one-line request"))
            << size.rows << "x" << size.columns;
        program.resize(25, 80);
        EXPECT_TRUE(showsStartScreen(program)) << size.rows << "x" << size.columns;
    }
}

TEST_F(ProgramTest, ShrinkingTheTerminalHidesTheScreenUntilItGrowsAgain) {
    for (const auto& size : kSmallSizes) {
        PtyProgram program(inFolder());
        ASSERT_TRUE(showsStartScreen(program));
        program.resize(size.rows, size.columns);
        ASSERT_TRUE(program.waitFor([&] { return rowsInUse(program) == 1; }, "a one-line request"))
            << size.rows << "x" << size.columns;
        // Larger than needed on purpose: the picture has to keep its place in the upper left, with
        // rows 26 to 30 blank.
        program.resize(30, 100);
        EXPECT_TRUE(program.waitForRow(14, kStartScreen[13])) << size.rows << "x" << size.columns;
        // kStartScreen has 25 entries, so the condition also keeps the index inside the array for
        // the rows below.
        for (int row = 1; row <= 30; ++row)
            EXPECT_EQ(row <= 25 ? kStartScreen[row - 1] : "", program.rowText(row))
                << size.rows << "x" << size.columns << " row " << row;
    }
}

TEST_F(ProgramTest, ResizeDuringALineReadKeepsWhatWasTyped) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(showsStartScreen(program));
    program.type("1");
    ASSERT_TRUE(program.waitForRow(15, kImportPrompt));
    program.type("nosu");
    // Wait for the echo before resizing, so that the four letters are certainly in the line when
    // the screen is hidden.
    ASSERT_TRUE(program.waitForRow(15, std::string(kImportPrompt) + " nosu"));
    program.resize(20, 60);
    ASSERT_TRUE(program.waitFor([&] { return rowsInUse(program) == 1; }, "a one-line request"));
    program.resize(25, 80);
    ASSERT_TRUE(program.waitForRow(15, std::string(kImportPrompt) + " nosu"));
    for (int row = 1; row <= 14; ++row)
        EXPECT_EQ(kStartScreen[row - 1], program.rowText(row)) << "row " << row;
    // The prompt takes 34 columns, the space one and "nosu" four, which puts the cursor in column
    // 40.
    EXPECT_TRUE(program.waitForCursor(15, 40, true)) << "the cursor after the typed text";
    // Finishing the name proves that the editor kept the text itself and did not just redraw it:
    // the report must name the old and new letters together.
    program.type("ch.seq\r");
    EXPECT_TRUE(program.waitForRow(17, "File NOSUCH.SEQ not found."));
}

// What a program run without any terminal wrote, and how it ended.
struct DetachedRun {
    // Set once the process has been reaped; until then status holds no result. It stays false when
    // the deadline passes first.
    bool ended = false;
    int status = 0;
    std::string output;
    std::string errors;
};

// Runs the program in a session of its own with no controlling terminal: input from
// /dev/null, output and errors to pipes.
DetachedRun runWithoutTerminal(std::chrono::milliseconds deadline) {
    // Forks the program, then polls both pipes and the process together until it has ended and
    // both pipes are at their end, or the deadline passes. A program still running then is killed,
    // and the caller sees ended as false with the output gathered so far.
    int output[2];
    int errors[2];
    // The close-on-exec flag keeps the pipes' own descriptors out of the program. The copies dup2
    // makes on 1 and 2 do not carry the flag and stay open.
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Arrays and not literals, because execve takes pointers to non-const characters.
    char program[] = DUPLORA_PROGRAM;
    char* argv[] = {program, nullptr};
    char term[] = "TERM=xterm-256color";
    char lang[] = "LANG=C.UTF-8";
    char* envp[] = {term, lang, nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        // A new session has no controlling terminal, so the program cannot get at the one the
        // tests may be run from by opening /dev/tty.
        setsid();
        int input = open("/dev/null", O_RDONLY);
        dup2(input, 0);
        dup2(output[1], 1);
        dup2(errors[1], 2);
        execve(argv[0], argv, envp);
        // Reached only if execve failed. _exit skips the exit handlers and stream buffers that the
        // child copied from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    // The parent must drop its write ends: while one is open, read never reports the end of the
    // pipe and the loop would run until the deadline.
    close(output[1]);
    close(errors[1]);
    // A descriptor for the process that becomes readable when it ends, so one poll call can wait
    // for the exit and the output together.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    DetachedRun run;
    auto end = std::chrono::steady_clock::now() + deadline;
    bool outputOpen = true;
    bool errorsOpen = true;
    // The exit alone does not end the loop, since the last output may still be waiting in the
    // pipes.
    while (!run.ended || outputOpen || errorsOpen) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fds[3] = {{output[0], short(outputOpen ? POLLIN : 0), 0},
                         {errors[0], short(errorsOpen ? POLLIN : 0), 0},
                         {pidfd, short(run.ended ? 0 : POLLIN), 0}};
        poll(fds, 3, static_cast<int>(left.count()));
        char buffer[4096];
        // Any event counts, not just POLLIN: a closed pipe with nothing left in it may report only
        // a hang-up, and it takes the read returning 0 to mark it as finished.
        if (fds[0].revents) {
            ssize_t got = read(output[0], buffer, sizeof buffer);
            if (got > 0)
                run.output.append(buffer, static_cast<std::size_t>(got));
            else
                outputOpen = false;
        }
        if (fds[1].revents) {
            ssize_t got = read(errors[0], buffer, sizeof buffer);
            if (got > 0)
                run.errors.append(buffer, static_cast<std::size_t>(got));
            else
                errorsOpen = false;
        }
        // WNOHANG keeps this from blocking, and only a return of pid itself means that the status
        // was filled in.
        if (fds[2].revents && waitpid(pid, &run.status, WNOHANG) == pid)
            run.ended = true;
    }
    if (!run.ended) {
        kill(pid, SIGKILL);
        // Collects the killed process so that it does not stay behind as a zombie. Its status is
        // dropped, because it tells only of the kill.
        waitpid(pid, nullptr, 0);
    }
    close(pidfd);
    close(output[0]);
    close(errors[0]);
    return run;
}

TEST(ProgramWithoutTerminal, SaysSoOnStandardErrorAndEnds) {
    DetachedRun run = runWithoutTerminal(kScreenDeadline);
    ASSERT_TRUE(run.ended) << "the program waited for a terminal it does not have";
    EXPECT_TRUE(WIFEXITED(run.status)) << "ended by a signal instead of exiting";
    // Also fails a run whose execve did not work: that child exits normally too, but writes
    // nothing.
    EXPECT_NE("", run.errors);
    EXPECT_EQ(std::string::npos, run.errors.find('\x1b')) << "terminal control sequences";
    EXPECT_EQ("", run.output) << "the screen went to standard output";
}

}  // namespace
}  // namespace duplora
