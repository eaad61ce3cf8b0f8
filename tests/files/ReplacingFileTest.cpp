/*
 * Checks how a file's content is replaced so that the old content stays until the new is complete.
 * Content is written to a ReplacingFile, may be staged and synced, and appears under its name at
 * the commit; replaceFile does this in one call. Where a new file cannot stand in for the old one,
 * as with a second hard link, the old file is written in place. The tests tell the two ways apart
 * by inode, link count, owner and mode, and look for leftovers in folder listings. Cases that need
 * a second user or a full disk are skipped without root.
 */
#include "files/ReplacingFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/Error.h"
#include "support/FolderContents.h"
#include "support/OrdinaryUser.h"
#include "support/ScratchUsers.h"
#include "support/SharedFolder.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Follows links, and keeps the set-id and sticky bits along with the nine permission bits. A name
// that cannot be looked up records a failure and gives 0.
unsigned permissionsOf(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(0, ::stat(name.c_str(), &status)) << name;
    return status.st_mode & 07777;
}

TEST(ReplaceFile, NewFileGetsTheBytesAndNothingElseIsLeft) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ::mkdir("sub", 0755);
    for (const char* name : {"NEW.DPL", "sub/NEW.DPL"}) {
        // The length is given because the content has a zero byte, at which a plain literal would
        // end. The CR LF must come back unchanged as well.
        replaceFile(name, std::string("a\0b\r\n", 5), NameForm::Typed);
        EXPECT_EQ(std::string("a\0b\r\n", 5), readFileBytes(name)) << name;
    }
    // The full listing is compared, so a temporary file left in either folder would show.
    EXPECT_EQ((std::vector<std::string>{"NEW.DPL", "sub"}), folderListing("."));
    EXPECT_EQ((std::vector<std::string>{"NEW.DPL"}), folderListing("sub"));
}

TEST(ReplaceFile, AStagedFileStaysOutOfSightUntilItsCommit) {
    // The old content, or none, under the name until the commit; a staged file dropped
    // without one leaves nothing behind; one that cannot be renamed keeps its content.
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    writeFileBytes("OLD.DPL", "older");
    ::mkdir("linked", 0755);
    writeFileBytes("linked/TWO.DPL", "old two");
    // A second name for the file: renaming a new file over TWO.DPL would part the two, so this one
    // takes the other way of writing.
    ASSERT_EQ(0, ::link("linked/TWO.DPL", "TWO.DPL"));
    for (const char* name : {"NEW.DPL", "OLD.DPL", "TWO.DPL"}) {
        const std::string before = readFileBytes(name);
        {
            // Goes out of scope staged but not committed, which must discard its content and any
            // temporary file.
            ReplacingFile dropped(name, NameForm::Typed);
            dropped.write("dropped");
            dropped.stage();
        }
        EXPECT_EQ(before, readFileBytes(name)) << name;
        ReplacingFile file(name, NameForm::Typed);
        file.write("new ");
        // Staging does not end the content: what is written afterwards joins it, and the commit
        // shows both parts as one.
        file.stage();
        file.write("content");
        EXPECT_EQ(before, readFileBytes(name)) << name;
        // With the syncing left to the caller, the order matters: the content goes to disk before
        // the commit and the folder after it. Otherwise a crash could leave the name on a file
        // whose content never arrived.
        file.syncStaged();
        file.commit(Durability::SyncedByCaller);
        file.syncFolder();
        EXPECT_EQ("new content", readFileBytes(name)) << name;
    }
    // The file with two names is written in place, so both give the new content.
    EXPECT_EQ("new content", readFileBytes("linked/TWO.DPL"));
    EXPECT_EQ((std::vector<std::string>{"NEW.DPL", "OLD.DPL", "TWO.DPL", "linked"}),
              folderListing("."));
}

TEST(ReplaceFile, OldFileKeepsItsPermissions) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // Longer than the new content, so old bytes left at the end would show.
    writeFileBytes("OLD.DPL", "older and longer");
    ::chmod("OLD.DPL", 0640);
    replaceFile("OLD.DPL", "new", NameForm::Typed);
    EXPECT_EQ("new", readFileBytes("OLD.DPL"));
    EXPECT_EQ(0640u, permissionsOf("OLD.DPL"));
}

TEST(ReplaceFile, SymbolicLinkStaysAndItsTargetIsReplaced) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ::mkdir("real", 0755);
    writeFileBytes("real/VIEW.DPL", "older");
    ASSERT_EQ(0, ::symlink("real/VIEW.DPL", "LINK.DPL"));
    replaceFile("LINK.DPL", "newer", NameForm::Typed);
    char target[64] = {};
    // readlink writes no zero byte at the end; the cleared array, with one byte held back,
    // supplies it.
    ASSERT_GT(::readlink("LINK.DPL", target, sizeof target - 1), 0);
    EXPECT_EQ(std::string("real/VIEW.DPL"), target);
    EXPECT_EQ("newer", readFileBytes("real/VIEW.DPL"));
    // The target's folder holds the target alone, so no temporary file stayed beside it.
    EXPECT_EQ((std::vector<std::string>{"VIEW.DPL"}), folderListing("real"));
}

TEST(ReplaceFile, NumberedErrors) {
    struct ErrorCase {
        const char* name;
        int number;
    };
    // A folder on the way that is missing, or is a plain file, gives 76; a name that is itself a
    // folder gives 75.
    const ErrorCase cases[] = {
        {"", 52},
        {"missing/VIEW.DPL", 76},
        {"dir", 75},
        {"file/VIEW.DPL", 76},
    };
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ::mkdir("dir", 0755);
    writeFileBytes("file", "a plain file");
    for (const auto& c : cases) {
        try {
            replaceFile(c.name, "bytes", NameForm::Typed);
            ADD_FAILURE() << c.name << " was written";
        } catch (const Error& error) {
            EXPECT_EQ(c.number, error.number()) << c.name;
        }
    }
    // A refused save makes nothing, neither the missing folder nor a temporary file.
    EXPECT_EQ((std::vector<std::string>{"dir", "file"}), folderListing("."));
    EXPECT_EQ("a plain file", readFileBytes("file"));
}

// What a name leads to, and whether the name itself is a link. The fields keep their zeros for
// whatever could not be looked up.
struct Status {
    bool exists = false;
    bool link = false;
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    unsigned mode = 0;
};

Status statusOf(const std::string& name) {
    Status status;
    struct stat found {};
    // lstat looks at the name itself, so a link is seen even when it leads nowhere.
    if (::lstat(name.c_str(), &found) != 0)
        return status;
    status.exists = true;
    status.link = S_ISLNK(found.st_mode);
    // stat follows the link. For a dangling one it fails, and the result says that the name exists
    // and is a link, with no inode, owner or mode.
    if (::stat(name.c_str(), &found) != 0)
        return status;
    status.inode = found.st_ino;
    status.links = found.st_nlink;
    status.owner = found.st_uid;
    status.group = found.st_gid;
    status.mode = found.st_mode & 07777;
    return status;
}

// What a name is before the replace, and what must hold after it beside the new content.
struct KeptCase {
    const char* what;
    const char* name;
    // Runs with the test's temporary folder as the current one, so its names are relative. As a
    // plain function pointer it takes only lambdas that capture nothing.
    void (*prepare)();
    // The file that gets the new content, through whatever the name is.
    const char* contentAt;
    void (*check)(const char* what);
};

const KeptCase kKeptCases[] = {
    {"a link to a file in another folder", "LINK.DPL",
     [] {
         ::mkdir("real", 0755);
         writeFileBytes("real/VIEW.DPL", "older");
         ASSERT_EQ(0, ::symlink("real/VIEW.DPL", "LINK.DPL"));
     },
     "real/VIEW.DPL",
     [](const char* what) {
         EXPECT_TRUE(statusOf("LINK.DPL").link) << what;
         EXPECT_EQ((std::vector<std::string>{"VIEW.DPL"}), folderListing("real")) << what;
     }},
    {"a dangling link: its target is made, the link stays", "DANGLING.DPL",
     [] {
         ::mkdir("real", 0755);
         // The target is not made here, so the save itself has to create it at the place the link
         // names.
         ASSERT_EQ(0, ::symlink("real/LATER.DPL", "DANGLING.DPL"));
     },
     "real/LATER.DPL",
     [](const char* what) { EXPECT_TRUE(statusOf("DANGLING.DPL").link) << what; }},
    {"a link to a link, relative to each link's folder", "FIRST.DPL",
     [] {
         ::mkdir("a", 0755);
         ::mkdir("a/b", 0755);
         writeFileBytes("a/b/END.DPL", "older");
         // Each target counts from the folder of its own link: b/END.DPL, read in a/MIDDLE.DPL,
         // means a/b/END.DPL. Taken from the current folder it would lead nowhere.
         ASSERT_EQ(0, ::symlink("b/END.DPL", "a/MIDDLE.DPL"));
         ASSERT_EQ(0, ::symlink("a/MIDDLE.DPL", "FIRST.DPL"));
     },
     "a/b/END.DPL",
     [](const char* what) {
         EXPECT_TRUE(statusOf("FIRST.DPL").link) << what;
         EXPECT_TRUE(statusOf("a/MIDDLE.DPL").link) << what;
     }},
    {"a file with a second hard link: both names see the new content", "SHARED.DPL",
     [] {
         // Written in place, the file must also be cut to the shorter new content.
         writeFileBytes("SHARED.DPL", "older and longer than the new");
         ASSERT_EQ(0, ::link("SHARED.DPL", "OTHER.DPL"));
     },
     "OTHER.DPL",
     [](const char* what) {
         // One inode with two links shows that the old file itself was rewritten. A rename would
         // leave OTHER.DPL on the old inode, with the old content and a count of 1.
         EXPECT_EQ(statusOf("OTHER.DPL").inode, statusOf("SHARED.DPL").inode) << what;
         EXPECT_EQ(2u, statusOf("SHARED.DPL").links) << what;
         EXPECT_EQ((std::vector<std::string>{"OTHER.DPL", "SHARED.DPL"}), folderListing("."))
             << what;
     }},
    {"a file of mode 0604", "MODE.DPL",
     [] {
         // Mode 0604 gives others more than the group, which the usual umasks do not produce for a
         // new file, so finding it afterwards shows that the old mode was kept.
         writeFileBytes("MODE.DPL", "older");
         ::chmod("MODE.DPL", 0604);
     },
     "MODE.DPL", [](const char* what) { EXPECT_EQ(0604u, statusOf("MODE.DPL").mode) << what; }},
};

TEST(ReplaceFile, KeepsWhatTheNameIs) {
    for (const auto& c : kKeptCases) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        c.prepare();
        // The names here are given in the system's own form, not in typed bytes.
        replaceFile(c.name, "newer", NameForm::System);
        EXPECT_EQ("newer", readFileBytes(c.contentAt)) << c.what;
        c.check(c.what);
    }
}

// Root saving another user's file: the file stays theirs, with its group and mode, and so
// is the backup of its old content.
TEST(ReplaceFile, AnotherUsersFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    writeFileBytes("THEIRS.DPL", "older");
    // chown takes bare numbers, so no account with this id is needed. A new file made by root
    // would belong to root unless it were handed over, and that is what the checks look for.
    ASSERT_EQ(0, ::chown("THEIRS.DPL", 65534, 65534));
    ::chmod("THEIRS.DPL", 0640);
    replaceFile("THEIRS.DPL", "newer", NameForm::Typed, Backup::Kept);
    EXPECT_EQ("newer", readFileBytes("THEIRS.DPL"));
    EXPECT_EQ("older", readFileBytes("THEIRS.DPL~"));
    // The backup is a file of its own, so owner, group and mode have to be right on both.
    for (const char* name : {"THEIRS.DPL", "THEIRS.DPL~"}) {
        Status status = statusOf(name);
        EXPECT_EQ(65534u, status.owner) << name;
        EXPECT_EQ(65534u, status.group) << name;
        EXPECT_EQ(0640u, status.mode) << name;
    }
}

// As an ordinary user: where a new file cannot take the old one's place (a folder that takes
// no new file, a file of another user writable through its mode), the file is written in
// place and stays what it was.
TEST(ReplaceFile, FileThatCannotBeRenamedOverIsWrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the case needs files of two users; run as root to act as both";
    struct InPlaceCase {
        const char* what;
        const char* name;
        void (*prepare)();
    };
    const InPlaceCase cases[] = {
        {"a writable file in a folder the user may not write", "locked/VIEW.DPL",
         [] {
             ::mkdir("locked", 0755);
             // The folder belongs to root with mode 0755, so an ordinary user can make or rename
             // nothing in it; only the file itself can be written.
             writeFileBytes("locked/VIEW.DPL", "older and longer than the new");
             ASSERT_EQ(0, ::chown("locked/VIEW.DPL", 65534, 65534));
         }},
        {"root's file that everyone may write, in a folder open to all", "open/ROOTS.DPL",
         [] {
             ::mkdir("open", 0777);
             ::chmod("open", 0777);
             // chmod sets the modes in full because the umask cuts those given on creation. A new
             // file could be made in this folder, but it would belong to the user, who cannot give
             // it to root, so the old file has to be written.
             writeFileBytes("open/ROOTS.DPL", "older");
             ::chmod("open/ROOTS.DPL", 0666);
         }},
    };
    for (const auto& c : cases) {
        // The temporary folder is opened to all, or the ordinary user might be stopped on the way
        // and never reach the file under test.
        TempDir folder;
        ::chmod(folder.path().c_str(), 0755);
        WorkingDirectory inFolder{folder.path()};
        c.prepare();
        // Taken before the save, since the owner, mode and inode after it are compared with these.
        const Status before = statusOf(c.name);
        {
            OrdinaryUser user;
            ASSERT_TRUE(user.ready()) << c.what;
            replaceFile(c.name, "newer", NameForm::Typed);
        }
        EXPECT_EQ("newer", readFileBytes(c.name)) << c.what;
        const Status after = statusOf(c.name);
        // The same inode means that the file was written in place and not replaced by a new one.
        EXPECT_EQ(before.inode, after.inode) << c.what;
        EXPECT_EQ(before.owner, after.owner) << c.what;
        EXPECT_EQ(before.mode, after.mode) << c.what;
        // The part before the slash, so locked/VIEW.DPL gives locked. That folder held one file
        // and must still hold one.
        const std::string folderName = std::string(c.name).substr(0, std::string(c.name).find('/'));
        EXPECT_EQ(1u, folderListing(folderName).size()) << c.what << ": a temporary file stayed";
    }
}

// A file written in place on a full disk is refused before its first byte changes.
TEST(ReplaceFile, InPlaceWriteOnAFullDiskLeavesTheOldContent) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root";
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    SmallFileSystem disk("small");
    // Even root may be refused a mount, as in a container, so this is a second reason to skip.
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(disk.failure());
    writeFileBytes("small/SHARED.DPL", "older");
    // The second name forces the write in place, where no separate copy protects the old content.
    ASSERT_EQ(0, ::link("small/SHARED.DPL", "small/OTHER.DPL"));
    disk.fill("small/filler");
    try {
        // The new content is far larger than the five bytes there now, so it needs room that the
        // full disk does not have.
        replaceFile("small/SHARED.DPL", std::string(16384, 'n'), NameForm::Typed);
        ADD_FAILURE() << "written on a full disk";
    } catch (const Error& error) {
        EXPECT_EQ(61, error.number());
    }
    // Both names lead to the same file, and neither may show a single new byte.
    EXPECT_EQ("older", readFileBytes("small/SHARED.DPL"));
    EXPECT_EQ("older", readFileBytes("small/OTHER.DPL"));
}

// Content written through as it comes, long enough to go out in several writes: the same
// bytes as a whole write, for a new file, a replaced one and one written in place.
TEST(ReplaceFile, ContentWrittenThroughIsTheWholeContent) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    std::string content;
    // Numbered lines make every stretch of the content different, so a piece lost, doubled or out
    // of order would show. The loop stops just past 1,300,000 bytes.
    for (int index = 0; content.size() < 1'300'000; ++index)
        content += "line " + std::to_string(index) + "\n";
    writeFileBytes("OLD.PDF", "older");
    writeFileBytes("SHARED.PDF", "older");
    // This link makes SHARED.PDF the case that is written in place.
    ASSERT_EQ(0, ::link("SHARED.PDF", "OTHER.PDF"));
    for (const char* name : {"NEW.PDF", "OLD.PDF", "SHARED.PDF"}) {
        ReplacingFile file(name, NameForm::System);
        // The step of 70,001 bytes gives 19 pieces, the last one shorter, and does not line up
        // with buffers sized in powers of two.
        for (std::size_t at = 0; at < content.size(); at += 70'001)
            file.writeThrough(std::string_view(content).substr(at, 70'001));
        file.commit();
        // Compared whole, not printed: a megabyte in a failure message says nothing.
        EXPECT_TRUE(content == readFileBytes(name)) << name;
    }
    EXPECT_TRUE(content == readFileBytes("OTHER.PDF"));
    EXPECT_EQ((std::vector<std::string>{"NEW.PDF", "OLD.PDF", "OTHER.PDF", "SHARED.PDF"}),
              folderListing("."));
}

// A disk that fills while the content is written through leaves the old file as it was and
// no temporary file.
TEST(ReplaceFile, WriteThroughOnAFullDiskLeavesTheOldFileAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root";
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    SmallFileSystem disk("small");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(disk.failure());
    writeFileBytes("small/BOOK.PDF", "older");
    try {
        // Declared inside the try, so it is destroyed before the checks below, which expect its
        // temporary file to be gone.
        ReplacingFile file("small/BOOK.PDF", NameForm::System);
        // The disk is not filled beforehand: these 64 pieces, 1,048,576 bytes in all, are to fill
        // it. The error may come from any of them or from the commit, so both are inside the try.
        for (int chunk = 0; chunk < 64; ++chunk)
            file.writeThrough(std::string(16384, 'n'));
        file.commit();
        ADD_FAILURE() << "written on a full disk";
    } catch (const Error& error) {
        EXPECT_EQ(61, error.number());
    }
    EXPECT_EQ("older", readFileBytes("small/BOOK.PDF"));
    EXPECT_EQ((std::vector<std::string>{"BOOK.PDF"}), folderListing("small"));
}

TEST(ReplaceFile, PipesAndDevicesAreRefusedAtOnce) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // Opening a pipe for writing normally waits for a reader. None comes here, so a save that
    // tried it would hang instead of failing.
    ASSERT_EQ(0, ::mkfifo("PIPE.DPL", 0644));
    // The name is a link, so the refusal has to look at what the link leads to, a device, and not
    // at the link.
    ASSERT_EQ(0, ::symlink("/dev/null", "NULL.DPL"));
    for (const char* name : {"PIPE.DPL", "NULL.DPL"}) {
        try {
            replaceFile(name, "bytes", NameForm::Typed);
            ADD_FAILURE() << name << " was written";
        } catch (const Error& error) {
            EXPECT_EQ(75, error.number()) << name;
        }
    }
    struct stat status {};
    // Both names must still be what they were: a rename would have put a plain file in the place
    // of the pipe.
    ASSERT_EQ(0, ::lstat("PIPE.DPL", &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(statusOf("NULL.DPL").link);
}

// The old content as NAME~: one generation, made only when the content changes, readable
// by those who could read the old file.
struct BackupCase {
    const char* what;
    // Null when there is no VIEW.DPL before the save.
    const char* oldContent;
    // Null when there is no backup before the save.
    const char* oldBackup;
    const char* newContent;
    // Empty: no backup is left.
    const char* backupAfter;
};

// An unchanged save leaves an older backup alone, since copying the same view over it would lose
// the only earlier one. A changed save drops the older backup: with the first view kept and the
// second replaced by the third, the second is what remains.
constexpr BackupCase kBackups[] = {
    {"a changed view", "the older view", nullptr, "the newer view", "the older view"},
    {"the same view again", "the same view", nullptr, "the same view", ""},
    {"a backup already there", "the second view", "the first view", "the third view",
     "the second view"},
    {"the same view with a backup there", "the view", "the earlier view", "the view",
     "the earlier view"},
    {"a new file", nullptr, nullptr, "the first view", ""},
};

TEST(ReplaceFile, KeptBackupHoldsTheReplacedContent) {
    for (const auto& c : kBackups) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        if (c.oldContent) {
            writeFileBytes("VIEW.DPL", c.oldContent);
            ::chmod("VIEW.DPL", 0600);
        }
        if (c.oldBackup)
            writeFileBytes("VIEW.DPL~", c.oldBackup);
        replaceFile("VIEW.DPL", c.newContent, NameForm::Typed, Backup::Kept);
        EXPECT_EQ(c.newContent, readFileBytes("VIEW.DPL")) << c.what;
        // Tests the first character, as comparing the pointers of two literals would say nothing
        // about their text.
        if (*c.backupAfter == '\0') {
            EXPECT_EQ((std::vector<std::string>{"VIEW.DPL"}), folderListing(".")) << c.what;
        } else {
            EXPECT_EQ(c.backupAfter, readFileBytes("VIEW.DPL~")) << c.what;
            EXPECT_EQ((std::vector<std::string>{"VIEW.DPL", "VIEW.DPL~"}), folderListing("."))
                << c.what;
        }
        // The mode is checked where the save made a backup and none was there before: it must be
        // the 0600 of the old file, not the default for new files.
        if (c.oldContent && !c.oldBackup && *c.backupAfter != '\0') {
            EXPECT_EQ(0600u, permissionsOf("VIEW.DPL~")) << c.what;
        }
    }
}

// A symbolic link in a sticky folder that everyone may write is followed, link by link of a
// chain, only when it is the user's or the folder owner's, as the system follows links;
// refused, the file it points at stays as it was, and nothing is made where it points.
TEST(ReplaceFile, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    ScratchUsers users;
    if (!users.ready())
        GTEST_SKIP() << users.reason();
    struct LinkCase {
        const char* what;
        // Lays out the links for one case in a new shared folder. It runs before the test takes on
        // the user's identity, so it can give links to either user.
        void (*prepare)(SharedFolder&);
        const char* name;
        // The link refused, or nullptr when the links are followed to home/notes.txt.
        const char* refused;
    };
    const LinkCase cases[] = {
        {"another user's link to the user's file",
         [](SharedFolder& at) {
             at.link(at.path("home/notes.txt"), "shared/view.dpl", at.users().other());
         },
         "shared/view.dpl", "shared/view.dpl"},
        {"the user's link to another user's link",
         [](SharedFolder& at) {
             // The first link is the user's own and may be followed; the second is not, and the
             // refusal must name the second although the first was typed.
             at.link(at.path("home/notes.txt"), "shared/second.dpl", at.users().other());
             at.link("second.dpl", "shared/first.dpl", at.users().user());
         },
         "shared/first.dpl", "shared/second.dpl"},
        {"another user's dangling link",
         [](SharedFolder& at) {
             // The target does not exist, so following the link would create a file in the user's
             // home; the listing of home would show it.
             at.link(at.path("home/later.txt"), "shared/view.dpl", at.users().other());
         },
         "shared/view.dpl", "shared/view.dpl"},
        {"the user's own link",
         [](SharedFolder& at) {
             at.link(at.path("home/notes.txt"), "shared/view.dpl", at.users().user());
         },
         "shared/view.dpl", nullptr},
        {"the link of the folder's owner",
         [](SharedFolder& at) {
             ::chown(at.path("shared").c_str(), at.users().other().uid, at.users().other().gid);
             // The link has the same owner as in the first case. What allows it here is that the
             // folder now belongs to that user too.
             at.link(at.path("home/notes.txt"), "shared/view.dpl", at.users().other());
         },
         "shared/view.dpl", nullptr},
        {"another user's link in a folder open to all that is not sticky",
         [](SharedFolder& at) {
             ::chmod(at.path("shared").c_str(), 0777);
             at.link(at.path("home/notes.txt"), "shared/view.dpl", at.users().other());
         },
         "shared/view.dpl", nullptr},
        {"another user's link to the user's folder, as a folder of the path",
         [](SharedFolder& at) { at.link(at.path("home"), "shared/views", at.users().other()); },
         "shared/views/notes.txt", "shared/views"},
        {"another user's link to the folder, reached through the user's own link",
         [](SharedFolder& at) {
             at.link(at.path("home"), "shared/theirs", at.users().other());
             // The chain runs through a folder of the path instead of the last name: mine may be
             // followed, theirs may not, and the refusal names theirs.
             at.link("theirs/", "shared/mine", at.users().user());
         },
         "shared/mine/notes.txt", "shared/theirs"},
        {"another user's relative link up and into the user's folder",
         [](SharedFolder& at) { at.link("../home", "shared/up", at.users().other()); },
         "shared/up/notes.txt", "shared/up"},
        {"the user's own link to the folder",
         [](SharedFolder& at) { at.link(at.path("home"), "shared/views", at.users().user()); },
         "shared/views/notes.txt", nullptr},
        {"another user's link to the folder in a folder open to all that is not sticky",
         [](SharedFolder& at) {
             ::chmod(at.path("shared").c_str(), 0777);
             at.link(at.path("home"), "shared/views", at.users().other());
         },
         "shared/views/notes.txt", nullptr},
    };
    for (const auto& c : cases) {
        SharedFolder at(users);
        c.prepare(at);
        // An ASSERT that fails inside the preparation leaves only that function, so the test has
        // to stop here itself or it would judge a folder half set up.
        if (testing::Test::HasFatalFailure())
            return;
        // Kept outside the block, so the refusal can be checked once the user's identity has been
        // given up.
        std::optional<ForeignLink> refusal;
        {
            ActingAs user(users.user());
            ASSERT_TRUE(user.ready()) << c.what;
            try {
                // Only a refused link is caught. Any other error leaves the test as an exception
                // and fails it.
                replaceFile(at.path(c.name), "newer", NameForm::System);
            } catch (const ForeignLink& link) {
                refusal = link;
            }
        }
        if (c.refused == nullptr) {
            EXPECT_FALSE(refusal.has_value()) << c.what;
            // Cases without a refusal lead to this one file, so the new content here shows that
            // the links were followed to their end.
            EXPECT_EQ("newer", readFileBytes(at.path("home/notes.txt"))) << c.what;
            continue;
        }
        ASSERT_TRUE(refusal.has_value()) << c.what;
        EXPECT_EQ(75, refusal->number()) << c.what;
        EXPECT_EQ(at.path(c.refused), refusal->link()) << c.what;
        EXPECT_EQ("the user's notes", readFileBytes(at.path("home/notes.txt"))) << c.what;
        EXPECT_EQ((std::vector<std::string>{"notes.txt"}), folderListing(at.path("home")))
            << c.what;
        // The refused link itself stays, neither replaced by a file nor removed.
        EXPECT_TRUE(statusOf(at.path(c.refused)).link) << c.what;
    }
}

// An old NAME~ that is another user's (neither the user's nor the file's owner's) is left as
// it is, its content and its inode, and the commit says so; the user's own NAME~ is replaced
// by a new file, so that another name of the old one never sees the newer content.
TEST(ReplaceFile, BackupIsANewFileAndAnotherUsersIsLeftAlone) {
    ScratchUsers users;
    if (!users.ready())
        GTEST_SKIP() << users.reason();
    // Tried in the shared folder and in the user's home, so the outcome cannot hang on the rules
    // for a shared folder.
    for (const char* folderName : {"shared", "home"}) {
        SharedFolder at(users);
        const std::string view = at.path(std::string(folderName) + "/VIEW.DPL");
        writeFileBytes(view, "the older view");
        ::chmod(view.c_str(), 0600);
        ::chown(view.c_str(), users.user().uid, users.user().gid);
        // The other user's backup is open to all for writing, so if it stays untouched, that is
        // because of its owner and not because the write failed.
        writeFileBytes(view + "~", "");
        ::chmod((view + "~").c_str(), 0666);
        ::chown((view + "~").c_str(), users.other().uid, users.other().gid);
        const Status before = statusOf(view + "~");
        // Starts at a value the check below does not accept, so a save that never returned an
        // outcome could not pass.
        BackupOutcome outcome = BackupOutcome::AsAsked;
        {
            ActingAs user(users.user());
            ASSERT_TRUE(user.ready()) << folderName;
            outcome = replaceFile(view, "the newer view", NameForm::System, Backup::Kept);
        }
        EXPECT_EQ(BackupOutcome::AnotherUsersLeft, outcome) << folderName;
        // The save itself goes through: only the backup is left out, and the outcome is how the
        // caller learns of it.
        EXPECT_EQ("the newer view", readFileBytes(view)) << folderName;
        EXPECT_EQ("", readFileBytes(view + "~")) << folderName;
        const Status after = statusOf(view + "~");
        EXPECT_EQ(before.inode, after.inode) << folderName;
        EXPECT_EQ(users.other().uid, after.owner) << folderName;
        // Temporary files begin with this prefix; none may remain, even though the backup was not
        // made.
        for (const std::string& name : folderListing(at.path(folderName)))
            EXPECT_FALSE(name.starts_with(".duplora-")) << folderName << ": " << name << " stayed";
    }

    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    writeFileBytes("VIEW.DPL", "the second view");
    ::chmod("VIEW.DPL", 0600);
    writeFileBytes("VIEW.DPL~", "the first view");
    ::chmod("VIEW.DPL~", 0644);
    // A second name for the old backup. Were the backup written in place, ELSEWHERE would change
    // to the second view along with it.
    ASSERT_EQ(0, ::link("VIEW.DPL~", "ELSEWHERE"));
    EXPECT_EQ(BackupOutcome::AsAsked,
              replaceFile("VIEW.DPL", "the third view", NameForm::Typed, Backup::Kept));
    EXPECT_EQ("the second view", readFileBytes("VIEW.DPL~"));
    EXPECT_EQ("the first view", readFileBytes("ELSEWHERE"));
    // The mode comes from VIEW.DPL, whose content the backup now holds, and not from the old
    // backup's 0644. Otherwise content closed to others would become readable through its copy.
    EXPECT_EQ(0600u, permissionsOf("VIEW.DPL~"));
    EXPECT_EQ((std::vector<std::string>{"ELSEWHERE", "VIEW.DPL", "VIEW.DPL~"}), folderListing("."));
}

// Between the check of a name and the write, a link put in the file's place is not read
// through (its target's content would go into NAME~), and a folder moved away and replaced
// by a link still gets the file, not the link's target.
TEST(ReplaceFile, LinkSwappedInAfterTheCheckIsNotFollowed) {
    {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        writeFileBytes("secret.txt", "not for the backup");
        writeFileBytes("VIEW.DPL", "the older view");
        {
            // The name is checked here, while it is still a plain file. The swap below comes
            // between this check and the commit.
            ReplacingFile file("VIEW.DPL", NameForm::Typed, Backup::Kept);
            file.write("the newer view");
            ASSERT_EQ(0, ::unlink("VIEW.DPL"));
            ASSERT_EQ(0, ::symlink("secret.txt", "VIEW.DPL"));
            // The name no longer leads to the file that was checked, so the commit must throw and
            // not read through the link to make the backup.
            EXPECT_THROW(file.commit(), Error);
        }
        EXPECT_EQ("not for the backup", readFileBytes("secret.txt"));
        // There is no VIEW.DPL~, so nothing of the link's target was copied, and no temporary file
        // stayed.
        EXPECT_EQ((std::vector<std::string>{"VIEW.DPL", "secret.txt"}), folderListing("."));
    }
    {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        ::mkdir("views", 0755);
        ::mkdir("elsewhere", 0755);
        // From here on the file is bound to the folder itself and not to the path views, which is
        // what the swap below puts to the test.
        ReplacingFile file("views/VIEW.DPL", NameForm::Typed);
        file.write("the view");
        ASSERT_EQ(0, ::rename("views", "moved"));
        ASSERT_EQ(0, ::symlink("elsewhere", "views"));
        file.commit();
        // The folder was renamed, not remade, so the file arrives in it under its new name, and
        // the folder that the link named views points at stays empty.
        EXPECT_EQ("the view", readFileBytes("moved/VIEW.DPL"));
        EXPECT_EQ((std::vector<std::string>{}), folderListing("elsewhere"));
    }
}

}  // namespace
}  // namespace duplora
