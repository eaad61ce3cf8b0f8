/*
 * Runs the save dialogue with scripted keys where the file cannot be written, and checks the
 * message, the view and the folder afterwards. One table of failures is used twice: on
 * saveViewFile alone, and through the Options Menu to see that the menu comes back. A full disk is
 * tried on a small mounted file system, where the older file must survive. The last two tests take
 * the ordinary path, saving from the menu and loading a view file at program start. Runs are cut
 * off by ScriptExhausted when the keys run out, so the screen is examined as it stood at that
 * moment.
 */
#include "control/ViewFileDialogue.h"
#include "files/ViewFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "control/OptionsMenu.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/ViewInfo.h"
#include "support/FolderContents.h"
#include "support/OrdinaryUser.h"
#include "support/ScriptedTerminal.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

const std::string kMenuTitle = "                               Options Menu";

// The strand and the comment are padded to 80 characters while the other fields are shorter, so a
// save that padded or trimmed the view in place would be noticed. Row 3 is three spaces and an S,
// so two rows changing places would show too.
ViewInfo markedView(const std::string& sourceFileName) {
    ViewInfo view;
    view.forwardStrand = "GATTACA" + std::string(73, ' ');
    view.reverseStrand = "CTAATGT";
    view.commentLine = "  kept, as it was" + std::string(63, ' ');
    view.sourceFileName = sourceFileName;
    for (int row = 1; row <= kModificationRowCount; ++row)
        view.modificationRow(row) = std::string(static_cast<std::size_t>(row), ' ') + "S";
    return view;
}

void expectSameView(const ViewInfo& expected, const ViewInfo& actual, const std::string& what) {
    EXPECT_EQ(expected.forwardStrand, actual.forwardStrand) << what;
    EXPECT_EQ(expected.reverseStrand, actual.reverseStrand) << what;
    EXPECT_EQ(expected.commentLine, actual.commentLine) << what;
    EXPECT_EQ(expected.sourceFileName, actual.sourceFileName) << what;
    for (int row = 1; row <= kModificationRowCount; ++row)
        EXPECT_EQ(expected.modificationRow(row), actual.modificationRow(row)) << what;
    EXPECT_EQ(expected.plotterCoordinates, actual.plotterCoordinates) << what;
}

// Every name in the folder with the bytes of the files among them.
std::vector<std::pair<std::string, std::string>> folderSnapshot() {
    std::vector<std::pair<std::string, std::string>> snapshot;
    for (const std::string& name : folderListing("."))
        snapshot.emplace_back(name, readFileBytes(name));
    return snapshot;
}

// Runs the Options Menu with the keys given; the run stops where the keys run out, which for
// these cases must be the menu's own prompt, drawn again in full.
void runMenuUntilKeysRunOut(ScriptedTerminal& terminal, ViewInfo& view) {
    Console console{terminal};
    ProgramSetup setup;
    EXPECT_THROW(runOptionsMenu(console, view, setup), ScriptExhausted);
}

// Runs the save until it waits for the key after its report.
void runSaveUntilItWaits(ScriptedTerminal& terminal, ViewInfo& view) {
    Console console{terminal};
    EXPECT_THROW(saveViewFile(console, view), ScriptExhausted);
}

// Tells the tests whether to type the answer. With NotReached no name is typed, for a failure that
// comes before the prompt.
enum class NamePrompt { NotReached, Answered };

// A save that cannot be done: what the folder holds first, the source file's name, the
// answer to the name prompt if it comes, the message and the row it stands on.
struct FailureCase {
    const char* what;
    // Runs with the temporary folder as the working directory and before the change of user, so
    // relative names land there.
    std::function<void()> prepare;
    std::string sourceFileName;
    NamePrompt prompt;
    std::string answer;
    // Set where the failure comes from permission bits, which do not hold root back. If the test
    // cannot act as an ordinary user, such a case counts as failed instead of passing unproved.
    bool asOrdinaryUser;
    const char* message;
    int messageRow;
};

const FailureCase kFailureCases[] = {
    {"a missing directory", [] {}, "demo.seq", NamePrompt::Answered, "nodir/view", false,
     "Path not found", 9},
    {"a missing directory in a name with an extension", [] {}, "demo.seq", NamePrompt::Answered,
     "nodir/view.dpl", false, "Path not found", 9},
    {"a default beside a source file in a missing directory", [] {}, "gone/demo.seq",
     NamePrompt::Answered, "", false, "Path not found", 9},
    {"a name that is a directory", [] { ::mkdir("taken.DPL", 0755); }, "demo.seq",
     NamePrompt::Answered, "taken", false, "Path/File access error", 9},
    {"a directory that refuses writing",
     [] {
         ::mkdir("locked", 0755);
         ::chmod("locked", 0555);
     },
     "demo.seq", NamePrompt::Answered, "locked/view", true, "Path/File access error", 9},
    {"an old file that refuses writing in a folder open to all",
     [] {
         ::chmod(".", 0777);
         // In a folder open to all, another file could be renamed over this one even though its
         // own mode refuses writing. The save must respect the mode of the file and not just that
         // of the folder.
         writeFileBytes("OLD.DPL", "the older view");
         ::chmod("OLD.DPL", 0444);
     },
     "demo.seq", NamePrompt::Answered, "OLD", true, "Path/File access error", 9},
};

TEST(SaveViewFileFailure, ReportsAndKeepsTheView) {
    for (const auto& c : kFailureCases) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        // Open to others as an ordinary folder is, for the cases run as an ordinary user.
        ::chmod(".", 0755);
        c.prepare();
        // Taken after prepare, so what the case itself set up belongs to the state that must stay.
        const auto folderBefore = folderSnapshot();
        ScriptedTerminal terminal;
        if (c.prompt == NamePrompt::Answered)
            terminal.type(c.answer + "\r");
        ViewInfo view = markedView(c.sourceFileName);
        const ViewInfo before = view;
        {
            // Lasts only for this block, so it is gone again before the folder is read back and
            // the next case is prepared.
            OrdinaryUser user;
            if (c.asOrdinaryUser && !user.ready()) {
                ADD_FAILURE() << c.what << ": cannot act as an ordinary user";
                continue;
            }
            runSaveUntilItWaits(terminal, view);
        }
        EXPECT_EQ(c.message, terminal.rowText(c.messageRow)) << c.what;
        EXPECT_EQ(" Press any key to return to the Options Menu.",
                  terminal.rowText(c.messageRow + 1))
            << c.what;
        expectSameView(before, view, c.what);
        // Catches a changed old file as well as a stray file left by the attempt.
        EXPECT_EQ(folderBefore, folderSnapshot()) << c.what;
    }
}

TEST(SaveViewFileFailure, GoesBackToTheMenu) {
    for (const auto& c : kFailureCases) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        // Open to others as an ordinary folder is, for the cases run as an ordinary user.
        ::chmod(".", 0755);
        c.prepare();
        ScriptedTerminal terminal;
        terminal.type("4\r");
        if (c.prompt == NamePrompt::Answered)
            terminal.type(c.answer + "\r");
        // An arrow key has to end the report just as a letter does.
        terminal.pressWhenWaited(keys::kDown);
        ViewInfo view = markedView(c.sourceFileName);
        const ViewInfo before = view;
        {
            OrdinaryUser user;
            if (c.asOrdinaryUser && !user.ready()) {
                ADD_FAILURE() << c.what << ": cannot act as an ordinary user";
                continue;
            }
            runMenuUntilKeysRunOut(terminal, view);
        }
        // A run stuck at the report would end in ScriptExhausted too. These two rows tell that
        // apart from a menu drawn again.
        EXPECT_EQ(kMenuTitle, terminal.rowText(5)) << c.what;
        EXPECT_EQ("Choose action:", terminal.rowText(16)) << c.what;
        expectSameView(before, view, c.what);
    }
}

TEST(SaveViewFileFailure, FullDiskKeepsTheOldFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root";
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    SmallFileSystem disk("small");
    // Root alone may not be enough, for instance inside a container, so a refused mount skips the
    // test.
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(disk.failure());

    ViewInfo older = markedView("small/demo.seq");
    {
        // Enter takes the default name and x answers the report, so this save runs to its end and
        // leaves the older file.
        ScriptedTerminal terminal{"\rx"};
        Console console{terminal};
        saveViewFile(console, older);
        ASSERT_EQ(" The file, small/DEMO.DPL, has been saved.", terminal.rowText(9));
    }
    const std::string olderBytes = readFileBytes("small/DEMO.DPL");
    ASSERT_EQ(olderBytes, viewFileBytes(older));
    // The space is used up only after the older file is in place, so the next save fails for lack
    // of room.
    disk.fill("small/filler");

    ViewInfo view = markedView("small/demo.seq");
    // The new view must give other bytes than the older one, or an overwritten file would pass the
    // comparison at the end.
    view.commentLine = "a newer comment" + std::string(65, ' ');
    const ViewInfo before = view;
    {
        ScriptedTerminal terminal{"\r"};
        runSaveUntilItWaits(terminal, view);
        EXPECT_EQ("Disk full", terminal.rowText(9));
    }
    {
        // The same failure through the menu: 4 and Enter choose the save, the second Enter takes
        // the default name, and x leaves the report.
        ScriptedTerminal terminal{"4\r\r"};
        terminal.typeWhenWaited("x");
        runMenuUntilKeysRunOut(terminal, view);
        EXPECT_EQ(kMenuTitle, terminal.rowText(5));
    }
    expectSameView(before, view, "after a full disk");
    EXPECT_EQ(olderBytes, readFileBytes("small/DEMO.DPL"));
    // The failed saves may leave neither a part of a file nor a backup beside the old one.
    EXPECT_EQ((std::vector<std::string>{"DEMO.DPL", "filler"}), folderListing("small"));
}

TEST(SaveViewFileMenu, ChoiceFourSavesAndComesBack) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // After 4 and Enter comes the name, which gains .DPL, and x closes the report.
    ScriptedTerminal terminal{"4\rmine\rx"};
    ViewInfo view = markedView("demo.seq");
    runMenuUntilKeysRunOut(terminal, view);
    EXPECT_EQ(kMenuTitle, terminal.rowText(5));
    EXPECT_EQ(viewFileBytes(view), readFileBytes("mine.DPL"));
}

TEST(ProgramStartWithViewFile, KeyTwoLoadsAndDerivesTheReverseStrand) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // Sixty bases, fifteen of each, make the first record; the loop adds nine empty ones to reach
    // the ten that a view file needs.
    std::string bytes = "\"" + std::string(15, 'A') + std::string(15, 'C') + std::string(15, 'G') +
                        std::string(15, 'T') + "\"\r\n";
    for (int record = 2; record <= 10; ++record)
        bytes += "\"\"\r\n";
    writeFileBytes("SIXTY.DPL", bytes);
    // The 2 takes no Enter; the file name follows at once.
    ScriptedTerminal terminal{"2SIXTY.DPL\r"};
    Console console{terminal};
    ViewInfo view;
    EXPECT_THROW(runProgram(console, view, ProgramSetup{}), ScriptExhausted);
    EXPECT_EQ("SIXTY.DPL", view.sourceFileName);
    // The file has no record for this strand. It is the complement base by base in the same order,
    // A to T and C to G, and ends after 60 letters. Reversing it as well would give the forward
    // strand back.
    EXPECT_EQ(std::string(15, 'T') + std::string(15, 'G') + std::string(15, 'C') +
                  std::string(15, 'A'),
              view.reverseStrand);
    EXPECT_EQ(kMenuTitle, terminal.rowText(5));
}

}  // namespace
}  // namespace duplora
