/*
 * Starts the built duplora-build program as a process of its own and checks what a shell user
 * would see: exit status, standard output and standard error. The first tests cover help, version,
 * the statuses and the split between view and summary. The BuildIndexedRead tests generate a long
 * sequence with marks, compress and index the marks with bgzip and tabix, and compare a read
 * through the index with a streamed read and with tabix's own answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportProcess.h"
#include "builder/BuildRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

ProcessResult runBuildProgram(const std::vector<std::string>& arguments,
                              const std::string& folder) {
    // DUPLORA_BUILD_PROGRAM is a macro set outside this code; the folder lets the arguments use
    // bare file names.
    return runProcess(DUPLORA_BUILD_PROGRAM, arguments, folder);
}

TEST(BuildProgram, HelpAndVersionGoToStandardOutputWithStatus0) {
    TempDir folder;
    ProcessResult help = runBuildProgram({"--help"}, folder.path().string());
    EXPECT_EQ(0, help.status);
    EXPECT_EQ("", help.err);
    // A find result of 0 means that the help begins with this text, not just that it holds it.
    EXPECT_EQ(0u, help.out.find("Usage: duplora-build SEQUENCE [--start N] [--marks FILE]... "
                                "[--comment TEXT]\n                     -o VIEW.DPL\n"));
    // The marks table is documented where users look first.
    EXPECT_NE(std::string::npos, help.out.find("tab-separated: position strand place symbol"));

    ProcessResult version = runBuildProgram({"--version"}, folder.path().string());
    EXPECT_EQ(0, version.status);
    // The number is written out here while runToolCommand prints DUPLORA_VERSION, so the two must
    // change together.
    EXPECT_EQ("duplora-build 1.0\n", version.out);
}

TEST(BuildProgram, TheExitStatusTellsAWrongCommandLineFromABadFile) {
    TempDir folder;
    folder.write("demo.seq", demoSequenceFile());
    // Q is no known symbol, so this file is readable but its line is refused: status 1, not 2.
    folder.write("bad.tsv", "30\t+\tmajor\tQ\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        // clang-format off
    } cases[] = {
        {{"demo.seq", "--start"}, 2},
        {{"demo.seq", "--marks", "bad.tsv", "-o", "view.dpl"}, 1},
        {{"missing.seq", "-o", "view.dpl"}, 1},
        {{"demo.seq", "-o", "view.dpl"}, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        ProcessResult run = runBuildProgram(c.arguments, folder.path().string());
        // Adds the last argument and the program's own message, as the cases have no names.
        EXPECT_EQ(c.status, run.status) << c.arguments.back() << "\n" << run.err;
    }
}

TEST(BuildProgram, AViewOnStandardOutputLeavesTheSummaryOnStandardError) {
    TempDir folder;
    folder.write("demo.seq", demoSequenceFile());
    folder.write("marks.tsv", "1\t-\tbackbone\tS\n");
    ProcessResult run =
        runBuildProgram({"demo.seq", "--marks", "marks.tsv", "-o", "-"}, folder.path().string());
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(rowsAre(run.out, {{6, 1, 'S'}}));
    // The full text proves that no part of the view strayed into standard error; the counts follow
    // from the one line in marks.tsv, whose base 1 lies in the window 1-80.
    EXPECT_EQ("duplora-build: 'marks.tsv' (marks table): 1 line read, 1 mark placed, 0 outside "
              "the window, 0 below the thresholds, 0 in conflict\n"
              "duplora-build: wrote the view of demo.seq bases 1-80: 1 cell marked\n",
              run.err);
}

// The 50 bases of each line of the long sequence.
constexpr std::string_view kLongLine = "acgtacgtacggccttaagatcgatcgatcaattggccaactgactgact";

// A GCG file of 2,000 bases, so that a window near base 1,000 has lines on both sides.
std::string longSequenceFile() {
    // The stated length must match what the loop adds: 40 lines of 50 bases are 2,000. The ".."
    // ends the heading.
    std::string text = "Long demo\r\n  long.seq  Length: 2000  ..\r\n";
    for (int line = 0; line < 40; ++line)
        text += std::string(kLongLine) + "\r\n";
    return text;
}

// bedMethyl lines for every C (on +) and G (on -) of the long sequence, with percents and
// coverages that run through the thresholds, and a second code on every third base.
std::string generatedBedMethyl() {
    std::string text;
    // Counting upwards keeps the lines sorted by start, which tabix needs to index them. Starts
    // are 0-based: start 6 is base 7, a g, so it goes on -, and as 6 is a multiple of 3 it gets a
    // line of code h and one of m.
    for (long start = 0; start < 2000; ++start) {
        const char base = kLongLine[static_cast<std::size_t>(start % 50)];
        if (base != 'c' && base != 'g')
            continue;
        const char* strand = base == 'c' ? "+" : "-";
        for (const char* code : {"h", "m"}) {
            if (code[0] == 'h' && start % 3 != 0)
                continue;
            // Coverage runs from 2 to 12 and the percent stays within 0 to 100. Start 6 gives 2 +
            // 6 = 8 and 222 % 101 = 20.
            const long coverage = 2 + start % 11;
            const long percent = (start * 37) % 101;
            text += "s\t" + std::to_string(start) + "\t" + std::to_string(start + 1) + "\t" + code +
                    "\t" + std::to_string(coverage) + "\t" + strand + "\t" + std::to_string(start) +
                    "\t" + std::to_string(start + 1) + "\t255,0,0\t" + std::to_string(coverage) +
                    "\t" + std::to_string(percent) + ".00\t1\t1\t0\t0\t0\t0\t0\n";
        }
    }
    return text;
}

// BED intervals of 1 to 40 bases, starting every 7 bases, some across the window's edges.
std::string generatedBed() {
    const char* names[] = {"major:C", "minor:s", "backbone:S", "beside:^", "major:c"};
    const char* strands[] = {"+", "-", "."};
    std::string text;
    // The end is exclusive, so the length is 1 + index % 40. Index 3 starts at 21 and ends at 25:
    // 4 bases of "beside:^" on +. With 5 names and 3 strands, 15 intervals in a row show all their
    // pairs.
    for (long start = 0, index = 0; start < 2000; start += 7, ++index)
        text += "s\t" + std::to_string(start) + "\t" + std::to_string(start + 1 + index % 40) +
                "\t" + names[index % 5] + "\t0\t" + strands[index % 3] + "\n";
    return text;
}

TEST(BuildIndexedRead, TabixIndexedFilesGiveTheViewOfTheStreamedRead) {
    // A missing tool fails the test below rather than skipping it, so the indexed read cannot go
    // untested unnoticed.
    std::optional<std::string> bgzip = findTool("bgzip");
    std::optional<std::string> tabix = findTool("tabix");
    ASSERT_TRUE(bgzip && tabix) << "bgzip and tabix are needed (Debian package tabix)";
    struct IndexCase {
        const char* name;
        std::string bytes;
        std::vector<std::string> indexArguments;
    };
    // clang-format off
    const IndexCase cases[] = {
        {"bedMethyl, .tbi", generatedBedMethyl(), {"-p", "bed"}},
        {"bedMethyl, .csi", generatedBedMethyl(), {"-C", "-p", "bed"}},
        {"BED, .tbi", generatedBed(), {"-p", "bed"}},
    };
    // clang-format on
    for (const IndexCase& c : cases) {
        TempDir folder;
        const std::string dir = folder.path().string();
        folder.write("long.seq", longSequenceFile());
        folder.write("marks.bed", c.bytes);
        // With -k bgzip keeps marks.bed, which the streamed run needs beside the compressed copy.
        ASSERT_EQ(0, runProcess(*bgzip, {"-k", "marks.bed"}, dir).status);
        std::vector<std::string> indexArguments = c.indexArguments;
        indexArguments.push_back("marks.bed.gz");
        ASSERT_EQ(0, runProcess(*tabix, indexArguments, dir).status) << c.name;

        // Ends with --marks so that the file name added to each copy becomes its value; the two
        // runs then differ in nothing else.
        const std::vector<std::string> common = {"long.seq", "--start", "951",
                                                 "-o",       "-",       "--marks"};
        std::vector<std::string> streamed = common;
        streamed.push_back("marks.bed");
        std::vector<std::string> indexed = common;
        indexed.push_back("marks.bed.gz");
        ProcessResult plain = runBuildProgram(streamed, dir);
        ProcessResult throughIndex = runBuildProgram(indexed, dir);
        ASSERT_EQ(0, plain.status) << c.name << plain.err;
        ASSERT_EQ(0, throughIndex.status) << c.name << throughIndex.err;
        EXPECT_EQ(plain.out, throughIndex.out) << c.name;
        // Without this check the test would pass even if the program ignored the index and
        // streamed both files.
        EXPECT_NE(std::string::npos, throughIndex.err.find(", read through its index): "))
            << c.name << throughIndex.err;
        // The window's rows are not empty: the comparison means something.
        std::vector<std::string> records = viewRecords(plain.out);
        // Two records stand before the 8 rows joined below, and the second holds the comment. The
        // window has 80 bases: 951 + 79 = 1,030.
        ASSERT_EQ(10u, records.size()) << c.name;
        EXPECT_EQ("long.seq bases 951-1,030", records[1]);
        std::string allRows;
        for (std::size_t row = 2; row < 10; ++row)
            allRows += records[row];
        EXPECT_GT(
            std::count_if(allRows.begin(), allRows.end(), [](char cell) { return cell != ' '; }),
            20)
            << c.name;
    }
}

TEST(BuildIndexedRead, TheIndexReadsOnlyTheWindowsLines) {
    std::optional<std::string> bgzip = findTool("bgzip");
    std::optional<std::string> tabix = findTool("tabix");
    ASSERT_TRUE(bgzip && tabix) << "bgzip and tabix are needed (Debian package tabix)";
    TempDir folder;
    const std::string dir = folder.path().string();
    folder.write("long.seq", longSequenceFile());
    folder.write("marks.bed", generatedBedMethyl());
    // Without -k bgzip replaces marks.bed, so the run has just the compressed file.
    ASSERT_EQ(0, runProcess(*bgzip, {"marks.bed"}, dir).status);
    ASSERT_EQ(0, runProcess(*tabix, {"-p", "bed", "marks.bed.gz"}, dir).status);
    ProcessResult run = runBuildProgram(
        {"long.seq", "--start", "951", "--marks", "marks.bed.gz", "-o", "view.dpl"}, dir);
    ASSERT_EQ(0, run.status) << run.err;
    // The lines tabix gives for the window and a base on either side: a line of code m for
    // each of the 39 Cs and Gs of bases 950 to 1,031 and one of code h on every third base.
    ProcessResult oracle = runProcess(*tabix, {"marks.bed.gz", "s:950-1031"}, dir);
    ASSERT_EQ(0, oracle.status);
    // The 39 lines of code m and 14 of code h make 53. The whole file has 24 Cs and Gs in each of
    // 40 lines, at least 960 lines, so a run that read it all would report far more.
    EXPECT_EQ(53, std::count(oracle.out.begin(), oracle.out.end(), '\n'));
    EXPECT_EQ(0u, run.err.find("duplora-build: 'marks.bed.gz' (bedMethyl, read through its "
                               "index): 53 lines read, "))
        << run.err;
}

}  // namespace
}  // namespace duplora
