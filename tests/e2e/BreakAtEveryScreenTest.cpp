/*
 * Runs the program in a pseudo-terminal once for each entry of a table of screens, types Ctrl+C
 * there and checks how it ends. An entry pairs a function that types its way from the start to one
 * screen with the recovery file expected afterwards. These functions build on one another, and
 * each waits for the expected output before it types on or returns, so a failed step comes back as
 * the assertion result that the test prints. The test body is the same for all entries: it
 * prepares a fresh folder, reaches the screen, interrupts, then compares the exit status, the
 * terminal state and the folder's content.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "PtyProgram.h"
#include "ReachOptionsMenu.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// The 20 letters here come back in upper case as the first line of the view file that
// viewWithComment builds, so the two must be changed together.
constexpr const char* kDemoSequence = "Demo sequence for Ctrl+C\r\n"
                                      "  demo.seq  Length: 20  Check: 1234  ..\r\n"
                                      "       1  acgtacgtac gtacgtacgt\r\n";

// The number can be fixed because each test runs in its own temporary folder, where no earlier
// recovery file exists.
constexpr const char* kRecoveryFile = "DUPLORA-recovered-1.DPL";

// Binary mode keeps the carriage returns, which the expected text contains. A file that can't be
// opened gives an empty string, so the comparison fails without an exception.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The view file of the demo window with "promoter" as its comment and the rows given.
std::string viewWithComment(const std::string& firstRow = "") {
    // The result has ten quoted lines, each ended by CR LF: the sequence, the comment and eight
    // rows. With "S" as firstRow the third line is "S" in quotes and the seven after it are empty
    // pairs of quotes.
    std::string file = "\"ACGTACGTACGTACGTACGT\"\r\n\"promoter\"\r\n\"" + firstRow + "\"\r\n";
    for (int row = 2; row <= 8; ++row)
        file += "\"\"\r\n";
    return file;
}

// Types "promoter" as the comment line and comes back to the Options Menu.
testing::AssertionResult editTheComment(PtyProgram& program) {
    // The Options Menu must be showing and ready for a key when this is called.
    program.type("3\r");
    if (auto seen = program.waitFor(" (C)   Comment Line Editing"); !seen)
        return seen;
    program.type("C");
    if (auto seen = program.waitFor("Enter text to be displayed above the sequence."); !seen)
        return seen;
    program.type("promoter");
    // The echo shows that the text has been taken in before Esc leaves the editor.
    if (auto seen = program.waitFor("promoter"); !seen)
        return seen;
    // Two Escs are needed: the first goes from the editor to the strand edit menu, the second from
    // there to the Options Menu.
    program.press(Key::Esc);
    if (auto seen = program.waitFor(" (C)   Comment Line Editing"); !seen)
        return seen;
    program.press(Key::Esc);
    if (auto seen = program.waitForRow(16, "Choose action:"); !seen)
        return seen;
    // The prompt's text can arrive before the cursor is in place, so callers may type the next
    // choice only after this wait as well.
    return program.waitForCursor(16, 17, true);
}

// The bytes are read as unsigned char because a plain char may be signed, and then no value would
// ever reach 0x80. Rows count from 1.
bool showsNonAsciiCells(const PtyProgram& program) {
    for (int row = 1; row <= program.rows(); ++row)
        for (unsigned char byte : program.rowText(row))
            if (byte >= 0x80)
                return true;
    return false;
}

// One screen that waits for a key, and how it is reached from the start.
struct Screen {
    const char* name;  // a test name: letters, digits and underscores
    const char* what;
    // An environment setting; "DUPLORA_COM1=" is completed with the name of a pty opened
    // for the test, a plotter that never answers.
    std::string environment;
    // Starts from a newly launched program and succeeds once the screen is up; on failure the
    // result tells which wait was not met.
    testing::AssertionResult (*reach)(PtyProgram&);
    // The recovery file's content after Ctrl+C there; empty when nothing was unsaved.
    std::string recovered;
};

testing::AssertionResult atTheFirstScreen(PtyProgram& program) {
    return program.waitForRow(14, "Choose:   (1  or  2)");
}

testing::AssertionResult atTheWindowsY(PtyProgram& program) {
    if (auto seen = atTheFirstScreen(program); !seen)
        return seen;
    // The file name and the further Return go in one burst. Nothing has been edited at this point,
    // so the table expects no recovery file.
    program.type("1demo.seq\r\r");
    return program.waitFor("'Y' to continue, any other letter to reenter start point.");
}

testing::AssertionResult atTheStrandEditMenu(PtyProgram& program) {
    if (auto seen = reachOptionsMenu(program, "demo.seq"); !seen)
        return seen;
    if (auto seen = editTheComment(program); !seen)
        return seen;
    program.type("3\r");
    return program.waitFor("<ESC>  Return to the Options Menu");
}

testing::AssertionResult typingInTheCommentEditor(PtyProgram& program) {
    if (auto seen = reachOptionsMenu(program, "demo.seq"); !seen)
        return seen;
    program.type("3\rC");
    if (auto seen = program.waitFor("Enter text to be displayed above the sequence."); !seen)
        return seen;
    // The editor is left open on purpose: the table expects "promoter" in the recovery file
    // although no Esc has ended the entry.
    program.type("promoter");
    return program.waitFor("promoter");
}

testing::AssertionResult typingInTheSymbolEditor(PtyProgram& program) {
    if (auto seen = reachOptionsMenu(program, "demo.seq"); !seen)
        return seen;
    if (auto seen = editTheComment(program); !seen)
        return seen;
    program.type("3\rF");
    if (auto seen = program.waitFor("FORWARD STRAND"); !seen)
        return seen;
    // The symbol is still being edited when the test interrupts, and it must turn up in the first
    // row of the recovered view. The cursor's move to row 13, column 2 is the sign that the key
    // was handled.
    program.type("S");
    return program.waitForCursor(13, 2, true);
}

testing::AssertionResult inTheScreenView(PtyProgram& program) {
    if (auto seen = reachOptionsMenu(program, "demo.seq"); !seen)
        return seen;
    if (auto seen = editTheComment(program); !seen)
        return seen;
    program.type("1\r");
    // The menu's disappearance is the condition here, since the view may be drawn as a picture and
    // offer no text to wait for. A screen just cleared also meets it.
    return program.waitFor(
        [&] { return program.rowText(5).find("Options Menu") == std::string::npos; },
        "the screen view in place of the menu");
}

testing::AssertionResult inTheScreenViewsCells(PtyProgram& program) {
    if (auto seen = inTheScreenView(program); !seen)
        return seen;
    // Goes on waiting after the menu is gone, because a blank screen would already satisfy
    // inTheScreenView.
    return program.waitFor([&] { return showsNonAsciiCells(program); }, "the picture in cells");
}

testing::AssertionResult atThePlotsDestination(PtyProgram& program) {
    if (auto seen = reachOptionsMenu(program, "demo.seq"); !seen)
        return seen;
    if (auto seen = editTheComment(program); !seen)
        return seen;
    program.type("2\r");
    return program.waitFor("or <ESC> to return to the Options Menu.");
}

// A plotter on the port that never gives CTS (a pseudo-terminal has none).
testing::AssertionResult waitingForThePlotter(PtyProgram& program) {
    if (auto seen = atThePlotsDestination(program); !seen)
        return seen;
    program.type("1");
    return program.waitFor("Sending instructions to plotter.  Please wait...");
}

testing::AssertionResult afterTheSave(PtyProgram& program) {
    if (auto seen = reachOptionsMenu(program, "demo.seq"); !seen)
        return seen;
    if (auto seen = editTheComment(program); !seen)
        return seen;
    // The comment is edited first so that there is something to save; once it is saved, Ctrl+C
    // must leave no recovery file.
    program.type("4\r\r");
    return program.waitFor(" Press any key to return to the Options Menu.");
}

const Screen kScreens[] = {
    {"FirstScreen", "the first screen", "", atTheFirstScreen, ""},
    {"WindowsY", "the window's Y", "", atTheWindowsY, ""},
    {"StrandEditMenu", "the strand edit menu", "", atTheStrandEditMenu, viewWithComment()},
    {"CommentLineEditor", "the comment line editor", "", typingInTheCommentEditor,
     viewWithComment()},
    {"SymbolEditor", "the symbol editor", "", typingInTheSymbolEditor, viewWithComment("S")},
    {"ScreenViewInCells", "the screen view in cells", "", inTheScreenViewsCells,
     viewWithComment()},
    {"ScreenViewAsPicture", "the screen view as a picture", "TERM_PROGRAM=iTerm.app",
     inTheScreenView, viewWithComment()},
    {"PlotsDestination", "the plot's destination", "", atThePlotsDestination, viewWithComment()},
    {"WaitForPlotter", "the wait for a plotter", "DUPLORA_COM1=", waitingForThePlotter,
     viewWithComment()},
    {"KeyAfterSave", "the key after a save", "", afterTheSave, ""},
};

class BreakAtEveryScreen : public ::testing::TestWithParam<Screen> {};

// Ctrl+C at every screen that waits for a key ends the program as at a line prompt:
// "*Break*", the report's last lines, exit status 0, the terminal as it was, and the
// unsaved view in a recovery file.
TEST_P(BreakAtEveryScreen, CtrlCEndsTheProgramAndKeepsTheUnsavedView) {
    const Screen& screen = GetParam();
    int plotter = -1;
    int plotterSide = -1;
    char plotterName[256] = {};
    // Opened for every screen, though only the entry with the bare "DUPLORA_COM1=" hands the name
    // to the program. Both ends stay open while the program runs, since closing the master would
    // hang up the line.
    ASSERT_EQ(0, ::openpty(&plotter, &plotterSide, plotterName, nullptr, nullptr));
    TempDir folder;
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the program starts.
    std::ofstream(folder.path() / "demo.seq", std::ios::binary) << kDemoSequence;
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    if (screen.environment == "DUPLORA_COM1=")
        options.environment = {screen.environment + plotterName};
    else if (!screen.environment.empty())
        options.environment = {screen.environment};
    PtyProgram program(options);
    ASSERT_TRUE(screen.reach(program)) << screen.what << "\n" << program.screenDump();

    program.type("\x03");
    ASSERT_TRUE(program.waitFor("*Break*")) << screen.what;
    ASSERT_TRUE(program.waitFor("Hit any key to return to system")) << screen.what;
    // The report drops keys typed during its pause, so one key might come too early.
    std::optional<ExitStatus> status;
    // Up to 50 tries of 200 ms each give the program about ten seconds to exit, and the loop stops
    // at the first status it gets.
    for (int tries = 0; !status && tries < 50; ++tries) {
        program.type("q");
        status = program.waitForExit(std::chrono::milliseconds{200});
    }
    ASSERT_TRUE(status.has_value()) << screen.what << "\n" << program.screenDump();
    EXPECT_TRUE(status->exitedWith(0)) << screen.what << ": " << *status;

    // Compared only after the exit, when the program has had its last chance to put the modes
    // back.
    const termios before = program.initialModes();
    const termios after = program.currentModes();
    EXPECT_EQ(before.c_lflag, after.c_lflag) << screen.what << ": echo, canonical input";
    EXPECT_EQ(before.c_iflag, after.c_iflag) << screen.what;
    EXPECT_TRUE(program.cursor().visible) << screen.what;
    EXPECT_TRUE(program.penIsPlain()) << screen.what;
    EXPECT_FALSE(program.onAlternateScreen()) << screen.what;

    const fs::path kept = folder.path() / kRecoveryFile;
    if (screen.recovered.empty()) {
        EXPECT_FALSE(fs::exists(kept)) << screen.what;
    } else {
        EXPECT_EQ(screen.recovered, fileBytes(kept)) << screen.what;
        // The program has ended and can print nothing more, so the message must already be on the
        // screen and the wait is zero.
        EXPECT_TRUE(program.waitFor(std::string("duplora: the unsaved view is kept in ") +
                                        kRecoveryFile,
                                    std::chrono::milliseconds{0}))
            << screen.what;
    }
    ::close(plotter);
    ::close(plotterSide);
}

INSTANTIATE_TEST_SUITE_P(Screens, BreakAtEveryScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // The entry's name becomes the test's suffix, so names must be unique
                             // as well as made of permitted characters; a failure or a filter then
                             // shows the screen instead of an index.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace duplora
