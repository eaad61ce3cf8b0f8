#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "PtyProgram.h"
#include "ReachOptionsMenu.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// Two header lines, the divider, one line of twenty bases.
constexpr const char* kDemoSequence = "Demo sequence for the ending\r\n"
                                      "  demo.seq  Length: 20  Check: 1234  ..\r\n"
                                      "       1  acgtacgtac gtacgtacgt\r\n";

constexpr const char* kKeptNote = "duplora: the unsaved view is kept in DUPLORA-recovered-1.DPL";

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program started in a fresh folder that holds demo.seq.
class ProgramEnding : public testing::Test {
protected:
    ProgramOptions inFolder(std::vector<std::string> environment = {}) {
        std::ofstream(folder_.path() / "demo.seq", std::ios::binary) << kDemoSequence;
        ProgramOptions options;
        options.workingDirectory = folder_.path().string();
        options.environment = std::move(environment);
        return options;
    }

    // Types "promoter" as the comment line and comes back to the Options Menu.
    testing::AssertionResult editTheComment(PtyProgram& program) {
        program.type("3\r");
        if (auto seen = program.waitFor(" (C)   Comment Line Editing"); !seen)
            return seen;
        program.type("C");
        if (auto seen = program.waitFor("                                Comment Line"); !seen)
            return seen;
        program.type("promoter");
        if (auto seen = program.waitFor("promoter"); !seen)
            return seen;
        program.press(Key::Esc);
        if (auto seen = program.waitFor(" (C)   Comment Line Editing"); !seen)
            return seen;
        program.press(Key::Esc);
        if (auto seen = program.waitForRow(16, "Choose action:"); !seen)
            return seen;
        return program.waitForCursor(16, 17, true);
    }

    // The recovery file holds the edited view, field by field.
    void expectRecoveredView(const std::string& what) {
        const std::string bytes = fileBytes(folder_.path() / "DUPLORA-recovered-1.DPL");
        const std::string window = "ACGTACGTACGTACGTACGT";
        std::string expected = "\"" + window + "\"\r\n\"promoter\"\r\n";
        for (int row = 1; row <= 8; ++row)
            expected += "\"\"\r\n";
        EXPECT_EQ(expected, bytes) << what;
    }

    TempDir folder_;
};

// A hang-up, SIGTERM or Ctrl+C with an edit not saved: the view goes to a recovery file
// first, and its name is said below the restored screen.
TEST_F(ProgramEnding, UnsavedEditIsKeptInARecoveryFile) {
    enum class Way { Signal, CtrlC };
    struct Case {
        const char* what;
        Way way;
        int signalNumber;
    };
    const Case cases[] = {
        {"hang-up", Way::Signal, SIGHUP},
        {"SIGTERM", Way::Signal, SIGTERM},
        {"Ctrl+C at the Options Menu", Way::CtrlC, 0},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            fs::remove_all(entry.path());
        PtyProgram program(inFolder());
        ASSERT_TRUE(reachOptionsMenu(program, "demo.seq")) << c.what;
        ASSERT_TRUE(editTheComment(program)) << c.what;
        if (c.way == Way::Signal) {
            program.sendSignal(c.signalNumber);
        } else {
            program.type("\x03");
            ASSERT_TRUE(program.waitFor("Hit any key to return to system")) << c.what;
            // The file is there while the report waits for its key.
            ASSERT_TRUE(program.waitFor(
                [&] { return fs::exists(folder_.path() / "DUPLORA-recovered-1.DPL"); },
                "the recovery file"))
                << c.what;
        }
        // The report drops keys typed during its pause, so one key might come too early.
        std::optional<ExitStatus> status;
        for (int tries = 0; !status && tries < 50; ++tries) {
            if (c.way == Way::CtrlC)
                program.type("q");
            status = program.waitForExit(std::chrono::milliseconds{200});
        }
        ASSERT_TRUE(status.has_value()) << c.what << "\n" << program.screenDump();
        EXPECT_TRUE(status->signal == c.signalNumber || status->exitedWith(0))
            << c.what << ": " << *status;
        EXPECT_TRUE(program.waitFor(kKeptNote, std::chrono::milliseconds{0})) << c.what;
        EXPECT_FALSE(program.onAlternateScreen()) << c.what;
        EXPECT_TRUE(program.cursor().visible) << c.what;
        expectRecoveredView(c.what);
        EXPECT_EQ((std::vector<std::string>{"DUPLORA-recovered-1.DPL", "demo.seq"}),
                  namesIn(folder_.path()))
            << c.what;
    }
}

// A fault or an abort in the symbol editor, with a comment and a symbol not saved: the
// signal still ends the program, but the terminal is given back and the view kept first, in
// a recovery file that loads with both edits.
TEST_F(ProgramEnding, FaultOrAbortKeepsTheUnsavedView) {
    for (int signalNumber : {SIGSEGV, SIGABRT}) {
        const std::string what = strsignal(signalNumber);
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            fs::remove_all(entry.path());
        {
            PtyProgram program(inFolder());
            ASSERT_TRUE(reachOptionsMenu(program, "demo.seq")) << what;
            ASSERT_TRUE(editTheComment(program)) << what;
            program.type("3\rF");
            ASSERT_TRUE(program.waitFor("FORWARD STRAND")) << what;
            program.type("S");
            ASSERT_TRUE(program.waitForCursor(13, 2, true)) << what;
            program.sendSignal(signalNumber);
            auto status = program.waitForExit();
            ASSERT_TRUE(status.has_value()) << what << "\n" << program.screenDump();
            EXPECT_EQ(signalNumber, status->signal) << what << ": " << *status;
            EXPECT_TRUE(program.waitFor(kKeptNote, std::chrono::milliseconds{0})) << what;
            EXPECT_FALSE(program.onAlternateScreen()) << what;
            EXPECT_TRUE(program.cursor().visible) << what;
            EXPECT_EQ(program.initialModes().c_lflag, program.currentModes().c_lflag) << what;
        }
        std::string expected = "\"ACGTACGTACGTACGTACGT\"\r\n\"promoter\"\r\n\"S\"\r\n";
        for (int row = 2; row <= 8; ++row)
            expected += "\"\"\r\n";
        EXPECT_EQ(expected, fileBytes(folder_.path() / "DUPLORA-recovered-1.DPL")) << what;
        EXPECT_FALSE(fs::exists(folder_.path() / "DUPLORA-recovered-2.DPL")) << what;

        ProgramOptions again = inFolder();
        again.arguments = {DUPLORA_PROGRAM, "DUPLORA-recovered-1.DPL"};
        PtyProgram loaded(again);
        ASSERT_TRUE(loaded.waitForRow(16, "Choose action:")) << what << "\n" << loaded.screenDump();
        loaded.type("3\rF");
        ASSERT_TRUE(loaded.waitForRow(13, "S")) << what << "\n" << loaded.screenDump();
        loaded.press(Key::Esc);
        loaded.type("C");
        ASSERT_TRUE(loaded.waitFor("promoter")) << what;
        loaded.press(Key::Esc);
        loaded.press(Key::Esc);
        ASSERT_TRUE(loaded.waitForRow(16, "Choose action:")) << what;
        loaded.type("5\r");
        ASSERT_TRUE(loaded.waitForExit().has_value()) << what;
    }
}

// Nothing to keep: a view as the import left it, or one saved since its edit; and choice 5
// quits as it always has, whatever is unsaved (the menu says to save first).
TEST_F(ProgramEnding, NothingUnsavedOrQuitLeavesNoRecoveryFile) {
    struct Case {
        const char* what;
        bool edit;
        const char* keysBeforeTheEnd;
        bool quit;
    };
    const Case cases[] = {
        {"SIGTERM after the import", false, "", false},
        {"SIGTERM after an edit and its save", true, "4\rsaved\r", false},
        {"choice 5 after an edit", true, "", true},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            fs::remove_all(entry.path());
        PtyProgram program(inFolder());
        ASSERT_TRUE(reachOptionsMenu(program, "demo.seq")) << c.what;
        if (c.edit) {
            ASSERT_TRUE(editTheComment(program)) << c.what;
        }
        if (*c.keysBeforeTheEnd != '\0') {
            program.type(c.keysBeforeTheEnd);
            ASSERT_TRUE(program.waitFor(" Press any key to return to the Options Menu.")) << c.what;
            program.type("k");
            ASSERT_TRUE(program.waitForCursor(16, 17, true)) << c.what;
        }
        if (c.quit)
            program.type("5\r");
        else
            program.sendSignal(SIGTERM);
        auto status = program.waitForExit();
        ASSERT_TRUE(status.has_value()) << c.what;
        EXPECT_FALSE(program.waitFor("duplora:", std::chrono::milliseconds{0})) << c.what;
        EXPECT_FALSE(fs::exists(folder_.path() / "DUPLORA-recovered-1.DPL")) << c.what;
    }
}

// A plotter on the port named by DUPLORA_COM1 that holds CTS off (a pseudo-terminal has no
// CTS at all): SIGTERM or a hang-up ends the program at once, not after the 65 s time-out,
// with the terminal restored and the unsaved view kept.
TEST_F(ProgramEnding, SignalEndsTheWaitForThePlotterAtOnce) {
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            fs::remove_all(entry.path());
        int master = -1;
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(0, ::openpty(&master, &slave, name, nullptr, nullptr));
        PtyProgram program(inFolder({std::string("DUPLORA_COM1=") + name}));
        ASSERT_TRUE(reachOptionsMenu(program, "demo.seq"));
        ASSERT_TRUE(editTheComment(program));
        program.type("2\r");
        ASSERT_TRUE(program.waitFor("or <ESC> to return to the Options Menu."));
        program.type("1");
        ASSERT_TRUE(program.waitFor("Sending instructions to plotter.  Please wait..."));
        program.sendSignal(signalNumber);
        auto status = program.waitForExit();
        ASSERT_TRUE(status.has_value()) << strsignal(signalNumber) << "\n" << program.screenDump();
        EXPECT_EQ(signalNumber, status->signal) << *status;
        EXPECT_TRUE(program.waitFor(kKeptNote, std::chrono::milliseconds{0}));
        EXPECT_FALSE(program.onAlternateScreen());
        expectRecoveredView(strsignal(signalNumber));
        ::close(master);
        ::close(slave);
    }
}

}  // namespace
}  // namespace duplora
