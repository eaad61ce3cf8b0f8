#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// A fresh folder holding a copy of a sequence file written by seqret, with Unix line ends.
class SequenceFolder : public TempDir {
public:
    SequenceFolder() {
        fs::copy_file(fs::path(DUPLORA_SOURCE_DIR) / "tests/files/fixtures/medium.gcg",
                      path() / "medium.gcg");
    }
};

TEST(SequenceImportE2e, FileTypedAgainAfterAMissingNameIsImportedAndLeadsToTheMenu) {
    SequenceFolder folder;
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    PtyProgram program(options);
    ASSERT_TRUE(program.waitForRow(14, "Choose:   (1  or  2)"));
    program.type("1");
    ASSERT_TRUE(program.waitForRow(15, "DUPLORA of what GCG sequence file?"));
    program.type("medium.seq\r");
    ASSERT_TRUE(program.waitForRow(20, "check the spelling, and reenter the file to use:"));
    EXPECT_EQ("File MEDIUM.SEQ not found.", program.rowText(17));

    // The import goes on below the dialogue; the screen has scrolled by five rows when the
    // start is asked for.
    program.type("medium.gcg\r");
    ASSERT_TRUE(program.waitForRow(24, "                Begin (* 1 *)   :"));
    EXPECT_EQ("MEDIUMSEQ  Length: 4321  Type: N  Check: 5047 ..", program.rowText(17));
    EXPECT_EQ("           Processing sequence.  Please wait...", program.rowText(19));

    program.type("4201\r");
    ASSERT_TRUE(program.waitFor("'Y' to continue, any other letter to reenter start point."));
    EXPECT_TRUE(program.waitFor(
        "CACGAGACAGTGGAGTGGGCGAGCTATGCATGCTCTTCTAAGCAATCGAAGAAAACAGTCCGGCATCAGTTGC"));
    program.type("Y");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    EXPECT_EQ("                               Options Menu", program.rowText(5));
    EXPECT_EQ("  5) Quit the program (remember to save current information first).",
              program.rowText(13));

    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

}  // namespace
}  // namespace duplora
