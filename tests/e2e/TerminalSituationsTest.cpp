#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

const std::string kForward =
    "GAATTCAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGA";

// A view with a comment, both strands and a closed circle on the forward backbone under
// base 10 (cell row 18, column 10 of the picture).
std::string viewFile(const std::string& comment) {
    std::string file = "\"" + kForward + "\"\r\n\"" + comment + "\"\r\n";
    const char* rows[8] = {"", "         C", "", "", "", "", "", ""};
    for (const char* row : rows)
        file += "\"" + std::string(row) + "\"\r\n";
    return file;
}

// Each test runs the program in a folder of its own holding view.dpl.
class TerminalSituations : public testing::Test {
protected:
    ProgramOptions inFolder(const std::string& comment = "Comment line") {
        std::ofstream(folder_.path() / "view.dpl", std::ios::binary) << viewFile(comment);
        ProgramOptions options;
        options.workingDirectory = folder_.path().string();
        return options;
    }

    TempDir folder_;
};

testing::AssertionResult reachMenu(PtyProgram& program) {
    if (auto shown = program.waitForRow(14, "Choose:   (1  or  2)"); !shown)
        return shown;
    program.type("2");
    if (auto shown = program.waitFor("Load which DUPLORA file?"); !shown)
        return shown;
    program.type("view.dpl\r");
    return program.waitForRow(16, "Choose action:");
}

testing::AssertionResult showsPicture(PtyProgram& program) {
    return program.waitFor(
        [&] { return program.rowText(4) == kForward && program.cell(20, 80).character != " "; },
        "the picture in cells");
}

// The line settings, the cursor, the pen and the cursor keys as they were before the
// program ran.
void expectTerminalRestored(PtyProgram& program, const std::string& what) {
    termios before = program.initialModes();
    termios after = program.currentModes();
    EXPECT_EQ(before.c_lflag, after.c_lflag) << what << ": local modes (echo, canonical input)";
    EXPECT_EQ(before.c_iflag, after.c_iflag) << what << ": input modes";
    EXPECT_EQ(before.c_oflag, after.c_oflag) << what << ": output modes";
    EXPECT_TRUE(program.cursor().visible) << what;
    EXPECT_TRUE(program.penIsPlain()) << what << ": reverse video or colours left on";
    EXPECT_FALSE(program.onAlternateScreen()) << what;
    EXPECT_EQ("\x1b[A", program.keyBytes(Key::Up))
        << what << ": cursor keys left in application mode";
}

void quit(PtyProgram& program, const std::string& what) {
    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value()) << what << "\n" << program.screenDump();
    EXPECT_TRUE(status->exitedWith(0)) << what << ": " << *status;
    expectTerminalRestored(program, what);
}

// A terminal type this machine has no description of (kitty's, foot's on a server) runs on
// a close one instead of ending the program.
TEST_F(TerminalSituations, UnknownTerminalTypeRunsOnACloseOne) {
    ProgramOptions options = inFolder();
    options.environment = {"TERM=duplora-no-such-terminal"};
    PtyProgram program(options);
    ASSERT_TRUE(reachMenu(program)) << program.screenDump();
    program.type("1\r");
    ASSERT_TRUE(showsPicture(program));
    program.type("x");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    quit(program, "unknown terminal type");
}

// Stopped by job control while the picture is shown, the program gives the terminal back
// as it found it; continued, it shows the picture again, and a key still ends the view.
TEST_F(TerminalSituations, StopAndContinueBringBackThePicture) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(reachMenu(program));
    program.type("1\r");
    ASSERT_TRUE(showsPicture(program));
    program.sendSignal(SIGTSTP);
    ASSERT_TRUE(program.waitFor([&] { return program.isStopped(); }, "the program stopped"));
    program.drain();
    termios before = program.initialModes();
    termios stopped = program.currentModes();
    EXPECT_EQ(before.c_lflag, stopped.c_lflag) << "local modes while stopped";
    EXPECT_EQ(before.c_iflag, stopped.c_iflag) << "input modes while stopped";
    EXPECT_FALSE(program.onAlternateScreen()) << "alternate screen while stopped";
    EXPECT_TRUE(program.cursor().visible) << "cursor while stopped";

    program.sendSignal(SIGCONT);
    ASSERT_TRUE(
        program.waitFor([&] { return program.onAlternateScreen(); }, "the screen taken back"));
    ASSERT_TRUE(showsPicture(program));
    EXPECT_EQ("\u25CF", program.cell(18, 10).character) << program.screenDump();
    program.type("x");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    EXPECT_EQ("                               Options Menu", program.rowText(5));
    quit(program, "after a stop");
}

// Signals that end the program, at the picture: the terminal is given back before it ends,
// and it ends by that signal.
TEST_F(TerminalSituations, EndingSignalsRestoreTheTerminal) {
    for (int signalNumber :
         {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
        std::string what = strsignal(signalNumber);
        PtyProgram program(inFolder());
        ASSERT_TRUE(reachMenu(program)) << what;
        program.type("1\r");
        ASSERT_TRUE(showsPicture(program)) << what;
        program.sendSignal(signalNumber);
        auto status = program.waitForExit();
        ASSERT_TRUE(status.has_value()) << what;
        EXPECT_EQ(signalNumber, status->signal) << what << ": " << *status;
        expectTerminalRestored(program, what);
    }
}

// An xterm that answers the device attributes request only after the program has stopped
// waiting: its answer ("ESC [ ? 1 ; 2 c", whose "1" would choose the sequence import) is
// not taken for keys.
TEST_F(TerminalSituations, LateDeviceAttributesAnswerIsNotTyped) {
    ProgramOptions options = inFolder();
    options.environment = {"XTERM_VERSION=XTerm(379)"};
    options.holdAnswers = true;
    PtyProgram program(options);
    ASSERT_TRUE(program.waitForRow(14, "Choose:   (1  or  2)"));
    program.releaseAnswers();
    program.type("2");
    ASSERT_TRUE(program.waitFor("Load which DUPLORA file?")) << program.screenDump();
    program.type("view.dpl\r");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    quit(program, "late answer");
}

// A Latin-1 locale gets Latin-1 bytes: the PC characters Latin-1 has as themselves, the
// others as "?"; the symbols and lines in ASCII.
TEST_F(TerminalSituations, Latin1LocaleGetsLatin1Characters) {
    TempDir locales;
    std::string command = "localedef -i en_US -f ISO-8859-1 '" +
                          (locales.path() / "en_US.ISO-8859-1").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] int made = std::system(command.c_str());
    if (!std::filesystem::exists(locales.path() / "en_US.ISO-8859-1"))
        GTEST_SKIP() << "localedef could not make a Latin-1 locale (Debian package locales)";
    // "Caf\x82 \x9C\xB0": e acute and the pound sign are in Latin-1, the shade is not.
    ProgramOptions options = inFolder("Caf\x82 \x9C\xB0");
    options.environment = {"LANG=en_US.ISO-8859-1", "LOCPATH=" + locales.path().string()};
    options.latin1 = true;
    PtyProgram program(options);
    ASSERT_TRUE(reachMenu(program)) << program.screenDump();
    program.type("1\r");
    ASSERT_TRUE(showsPicture(program)) << program.screenDump();
    EXPECT_EQ("Caf\u00E9 \u00A3?", program.rowText(2));
    EXPECT_EQ("@", program.cell(18, 10).character) << program.screenDump();
    for (int column = 1; column <= 80; ++column)
        EXPECT_LT(program.cell(8, column).character[0] & 0xFF, 0x80) << "column " << column;
    program.type("x");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    quit(program, "Latin-1");
}

}  // namespace
}  // namespace duplora
