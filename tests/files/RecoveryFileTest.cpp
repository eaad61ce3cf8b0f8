#include "files/RecoveryFile.h"

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ViewInfo.h"
#include "files/ViewFile.h"
#include "support/FolderContents.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

ViewInfo startedView() {
    ViewInfo view;
    view.forwardStrand = "ACGTACGT" + std::string(72, ' ');
    view.reverseStrand = complementStrand(view.forwardStrand);
    view.sourceFileName = "demo.seq";
    view.savedBytes = viewFileBytes(view);
    return view;
}

TEST(HasUnsavedChanges, OnlyChangesSinceTheStartOrTheLastSave) {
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
    writeFileBytes("DUPLORA-recovered-1.DPL", "an earlier recovery");
    // A link to a file that does not exist yet is a name taken all the same.
    ASSERT_EQ(0, ::symlink("elsewhere.DPL", "DUPLORA-recovered-2.DPL"));
    ViewInfo view = startedView();
    view.commentLine = "promoter, as edited";
    view.modificationRow(5) = " ^";

    EXPECT_EQ("DUPLORA-recovered-3.DPL", writeRecoveryFile(view));

    EXPECT_EQ("an earlier recovery", readFileBytes("DUPLORA-recovered-1.DPL"));
    EXPECT_EQ((std::vector<std::string>{"DUPLORA-recovered-1.DPL", "DUPLORA-recovered-2.DPL",
                                        "DUPLORA-recovered-3.DPL"}),
              folderListing("."));
    ViewRecordReader reader(readFileBytes("DUPLORA-recovered-3.DPL"));
    ViewRecords records = readViewRecords(reader);
    EXPECT_EQ("ACGTACGT" + std::string(72, ' '), records[0]);
    EXPECT_EQ("promoter, as edited" + std::string(61, ' '), records[1]);
    for (int row = 1; row <= kModificationRowCount; ++row)
        EXPECT_EQ((row == 5 ? " ^" + std::string(78, ' ') : std::string(80, ' ')),
                  records[static_cast<std::size_t>(row + 1)])
            << "row " << row;
}

TEST(KeepUnsavedView, SaysWhereTheViewWentOrNothing) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ViewInfo view = startedView();
    EXPECT_EQ("", keepUnsavedView(view, "/nonexistent"));
    EXPECT_EQ((std::vector<std::string>{}), folderListing("."));
    view.modificationRow(1) = "C";
    EXPECT_EQ("duplora: the unsaved view is kept in DUPLORA-recovered-1.DPL",
              keepUnsavedView(view, "/nonexistent"));
    EXPECT_EQ(viewFileBytes(view), readFileBytes("DUPLORA-recovered-1.DPL"));
}

TEST(KeepUnsavedView, FolderThatTakesNoFileSendsTheViewHome) {
    TempDir folder;
    TempDir home;
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(home.path().c_str(), 0777);
    ::mkdir(folder.file("locked").c_str(), 0555);
    WorkingDirectory inFolder{folder.path() / "locked"};
    ViewInfo view = startedView();
    view.modificationRow(1) = "C";
    OrdinaryUser user;
    if (!user.ready())
        GTEST_SKIP() << "root could not act as an ordinary user, whom a locked folder refuses";
    EXPECT_EQ("duplora: the unsaved view is kept in " + home.file("DUPLORA-recovered-1.DPL"),
              keepUnsavedView(view, home.path().string()));
    EXPECT_EQ(viewFileBytes(view), readFileBytes(home.file("DUPLORA-recovered-1.DPL")));
}

}  // namespace
}  // namespace duplora
