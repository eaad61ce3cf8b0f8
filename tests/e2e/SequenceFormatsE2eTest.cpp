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

// Two windows of one FASTA, each saved with Enter, go to two files named after the record
// and the first base: the second save does not take the place of the first.
TEST(SequenceFormatsE2e, WindowsOfOneFastaSaveUnderNamesOfTheirOwn) {
    TempDir folder;
    std::string bases;
    for (int index = 0; index < 50; ++index)
        bases += "ACGT";
    folder.write("genome.fa", ">chrA first\n" + bases + "\n>chrB\nTTTT\n");
    const struct {
        const char* start;
        const char* name;
        const char* firstBases;
    } windows[] = {{"\r", "GENOME_chrA_1.DPL", "\"ACGTACGT"},
                   {"102\r", "GENOME_chrA_102.DPL", "\"CGTACGTA"}};
    for (const auto& window : windows) {
        ProgramOptions options;
        options.workingDirectory = folder.path().string();
        options.arguments = {DUPLORA_PROGRAM, "genome.fa:chrA"};
        PtyProgram program(options);
        ASSERT_TRUE(program.waitFor("Begin (* 1 *)")) << program.screenDump();
        program.type(window.start);
        ASSERT_TRUE(program.waitFor("'Y' to continue, any other letter to reenter start point."));
        program.type("Y");
        ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
        program.type("4\r");
        ASSERT_TRUE(program.waitFor("File name: (* " + std::string(window.name) + " *)?"))
            << program.screenDump();
        program.type("\r");
        ASSERT_TRUE(program.waitFor(" The file, " + std::string(window.name) + ", has been saved."))
            << program.screenDump();
        program.type("x");
        ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
        program.type("5\r");
        ASSERT_TRUE(program.waitForExit().has_value());
    }
    for (const auto& window : windows)
        EXPECT_EQ(0u, folder.read(window.name).find(window.firstBases)) << window.name;
}

}  // namespace
}  // namespace duplora
