#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// A gzipped GenBank file of two entries, typed with the name of the second and a stretch
// of it, reaches the window dialogue with that entry's bases and goes on to the menu.
TEST(SequenceFormatsE2e, GzippedGenBankEntryTypedByName) {
    TempDir folder;
    std::string fixture = std::string(DUPLORA_SOURCE_DIR) + "/tests/files/fixtures/rodent.gb";
    std::string command = "gzip -c '" + fixture + "' > '" + folder.file("rodent.gb.gz") + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    PtyProgram program(options);
    ASSERT_TRUE(program.waitForRow(14, "Choose:   (1  or  2)"));
    program.type("1");
    ASSERT_TRUE(program.waitForRow(15, "DUPLORA of what GCG sequence file?"));
    program.type("rodent.gb.gz:Z46957:1,01-1,493\r");
    // The stretch's first base is the default start, as a reference position.
    ASSERT_TRUE(program.waitFor("                Begin (* 101 *)   :"));
    EXPECT_TRUE(program.waitFor(
        "LOCUS       Z46957                  1493 bp    mRNA    linear   ROD 18-APR-2005"));
    program.type("\r");
    ASSERT_TRUE(program.waitFor("'Y' to continue, any other letter to reenter start point."));
    // Bases 101 to 180 of the entry, as seqret gives them.
    EXPECT_TRUE(program.waitFor(
        "CCCCAATTTTTATGTGCCCTTCTCCAACATCACGGGCGTGGTGCGCAGCCCCTTTGAGCAGCCGCAGTACTACCTGGCGG"));
    program.type("Y");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

}  // namespace
}  // namespace duplora
