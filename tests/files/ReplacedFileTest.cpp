/*
 * Checks the two-argument replaceFile by its effects on disk: the content, the permissions, the
 * link a name goes through and the error number when it cannot write. Each test works in its own
 * temporary folder. Where leftovers matter it compares the whole listing, so a temporary file that
 * stayed would fail it.
 */
#include "files/ReplacedFile.h"

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Error.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Follows a symbolic link to its target. The mask drops the file type and keeps the permission
// bits with setuid, setgid and sticky. A name that cannot be read fails the test and gives 0.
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
        // The length is given because the content holds a zero byte; without it the string would
        // end after "a".
        replaceFile(name, std::string("a\0b\r\n", 5));
        EXPECT_EQ(std::string("a\0b\r\n", 5), readFileBytes(name)) << name;
    }
    EXPECT_EQ((std::vector<std::string>{"NEW.DPL", "sub"}), folderListing("."));
    EXPECT_EQ((std::vector<std::string>{"NEW.DPL"}), folderListing("sub"));
}

TEST(ReplaceFile, OldFileKeepsItsPermissions) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // Longer than the new content, so that a tail of the old text would show.
    writeFileBytes("OLD.DPL", "older and longer");
    ::chmod("OLD.DPL", 0640);
    replaceFile("OLD.DPL", "new");
    EXPECT_EQ("new", readFileBytes("OLD.DPL"));
    EXPECT_EQ(0640u, permissionsOf("OLD.DPL"));
}

TEST(ReplaceFile, SymbolicLinkStaysAndItsTargetIsReplaced) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ::mkdir("real", 0755);
    writeFileBytes("real/VIEW.DPL", "older");
    ASSERT_EQ(0, ::symlink("real/VIEW.DPL", "LINK.DPL"));
    replaceFile("LINK.DPL", "newer");
    // The call readlink adds no closing zero. The zeroed array and the size less one leave room
    // for it.
    char target[64] = {};
    ASSERT_GT(::readlink("LINK.DPL", target, sizeof target - 1), 0);
    EXPECT_EQ(std::string("real/VIEW.DPL"), target);
    EXPECT_EQ("newer", readFileBytes("real/VIEW.DPL"));
    EXPECT_EQ((std::vector<std::string>{"VIEW.DPL"}), folderListing("real"));
}

TEST(ReplaceFile, NumberedErrors) {
    struct ErrorCase {
        const char* name;
        int number;
    };
    // A folder in the file's place is 75, while a missing folder and a plain file used as a folder
    // both give 76.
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
            replaceFile(c.name, "bytes");
            ADD_FAILURE() << c.name << " was written";
        } catch (const Error& error) {
            EXPECT_EQ(c.number, error.number()) << c.name;
        }
    }
    // The refused names leave neither a half-written nor a temporary file behind.
    EXPECT_EQ((std::vector<std::string>{"dir", "file"}), folderListing("."));
    EXPECT_EQ("a plain file", readFileBytes("file"));
}

}  // namespace
}  // namespace duplora
