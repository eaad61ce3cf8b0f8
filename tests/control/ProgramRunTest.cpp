#include "control/ProgramRun.h"

#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "control/ProgramSetup.h"
#include "core/ViewInfo.h"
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
};

// The ways out of the program that main does not see as signals: an unrecoverable error
// (here a terminal without pictures asked for the screen view, error 5) and Ctrl+C keep the
// unsaved view; Quit keeps nothing; nothing is kept when nothing was changed.
const EndCase kEnds[] = {
    {"an unrecoverable error after an edit", kImportAndEdit + "1\r", true,
     Ending::Unrecoverable, "Unrecoverable error-- 5", "DUPLORA-recovered-1.DPL"},
    {"Ctrl+C after an edit", kImportAndEdit + "\x03", false, Ending::LastScreenKept,
     "Choose action:  *Break*", "DUPLORA-recovered-1.DPL"},
    {"Quit after an edit", kImportAndEdit + "5\r", false, Ending::Quit, "", ""},
    {"Ctrl+C with nothing changed", "1demo.seq\r\rY\x03", false, Ending::LastScreenKept,
     "Choose action:  *Break*", ""},
    {"Ctrl+C before there is a view", "1\x03", false, Ending::LastScreenKept,
     "DUPLORA of what GCG sequence file? *Break*", ""},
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
            EXPECT_EQ((std::vector<std::string>{"demo.seq"}), folderListing(".")) << c.what;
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

}  // namespace
}  // namespace duplora
