#include "control/ProgramRun.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "control/ProgramSetup.h"
#include "core/ViewInfo.h"
#include "files/RecoveryFile.h"
#include "files/ViewFile.h"
#include "support/FolderContents.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

constexpr const char* kSequence = "a header\r\n  demo  ..\r\n  acgtacgt\r\n";

// Imports demo.seq and types "promoter" as the comment line, back at the Options Menu.
const std::string kImportAndEdit = "1demo.seq\r\rY3\rCpromoter\x1b\x1b";

struct EndCase {
    const char* what;
    std::string keys;
    bool refusePictures;
    Ending ending;
    // The row that shows how it ended, and the recovery file's name (empty for none).
    const char* shown;
    const char* kept;
    // A view file the keys saved ("" for none).
    const char* saved = "";
};

// The ways out of the program that main does not see as signals: an unrecoverable error
// (here a terminal without pictures asked for the screen view, error 5) and Ctrl+C, at a
// line prompt or at any screen that waits for a key, keep the unsaved view; Quit keeps
// nothing; nothing is kept when nothing was changed.
const EndCase kEnds[] = {
    {"an unrecoverable error after an edit", kImportAndEdit + "1\r", true, Ending::Unrecoverable,
     "Unrecoverable error-- 5", "DUPLORA-recovered-1.DPL"},
    {"Ctrl+C after an edit", kImportAndEdit + "\x03", false, Ending::LastScreenKept,
     "Choose action:  *Break*", "DUPLORA-recovered-1.DPL"},
    {"Quit after an edit", kImportAndEdit + "5\r", false, Ending::Quit, "", ""},
    {"Ctrl+C with nothing changed", "1demo.seq\r\rY\x03", false, Ending::LastScreenKept,
     "Choose action:  *Break*", ""},
    {"Ctrl+C before there is a view", "1\x03", false, Ending::LastScreenKept,
     "DUPLORA of what GCG sequence file? *Break*", ""},
    {"Ctrl+C at the first screen", "\x03", false, Ending::LastScreenKept,
     "Choose:   (1  or  2) *Break*", ""},
    {"Ctrl+C at the window's Y", "1demo.seq\r\r\x03", false, Ending::LastScreenKept, "*Break*", ""},
    {"Ctrl+C at the strand edit menu", kImportAndEdit + "3\r\x03", false, Ending::LastScreenKept,
     "*Break*", "DUPLORA-recovered-1.DPL"},
    {"Ctrl+C in the comment line editor", "1demo.seq\r\rY3\rCpromoter\x03", false,
     Ending::LastScreenKept, "promoter*Break*", "DUPLORA-recovered-1.DPL"},
    {"Ctrl+C in the symbol editor", kImportAndEdit + "3\rF\x03", false, Ending::LastScreenKept,
     "*Break*", "DUPLORA-recovered-1.DPL"},
    {"Ctrl+C in the screen view's picture", kImportAndEdit + "1\r\x03", false,
     Ending::LastScreenKept, "*Break*", "DUPLORA-recovered-1.DPL"},
    {"Ctrl+C at the plot's destination", kImportAndEdit + "2\r\x03", false, Ending::LastScreenKept,
     "*Break*", "DUPLORA-recovered-1.DPL"},
    {"Ctrl+C after a save", kImportAndEdit + "4\r\r\x03", false, Ending::LastScreenKept,
     " Press any key to return to the Options Menu.*Break*", "", "DEMO.DPL"},
};

bool rowShows(const ScriptedTerminal& terminal, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (terminal.rowText(row) == text)
            return true;
    return text.empty();
}

TEST(RunOnConsole, UnsavedViewIsKeptOnEveryWayOutButQuit) {
    for (const auto& c : kEnds) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        writeFileBytes("demo.seq", kSequence);
        ScriptedTerminal terminal{c.keys};
        if (c.refusePictures)
            terminal.refusePictures();
        Console console{terminal};
        ViewInfo view;
        ViewRecovery recovery(view, "");
        ProgramSetup setup;

        EXPECT_EQ(c.ending, runOnConsole(console, view, setup, recovery)) << c.what;

        EXPECT_TRUE(rowShows(terminal, c.shown)) << c.what;
        if (*c.kept == '\0') {
            EXPECT_EQ("", recovery.note()) << c.what;
            std::vector<std::string> files{"demo.seq"};
            if (*c.saved != '\0')
                files.insert(files.begin(), c.saved);
            EXPECT_EQ(files, folderListing(".")) << c.what;
            continue;
        }
        EXPECT_EQ(std::string("duplora: the unsaved view is kept in ") + c.kept, recovery.note())
            << c.what;
        std::string expected = "\"ACGTACGT\"\r\n\"promoter\"\r\n";
        for (int row = 1; row <= kModificationRowCount; ++row)
            expected += "\"\"\r\n";
        EXPECT_EQ(expected, readFileBytes(c.kept)) << c.what;
        // Kept once: a later way out (a hang-up during the report) writes no second file.
        recovery.keep();
        EXPECT_EQ((std::vector<std::string>{c.kept, "demo.seq"}), folderListing(".")) << c.what;
    }
}

// A terminal whose user stops typing where the program crashes: the crash's handler runs at
// the wait for the next key.
class CrashingTerminal : public ScriptedTerminal {
public:
    using ScriptedTerminal::ScriptedTerminal;
    std::optional<KeyCode> nextKey(bool wait) override {
        try {
            return ScriptedTerminal::nextKey(wait);
        } catch (const ScriptExhausted&) {
            crashNote = std::string(keepViewOnCrash());
            throw;
        }
    }
    std::string crashNote;
};

// Through the terminal the console sees, the view's bytes are ready for a crash at every
// wait for a key, with the edit typed just before; once the view has been kept on a way
// out, a crash keeps no second copy.
TEST(CrashReadyTerminal, CrashKeepsTheViewAsLastTypedAndOnlyOnce) {
    struct CrashCase {
        const char* what;
        std::string keys;
        const char* note;
        const char* comment;
    };
    const CrashCase cases[] = {
        {"in the comment line editor", "1demo.seq\r\rY3\rCpro",
         "duplora: the unsaved view is kept in DUPLORA-recovered-1.DPL", "pro"},
        {"in the symbol editor after an edit", kImportAndEdit + "3\rF",
         "duplora: the unsaved view is kept in DUPLORA-recovered-1.DPL", "promoter"},
        {"at the window's Y, before there is a view", "1demo.seq\r\r", "", nullptr},
        {"in the report after Ctrl+C kept the view", kImportAndEdit + "\x03", "", "promoter"},
    };
    for (const auto& c : cases) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        writeFileBytes("demo.seq", kSequence);
        prepareCrashRecovery("");
        CrashingTerminal terminal{c.keys};
        ViewInfo view;
        ViewRecovery recovery(view, "");
        CrashReadyTerminal crashReady(terminal, recovery);
        Console console{crashReady};
        ProgramSetup setup;
        setup.fatalReport.interactive = true;
        setup.fatalReport.pause = std::chrono::milliseconds{0};

        EXPECT_THROW(runOnConsole(console, view, setup, recovery), ScriptExhausted) << c.what;

        EXPECT_EQ(c.note, terminal.crashNote) << c.what;
        if (c.comment == nullptr) {
            EXPECT_EQ((std::vector<std::string>{"demo.seq"}), folderListing(".")) << c.what;
            continue;
        }
        std::string expected = "\"ACGTACGT\"\r\n\"" + std::string(c.comment) + "\"\r\n";
        for (int row = 1; row <= kModificationRowCount; ++row)
            expected += "\"\"\r\n";
        EXPECT_EQ(expected, readFileBytes("DUPLORA-recovered-1.DPL")) << c.what;
        EXPECT_EQ((std::vector<std::string>{"DUPLORA-recovered-1.DPL", "demo.seq"}),
                  folderListing("."))
            << c.what;
    }
}

}  // namespace
}  // namespace duplora
