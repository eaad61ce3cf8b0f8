// Views of named sequences: FASTA records and PATH:RECORD:BEGIN-END regions, whose reference
// positions and record names the marks are matched with.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportProcess.h"
#include "builder/BuildRun.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// chr1 of 200 bases, then chr2 of 1,000,200 bases in lines of 60: GATTACA over and over, so
// that chr2's base n is the letter n of that pattern.
std::string genomeFasta() {
    std::string text = ">chr1 the first\n";
    for (int line = 0; line < 4; ++line)
        text += std::string(50, 'C') + "\n";
    text += ">chr2 the second\n";
    std::string bases;
    const std::string pattern = "GATTACA";
    // The sequence must reach past base 1,000,180, the last one the windows below show, so that
    // positions of seven digits are tested on real bases.
    for (long index = 0; index < 1000200; ++index) {
        bases += pattern[static_cast<std::size_t>(index % 7)];
        if (bases.size() == 60) {
            text += bases + "\n";
            bases.clear();
        }
    }
    // 1,000,200 bases fill 16,670 lines of 60 exactly, so nothing is left over here; a length that
    // is no multiple of 60 would leave a shorter last line.
    if (!bases.empty())
        text += bases + "\n";
    return text;
}

class BuildRegion : public testing::Test {
protected:
    // googletest makes a new fixture for each test, so each one gets its own folder and its own
    // genome.fa.
    void SetUp() override { genome_ = folder_.write("genome.fa", genomeFasta()); }
    TempDir folder_;
    std::string genome_;
};

TEST_F(BuildRegion, MarksMeetTheRegionsReferencePositionsOnItsRecordOnly) {
    // BED starts count from 0 and ends are exclusive: 1000100-1000101 is base 1,000,101. The chr1
    // line has those same numbers, so matching by position alone would let it through.
    folder_.write("marks.bed",
                  "chr1\t1000100\t1000101\tmajor:C\t0\t+\n"    // another sequence
                  "chr2\t1000099\t1000100\tmajor:C\t0\t+\n"    // just before the window
                  "chr2\t1000100\t1000101\tmajor:C\t0\t+\n"    // first base
                  "chr2\t1000179\t1000181\tminor:s\t0\t-\n");  // last base and one after
    // The runs name their files relative to this folder, which keeps the temporary path out of the
    // messages compared.
    WorkingDirectory inside(folder_.path());
    // --start counts within the region: its base 101 is 1,000,001 + 100 = 1,000,101, and the 80
    // columns end at 1,000,180. The region's end lies past chr2's last base, 1,000,200, and the
    // run must still succeed.
    BuildRun run = runBuild({"genome.fa:chr2:1,000,001-1,000,300", "--start", "101", "--marks",
                             "marks.bed", "-o", "-"});
    ASSERT_EQ(0, run.status) << run.err;
    // The last BED line covers 1,000,180 and 1,000,181: the first is column 80, the second is
    // counted as outside, together with the base before the window.
    EXPECT_TRUE(rowsAre(run.out, {{3, 1, 'C'}, {8, 80, 's'}}));
    std::vector<std::string> records = viewRecords(run.out);
    ASSERT_EQ(10u, records.size());
    // Position 1,000,101 of chr2 is letter 1,000,100 % 7 = 3 of GATTACA, counted from 0.
    EXPECT_EQ("TACAGAT", records[0].substr(0, 7));
    EXPECT_EQ("chr2:1,000,101-1,000,180", records[1]);
    EXPECT_NE(std::string::npos,
              run.err.find("4 lines read, 2 marks placed, 2 outside the window, 0 below the "
                           "thresholds, 0 in conflict, 1 line on other sequences\n"))
        << run.err;
}

TEST_F(BuildRegion, BedMethylCallsSitOnTheirStrandColumnAndGroove) {
    // The counts after the percentage are the same in each call, so a difference between two calls
    // on one strand comes from the percentage.
    auto call = [](const char* sequence, long start, const char* strand, const char* percent) {
        const std::string from = std::to_string(start);
        const std::string to = std::to_string(start + 1);
        return std::string(sequence) + "\t" + from + "\t" + to + "\tm\t12\t" + strand + "\t" +
               from + "\t" + to + "\t255,0,0\t12\t" + percent + "\t6\t6\t0\t0\t0\t0\t0\n";
    };
    // Calls on the bases they modify: chr2 has a C at 1,000,103 and 1,000,180 and a G at
    // 1,000,140.
    folder_.write("calls.bed",
                  call("chr1", 1000100, "+", "90.00") + call("chr2", 1000102, "+", "90.00") +
                      call("chr2", 1000139, "-", "50.00") + call("chr2", 1000179, "+", "30.00"));
    WorkingDirectory inside(folder_.path());
    BuildRun run = runBuild({"genome.fa:chr2:1,000,001-1,000,300", "--start", "101", "--marks",
                             "calls.bed", "-o", "-"});
    ASSERT_EQ(0, run.status) << run.err;
    // On the forward strand 90% gives C and 30% gives c, both in row 3; the reverse call at 50%
    // gives C in row 7. Columns are the position less 1,000,100.
    EXPECT_TRUE(rowsAre(run.out, {{3, 3, 'C'}, {7, 40, 'C'}, {3, 80, 'c'}}));
}

TEST_F(BuildRegion, ABedOfAnotherSequenceOnlyStopsTheRun) {
    folder_.write("marks.bed", "chr1\t10\t20\tmajor:C\nchr1\t30\t40\tmajor:C\n");
    WorkingDirectory inside(folder_.path());
    // The output is a named file instead of -, so that the test can check that the failed run left
    // none behind.
    BuildRun run = runBuild({"genome.fa:chr2:101-180", "--marks", "marks.bed", "-o", "view.dpl"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("duplora-build: 'marks.bed': none of its lines is on 'chr2' (line 1 is on 'chr1')\n",
              run.err);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "view.dpl"));
}

TEST_F(BuildRegion, AnIndexOfSeveralSequencesGivesTheRecordsLines) {
    std::optional<std::string> bgzip = findTool("bgzip");
    std::optional<std::string> tabix = findTool("tabix");
    ASSERT_TRUE(bgzip && tabix) << "bgzip and tabix are needed (Debian package tabix)";
    std::string bed;
    // tabix needs lines grouped by sequence and sorted by start, which the two loops give. The
    // sequences carry different marks, so a chr1 line let into just one run would change its
    // bytes.
    for (long start = 0; start < 400; start += 3)
        bed += "chr1\t" + std::to_string(start) + "\t" + std::to_string(start + 2) +
               "\tmajor:C\t0\t+\n";
    for (long start = 0; start < 400; start += 5)
        bed += "chr2\t" + std::to_string(start) + "\t" + std::to_string(start + 4) +
               "\tminor:c\t0\t.\n";
    folder_.write("marks.bed", bed);
    const std::string dir = folder_.path().string();
    // -k keeps marks.bed beside the compressed copy, since the plain run below still reads it.
    ASSERT_EQ(0, runProcess(*bgzip, {"-k", "marks.bed"}, dir).status);
    ASSERT_EQ(0, runProcess(*tabix, {"-p", "bed", "marks.bed.gz"}, dir).status);
    WorkingDirectory inside(folder_.path());
    BuildRun plain =
        runBuild({"genome.fa:chr2:101-300", "--start", "50", "--marks", "marks.bed", "-o", "-"});
    BuildRun indexed =
        runBuild({"genome.fa:chr2:101-300", "--start", "50", "--marks", "marks.bed.gz", "-o", "-"});
    ASSERT_EQ(0, plain.status) << plain.err;
    ASSERT_EQ(0, indexed.status) << indexed.err;
    EXPECT_EQ(plain.out, indexed.out);
    // Equal views alone would not show that the index was used; this message does.
    EXPECT_NE(std::string::npos, indexed.err.find("(BED, read through its index)")) << indexed.err;
}

}  // namespace
}  // namespace duplora
