#include "files/LinkGuard.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/ViewInfo.h"
#include "files/RecoveryFile.h"
#include "support/FolderContents.h"
#include "support/ScratchUsers.h"
#include "support/SharedFolder.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

bool isFolder(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Folders made on the way to an output, and the recovery file's folder, are reached through
// another user's link in a shared folder no more than a file is: refused, nothing is made in
// the folder the link points at. The user's own link is followed.
TEST(LinkGuard, FoldersAreNotMadeOrWrittenThroughAnotherUsersLink) {
    ScratchUsers users;
    if (!users.ready())
        GTEST_SKIP() << users.reason();
    struct WriteCase {
        const char* what;
        // Writes through "shared/views/"; what it made in home, for the user's own link.
        void (*write)(const std::string& views);
        const char* made;
    };
    const WriteCase cases[] = {
        {"folders made", [](const std::string& views) { makeFoldersForWriting(views + "a/b"); },
         "a"},
        {"a folder opened", [](const std::string& views) { openFolderForWriting(views); }, nullptr},
        {"a recovery file in the folder",
         [](const std::string& views) {
             ViewInfo view;
             view.forwardStrand = "ACGT";
             writeRecoveryFile(view, views);
         },
         "DUPLORA-recovered-1.DPL"},
    };
    for (const auto& c : cases) {
        for (const ScratchUser* owner : {&users.other(), &users.user()}) {
            SharedFolder at(users);
            at.link(at.path("home"), "shared/views", *owner);
            if (testing::Test::HasFatalFailure())
                return;
            std::optional<ForeignLink> refusal;
            {
                ActingAs user(users.user());
                ASSERT_TRUE(user.ready()) << c.what;
                try {
                    c.write(at.path("shared/views/"));
                } catch (const ForeignLink& link) {
                    refusal = link;
                }
            }
            std::vector<std::string> expected{"notes.txt"};
            if (owner == &users.other()) {
                ASSERT_TRUE(refusal.has_value()) << c.what;
                EXPECT_EQ(at.path("shared/views"), refusal->link()) << c.what;
            } else {
                EXPECT_FALSE(refusal.has_value()) << c.what;
                if (c.made != nullptr)
                    expected.insert(expected.begin(), c.made);
            }
            EXPECT_EQ(expected, folderListing(at.path("home"))) << c.what;
        }
    }
}

// A crash's recovery file goes home only when home is reached by links the system would
// follow: through another user's link in a shared folder it is not kept at all, rather than
// written into the folder the link points at.
TEST(LinkGuard, CrashRecoveryGoesHomeOnlyThroughLinksTheSystemFollows) {
    ScratchUsers users;
    if (!users.ready())
        GTEST_SKIP() << users.reason();
    for (const ScratchUser* owner : {&users.other(), &users.user()}) {
        SharedFolder at(users);
        at.link(at.path("home"), "shared/home", *owner);
        if (testing::Test::HasFatalFailure())
            return;
        // The current folder, root's, takes no file of the user's.
        WorkingDirectory inFolder{at.path("")};
        ViewInfo view;
        view.forwardStrand = "ACGT";
        view.savedBytes = std::string();
        std::string note;
        {
            ActingAs user(users.user());
            ASSERT_TRUE(user.ready());
            prepareCrashRecovery(at.path("shared/home"));
            updateCrashRecovery(view);
            note = std::string(keepViewOnCrash());
            prepareCrashRecovery("");
        }
        if (owner == &users.other()) {
            EXPECT_EQ("duplora: the unsaved view could not be kept", note);
            EXPECT_EQ(std::vector<std::string>{"notes.txt"}, folderListing(at.path("home")));
        } else {
            EXPECT_EQ("duplora: the unsaved view is kept in " +
                          at.path("shared/home/DUPLORA-recovered-1.DPL"),
                      note);
            EXPECT_EQ((std::vector<std::string>{"DUPLORA-recovered-1.DPL", "notes.txt"}),
                      folderListing(at.path("home")));
        }
    }
}

// mkdir -p: the missing folders on the way are made, those there are kept, and a file on
// the way is refused.
TEST(LinkGuard, MakesTheMissingFoldersOnTheWay) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    makeFoldersForWriting("views/2024/run1/");
    EXPECT_TRUE(isFolder("views/2024/run1"));
    ::symlink("views/2024", "latest");
    makeFoldersForWriting("latest/run2");
    EXPECT_TRUE(isFolder("views/2024/run2"));
    writeFileBytes("views/plain", "not a folder");
    try {
        makeFoldersForWriting("views/plain/run3");
        ADD_FAILURE() << "a file on the way was taken for a folder";
    } catch (const Error& error) {
        EXPECT_EQ(75, error.number());
    }
    EXPECT_EQ((std::vector<std::string>{"2024", "plain"}), folderListing("views"));
}

}  // namespace
}  // namespace duplora
