/*
 * Checks that writeToolOutput sends the bytes to the stream for the name "-", replaces a named
 * file while its old bytes stay under that name plus "~", and throws ToolFailure when it cannot
 * write.
 */
#include "tools/ToolOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace duplora {
namespace {

TEST(WriteToolOutput, DashGoesToStandardOutputAndANameIsReplacedWithItsBackup) {
    TempDir folder;
    std::ostringstream out;
    EXPECT_EQ(BackupOutcome::AsAsked, writeToolOutput("-", "view bytes", out));
    EXPECT_EQ("view bytes", out.str());

    const std::string name = folder.write("a.dpl", "old");
    writeToolOutput(name, "new", out, Backup::Kept);
    EXPECT_EQ("new", folder.read("a.dpl"));
    EXPECT_EQ("old", folder.read("a.dpl~"));
    // The stream still holds only the first call's bytes, so writing to a named file printed
    // nothing.
    EXPECT_EQ("view bytes", out.str());
}

// What stands in the output's place is said, for both tools alike.
TEST(WriteToolOutput, AFailureNamesTheOutputAndWhatIsInItsPlace) {
    TempDir folder;
    std::filesystem::create_directory(folder.file("views"));
    std::ostringstream out;
    struct FailureCase {
        std::string name;
        std::string reasonEnd;
    };
    // An empty reasonEnd matches every reason, so for missing/a.dpl only the check for a non-empty
    // reason bears on it.
    const FailureCase cases[] = {
        {folder.file("views"), ": it is a directory"},
        {folder.file("missing/a.dpl"), ""},
    };
    for (const FailureCase& c : cases) {
        try {
            writeToolOutput(c.name, "bytes", out);
            // Without this, a write that wrongly succeeds would pass unnoticed.
            ADD_FAILURE() << "written: " << c.name;
        } catch (const ToolFailure& failure) {
            EXPECT_NE(std::string::npos, failure.where.find("cannot write '")) << c.name;
            EXPECT_TRUE(failure.reason.ends_with(c.reasonEnd)) << failure.reason;
            EXPECT_FALSE(failure.reason.empty());
        }
    }
}

}  // namespace
}  // namespace duplora
