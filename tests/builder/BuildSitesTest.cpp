#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "builder/BuildRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// A GCG file of 100 bases: T but for GAATTC at bases 9 to 14, ACGT at 40 to 43 and AGG at 60
// to 62.
std::string sitesSequenceFile() {
    std::string bases(100, 'T');
    bases.replace(8, 6, "GAATTC");
    bases.replace(39, 4, "ACGT");
    bases.replace(59, 3, "AGG");
    std::string file = "Sites\r\n  sites.seq  Length: 100  ..\r\n";
    for (std::size_t at = 0; at < bases.size(); at += 50)
        file += "  " + std::to_string(at + 1) + "  " + bases.substr(at, 50) + "\r\n";
    return file;
}

BuildRun buildSites(const TempDir& folder, std::vector<std::string> options) {
    std::vector<std::string> arguments = {folder.write("sites.seq", sitesSequenceFile()), "--start",
                                          "12"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-o", "-"});
    return runBuild(arguments);
}

// The window of --start 12 cuts the EcoRI site in half: bases 12 to 14 are columns 1 to 3.
// The forward strand's cut (before base 10) lies outside; the reverse strand's, between
// bases 13 and 14, is a caret under base 13, the 3' side of the cut on that strand.
TEST(BuildSites, MarksTheHalfOfASiteInsideTheWindowAndSaysSo) {
    TempDir folder;
    BuildRun run = buildSites(folder, {"--enzyme", "ecori"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(rowsAre(run.out, {{1, 1, 't'},
                                  {1, 2, 't'},
                                  {1, 3, 't'},
                                  {5, 1, 't'},
                                  {5, 2, 't'},
                                  {5, 3, 't'},
                                  {6, 2, '^'}}));
    EXPECT_EQ("duplora-build: EcoRI G^AATT_C: 1 site: 0 forward, 0 reverse, 1 on both strands; "
              "7 marks placed, 7 outside the window, 0 in conflict\n"
              "duplora-build: wrote the view of sites.seq bases 12-91: 7 cells marked\n",
              run.err);
}

// Marks files come first; a site's mark that meets one of theirs is a conflict of the site's,
// and the precedence keeps the closed circle.
TEST(BuildSites, SitesComeAfterTheMarksFilesAndCountTheirConflicts) {
    TempDir folder;
    std::string table = folder.write("marks", "40\t+\tbeside\tC\n");
    BuildRun run =
        buildSites(folder, {"--marks", table, "--motif", "ACGT", "--crispr", "NGG:none"});
    ASSERT_EQ(0, run.status) << run.err;
    // ACGT is its own reverse complement; the PAM AGG at 60 to 62 cuts between 56 and 57.
    EXPECT_TRUE(rowsAre(run.out, {{1, 29, 'C'},
                                  {1, 30, 't'},
                                  {1, 31, 't'},
                                  {1, 32, 't'},
                                  {5, 29, 't'},
                                  {5, 30, 't'},
                                  {5, 31, 't'},
                                  {5, 32, 't'},
                                  {2, 46, '^'},
                                  {6, 45, '^'}}));
    EXPECT_NE(std::string::npos,
              run.err.find("duplora-build: motif ACGT: 1 site: 0 forward, 0 reverse, 1 on both "
                           "strands; 7 marks placed, 0 outside the window, 1 in conflict\n"))
        << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("duplora-build: CRISPR PAM NGG: 1 site: 1 forward, 0 reverse, 0 on "
                           "both strands; 2 marks placed, 0 outside the window, 0 in conflict\n"))
        << run.err;
}

// The sites are named over their runs; the legend says what their symbols and cuts are, and
// a methylation site, which has no name over it, by its name.
TEST(BuildSites, TheFigureSaysWhatTheSitesSymbolsMean) {
    TempDir folder;
    BuildRun run = buildSites(
        folder, {"--enzyme", "ecori", "--sites", "cpg", "--figure", folder.file("figure.svg")});
    ASSERT_EQ(0, run.status) << run.err;
    const std::string svg = folder.read("figure.svg");
    for (const char* entry : {">bases of a site</text>", ">cut</text>", ">CpG site</text>"})
        EXPECT_NE(std::string::npos, svg.find(entry)) << entry;
}

TEST(BuildSites, RefusesWhatMakesNoSenseAndListsTheEnzymes) {
    struct Case {
        std::vector<std::string> options;
        const char* err;
    };
    const Case cases[] = {
        {{"--enzyme", "EcoRI,EcoXI"},
         "duplora-build: --enzyme: unknown enzyme 'EcoXI': duplora-build --list-enzymes names "
         "the enzymes it knows\n"},
        {{"--motif", "GAATTQ"},
         "duplora-build: --motif: the motif 'GAATTQ' is not a pattern of IUPAC letters (A C G "
         "T U R Y S W K M B D H V N)\n"},
        {{"--sites", "cpg,"}, "duplora-build: --sites: unknown sites '': use cpg, dam or dcm\n"},
        {{"--enzyme", "EcoRI:beside"},
         "duplora-build: --enzyme: write an enzyme as NAME, NAME:PLACE:SYMBOL or NAME:none, not "
         "'EcoRI:beside'\n"},
    };
    for (const Case& c : cases) {
        TempDir folder;
        BuildRun run = buildSites(folder, c.options);
        EXPECT_EQ(2, run.status) << c.err;
        EXPECT_EQ(0u, run.err.find(c.err)) << run.err;
        EXPECT_EQ("", run.out);
    }
    BuildRun list = runBuild({"--list-enzymes"});
    EXPECT_EQ(0, list.status);
    EXPECT_NE(std::string::npos, list.out.find("\nEcoRI     G^AATT_C\n")) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("\nBsaI      GGTCTCN^NNNN_\n")) << list.out;
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// In a region of a FASTA record, sites keep their reference positions: GAATTC at 148 to 153
// of chr7 is columns 8 to 13 of the window that starts at 141.
TEST(BuildSites, ARegionsSitesKeepTheirReferencePositions) {
    TempDir folder;
    std::string bases(300, 'A');
    bases.replace(147, 6, "GAATTC");
    const std::string fasta = folder.write("genome.fa", ">chr7 test\n" + bases + "\n");
    BuildRun run =
        runBuild({fasta + ":chr7:101-260", "--start", "41", "--enzyme", "EcoRI:none", "-o", "-"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(rowsAre(run.out, {{2, 9, '^'}, {6, 12, '^'}}));
    std::vector<std::string> records = viewRecords(run.out);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ("chr7:141-220", records[1]);
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// A site is found however far before the window it starts: a motif of 1,500 bases from base
// 1,001, whose last 80 bases are the window from 2,421. A motif of 100,000 letters is named
// in the summary by its start and length.
TEST(BuildSites, LongMotifsReachingTheWindowAreFoundAndNamedShortly) {
    std::string bases;
    std::uint32_t state = 2027;
    for (int index = 0; index < 250000; ++index) {
        state = state * 1103515245u + 12345u;
        bases += "ACGT"[(state >> 16) % 4];
    }
    TempDir folder;
    const std::string fasta = folder.write("long.fa", ">long\n" + bases + "\n");
    BuildRun run = runBuild(
        {fasta + ":long", "--start", "2421", "--motif", bases.substr(1000, 1500), "-o", "-"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("duplora-build: motif " + bases.substr(1000, 40) +
                  "... (1500 letters): 1 site: 1 forward, 0 reverse, 0 on both strands; 80 marks "
                  "placed, 1420 outside the window, 0 in conflict\n",
              run.err.substr(0, run.err.find('\n') + 1));

    BuildRun huge = runBuild({fasta + ":long", "--start", "100001", "--motif",
                              bases.substr(50000, 100000) + ":major:C", "-o", "-"});
    ASSERT_EQ(0, huge.status) << huge.err.substr(0, 300);
    EXPECT_EQ("duplora-build: motif " + bases.substr(50000, 40) +
                  "... (100000 letters): 1 site: 1 forward, 0 reverse, 0 on both strands; 80 "
                  "marks placed, 99920 outside the window, 0 in conflict\n",
              huge.err.substr(0, huge.err.find('\n') + 1));
    EXPECT_LT(huge.err.size(), 400u);
}

TEST(BuildHelp, EveryLineFitsEightyColumns) {
    BuildRun help = runBuild({"--help"});
    ASSERT_EQ(0, help.status);
    std::size_t start = 0;
    while (start < help.out.size()) {
        std::size_t end = help.out.find('\n', start);
        if (end == std::string::npos)
            end = help.out.size();
        EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);
        start = end + 1;
    }
}

}  // namespace
}  // namespace duplora
