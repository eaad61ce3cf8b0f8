/*
 * Checks how unsaved work is kept in a file named DUPLORA-recovered-N.DPL, either straight from a
 * view or from bytes set aside for a crash. Both rest on savedBytes, the view's file form at its
 * start or last save, with which the present form is compared. The crash path keeps state between
 * calls: prepareCrashRecovery names the home folder, updateCrashRecovery hands over the view, and
 * keepViewOnCrash then writes without being given either.
 */
#include "files/RecoveryFile.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/ViewInfo.h"
#include "files/ViewFile.h"
#include "support/FolderContents.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Gives a view as it stands right after a start, with nothing to save. The tests change this one
// and look at what counts as unsaved.
ViewInfo startedView() {
    ViewInfo view;
    view.forwardStrand = "ACGTACGT" + std::string(72, ' ');
    view.reverseStrand = complementStrand(view.forwardStrand);
    view.sourceFileName = "demo.seq";
    // Taken after the strands are set, or the view would differ from its saved form before a test
    // changed anything.
    view.savedBytes = viewFileBytes(view);
    return view;
}

TEST(HasUnsavedChanges, OnlyChangesSinceTheStartOrTheLastSave) {
    // The change is a plain function pointer, so its lambda captures nothing and works just on the
    // view it is given. A view without savedBytes has nothing to be compared with and counts as
    // having no changes.
    struct Case {
        const char* what;
        void (*change)(ViewInfo&);
        bool unsaved;
    };
    const Case cases[] = {
        {"nothing done", [](ViewInfo&) {}, false},
        {"no view yet", [](ViewInfo& view) { view.savedBytes.reset(); }, false},
        {"a symbol placed", [](ViewInfo& view) { view.modificationRow(2) = "  C"; }, true},
        {"a comment typed", [](ViewInfo& view) { view.commentLine = "promoter"; }, true},
        {"a symbol placed and saved",
         [](ViewInfo& view) {
             // The change comes first and the saved form is taken after it, as in a real save; the
             // other way round the view would be unsaved.
             view.modificationRow(2) = "  C";
             view.savedBytes = viewFileBytes(view);
         },
         false},
        // Padding a field to 80 columns changes nothing the file keeps.
        {"trailing spaces only", [](ViewInfo& view) { view.commentLine = std::string(80, ' '); },
         false},
    };
    for (const auto& c : cases) {
        ViewInfo view = startedView();
        c.change(view);
        EXPECT_EQ(c.unsaved, hasUnsavedChanges(view)) << c.what;
    }
}

TEST(WriteRecoveryFile, TakesTheFirstFreeNameAndReplacesNothing) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // Takes the first name, so that the search has to move on without touching what is there.
    writeFileBytes("DUPLORA-recovered-1.DPL", "an earlier recovery");
    // A link to a file that does not exist yet is a name taken all the same.
    ASSERT_EQ(0, ::symlink("elsewhere.DPL", "DUPLORA-recovered-2.DPL"));
    ViewInfo view = startedView();
    view.commentLine = "promoter, as edited";
    view.modificationRow(5) = " ^";

    // Number 1 is a file and number 2 a dangling link. A test that follows links would call number
    // 2 free and write to elsewhere.DPL.
    EXPECT_EQ("DUPLORA-recovered-3.DPL", writeRecoveryFile(view));

    EXPECT_EQ("an earlier recovery", readFileBytes("DUPLORA-recovered-1.DPL"));
    // The listing also shows that elsewhere.DPL was not made through the link.
    EXPECT_EQ((std::vector<std::string>{"DUPLORA-recovered-1.DPL", "DUPLORA-recovered-2.DPL",
                                        "DUPLORA-recovered-3.DPL"}),
              folderListing("."));
    ViewRecordReader reader(readFileBytes("DUPLORA-recovered-3.DPL"));
    ViewRecords records = readViewRecords(reader);
    EXPECT_EQ("ACGTACGT" + std::string(72, ' '), records[0]);
    // The text has 19 characters, so 61 spaces fill the field to 80 columns when it is read back.
    EXPECT_EQ("promoter, as edited" + std::string(61, ' '), records[1]);
    // Record 0 is the strand and record 1 the comment, so modification row n is record n + 1: the
    // edited row 5 is record 6.
    for (int row = 1; row <= kModificationRowCount; ++row)
        EXPECT_EQ((row == 5 ? " ^" + std::string(78, ' ') : std::string(80, ' ')),
                  records[static_cast<std::size_t>(row + 1)])
            << "row " << row;
}

TEST(KeepUnsavedView, SaysWhereTheViewWentOrNothing) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ViewInfo view = startedView();
    // An unchanged view gives an empty message and leaves no file, so a caller has nothing to
    // report.
    EXPECT_EQ("", keepUnsavedView(view, "/nonexistent"));
    EXPECT_EQ((std::vector<std::string>{}), folderListing("."));
    view.modificationRow(1) = "C";
    // The current folder comes first. It takes the file here, so a home that does not exist does
    // no harm.
    EXPECT_EQ("duplora: the unsaved view is kept in DUPLORA-recovered-1.DPL",
              keepUnsavedView(view, "/nonexistent"));
    EXPECT_EQ(viewFileBytes(view), readFileBytes("DUPLORA-recovered-1.DPL"));
}

TEST(KeepUnsavedView, FolderThatTakesNoFileSendsTheViewHome) {
    TempDir folder;
    // Opened to everyone below, because the user who will write here is not the one who made it.
    TempDir home;
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(home.path().c_str(), 0777);
    ::mkdir(folder.file("locked").c_str(), 0555);
    WorkingDirectory inFolder{folder.path() / "locked"};
    ViewInfo view = startedView();
    view.modificationRow(1) = "C";
    // Folder modes do not hold root back, so a run as root has to act as someone else for the mode
    // 0555 to refuse a file.
    OrdinaryUser user;
    if (!user.ready())
        GTEST_SKIP() << "root could not act as an ordinary user, whom a locked folder refuses";
    EXPECT_EQ("duplora: the unsaved view is kept in " + home.file("DUPLORA-recovered-1.DPL"),
              keepUnsavedView(view, home.path().string()));
    EXPECT_EQ(viewFileBytes(view), readFileBytes(home.file("DUPLORA-recovered-1.DPL")));
}

// The bytes a crash's handler writes: those of the last update that found unsaved changes,
// to the first free name of the current folder, else of home, once.
TEST(KeepViewOnCrash, WritesTheLastUnsavedBytesOnce) {
    // The seven modification rows left blank in every case. A field is written in quotes without
    // its trailing spaces and ends in CR LF; the strand, the comment and the first row come before
    // these.
    const std::string kRows = "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
    // What one crash should leave. A null earlierFile means an empty folder at the start, and
    // empty bytes mean that nothing may be written.
    struct Case {
        const char* what;
        void (*change)(ViewInfo&);
        const char* earlierFile;
        const char* note;
        std::string bytes;
    };
    const Case cases[] = {
        {"nothing unsaved", [](ViewInfo&) {}, nullptr, "", ""},
        {"a comment typed", [](ViewInfo& view) { view.commentLine = "promo"; }, nullptr,
         "duplora: the unsaved view is kept in DUPLORA-recovered-1.DPL",
         "\"ACGTACGT\"\r\n\"promo\"\r\n\"\"\r\n" + kRows},
        {"a symbol placed beside an earlier recovery",
         [](ViewInfo& view) { view.modificationRow(1) = "  C"; }, "DUPLORA-recovered-1.DPL",
         "duplora: the unsaved view is kept in DUPLORA-recovered-2.DPL",
         "\"ACGTACGT\"\r\n\"\"\r\n\"  C\"\r\n" + kRows},
        {"a change saved since",
         [](ViewInfo& view) {
             view.commentLine = "promo";
             view.savedBytes = viewFileBytes(view);
         },
         nullptr, "", ""},
    };
    for (const auto& c : cases) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        if (c.earlierFile)
            writeFileBytes(c.earlierFile, "an earlier recovery");
        // The crash state lives outside the view and outlasts a turn of this loop, so it is set up
        // afresh for each case.
        prepareCrashRecovery("");
        ViewInfo view = startedView();
        view.commentLine = "an edit taken earlier";
        // Sets aside an edit that is then undone. The second update has to replace or drop these
        // bytes; otherwise "nothing unsaved" would still write the earlier edit.
        updateCrashRecovery(view);
        view.commentLine.clear();
        c.change(view);
        updateCrashRecovery(view);

        EXPECT_EQ(c.note, keepViewOnCrash()) << c.what;
        // The first call used up what was set aside. A second one writes no further file and has
        // nothing to say.
        EXPECT_EQ("", keepViewOnCrash()) << c.what << ": kept twice";
        if (c.bytes.empty()) {
            EXPECT_EQ(c.earlierFile ? 1u : 0u, folderListing(".").size()) << c.what;
            continue;
        }
        // The file's name is the part of the note after its last space, which works because these
        // names hold no space.
        const std::string name = std::string(c.note).substr(std::string(c.note).rfind(' ') + 1);
        EXPECT_EQ(c.bytes, readFileBytes(name)) << c.what;
        EXPECT_EQ(c.earlierFile ? 2u : 1u, folderListing(".").size()) << c.what;
    }
}

TEST(KeepViewOnCrash, FolderThatTakesNoFileSendsTheViewHome) {
    TempDir folder;
    TempDir home;
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(home.path().c_str(), 0777);
    ::mkdir(folder.file("locked").c_str(), 0555);
    WorkingDirectory inFolder{folder.path() / "locked"};
    ViewInfo view = startedView();
    view.modificationRow(1) = "C";
    // The home folder and the view are both handed over ahead, since keepViewOnCrash takes no
    // arguments.
    prepareCrashRecovery(home.path().string());
    updateCrashRecovery(view);
    OrdinaryUser user;
    if (!user.ready()) {
        // The skip leaves before keepViewOnCrash could use up the view, so the view set aside is
        // dropped here and does not outlive the test.
        clearCrashRecovery();
        GTEST_SKIP() << "root could not act as an ordinary user, whom a locked folder refuses";
    }
    EXPECT_EQ("duplora: the unsaved view is kept in " + home.file("DUPLORA-recovered-1.DPL"),
              keepViewOnCrash());
    EXPECT_EQ(viewFileBytes(view), readFileBytes(home.file("DUPLORA-recovered-1.DPL")));
    // The home folder belongs to this test, so its path is not left in the crash state for what
    // runs later.
    prepareCrashRecovery("");
}

}  // namespace
}  // namespace duplora
