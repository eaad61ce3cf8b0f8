/*
 * Runs the build on tiny sequences with marks tables and BED lines written on the spot, and checks
 * in which row of the view each mark lands, with which symbol, and how the summary counts the
 * rest. Most tests go through buildFour, which writes both files, runs the build inside their
 * folder and hands back the view as output and the summary as error text. A cell is given as row,
 * position and symbol. The ambiguous base is tested on MarkedRows directly, and the last test
 * gives three marks files with their own settings to one run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/BuildRun.h"
#include "marks/MarkedRows.h"
#include "marks/Reagents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// A GCG file of the four bases A C G T; the reverse strand reads T G C A under them.
std::string fourBasesFile() {
    // The two dots end the GCG header, and the 1 before the bases is a position number, not part
    // of the sequence.
    return "Four bases\r\n  four.seq  Length: 4  ..\r\n  1  ACGT\r\n";
}

// Every base on both strands: the forward A C G T and the reverse T G C A.
constexpr const char* kEveryBaseBothStrands = "1\t+\n1\t-\n2\t+\n2\t-\n3\t+\n3\t-\n4\t+\n4\t-\n";

// Runs in the folder, where the files are four.seq and marks.
BuildRun buildFour(const TempDir& folder, const std::string& marks,
                   const std::vector<std::string>& settings) {
    folder.write("four.seq", fourBasesFile());
    folder.write("marks", marks);
    // The run has to take place while this object lives: the files are named relative to the
    // folder, and the messages are expected to say just 'marks'.
    WorkingDirectory inFolder(folder.path());
    std::vector<std::string> arguments = {"four.seq"};
    // The settings go before --marks because they apply to the marks file that follows them; after
    // the last one they are refused.
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.insert(arguments.end(), {"--marks", "marks", "-o", "-"});
    return runBuild(arguments);
}

struct ReagentCase {
    const char* reagent;
    std::vector<Cell> cells;
    // The summary's end: the marks on bases the reagent leaves alone.
    const char* notTargets;
};

// Rows 1 to 4 are the forward strand's beside, backbone, major, minor; 5 to 8 the reverse's.
TEST(BuildReagent, EachBaseOfEachStrandGoesWhereTheReagentAttacksIt) {
    // The reverse strand reads T G C A under positions 1 to 4. For dms its G is at 2 (row 7,
    // major) and its A at 4 (row 8, minor), while the forward A is at 1 (row 4) and the G at 3
    // (row 3). KMnO4 in capitals also shows that case does not matter in a reagent's name.
    const ReagentCase cases[] = {
        // G N7 in the major groove, A N3 in the minor groove.
        {"dms", {{4, 1, 'C'}, {3, 3, 'C'}, {7, 2, 'C'}, {8, 4, 'C'}}, ", 4 not a target of dms"},
        // T C5=C6, major groove.
        {"KMnO4", {{3, 4, 'C'}, {7, 1, 'C'}}, ", 6 not a target of kmno4"},
        // Purine N7, major groove.
        {"depc", {{3, 1, 'C'}, {3, 3, 'C'}, {7, 2, 'C'}, {7, 4, 'C'}}, ", 4 not a target of depc"},
        {"hydroxyl",
         {{2, 1, 'C'},
          {2, 2, 'C'},
          {2, 3, 'C'},
          {2, 4, 'C'},
          {6, 1, 'C'},
          {6, 2, 'C'},
          {6, 3, 'C'},
          {6, 4, 'C'}},
         ""},
        {"enu",
         {{2, 1, 'C'},
          {2, 2, 'C'},
          {2, 3, 'C'},
          {2, 4, 'C'},
          {6, 1, 'C'},
          {6, 2, 'C'},
          {6, 3, 'C'},
          {6, 4, 'C'}},
         ""},
        // C, major-groove edge.
        {"bisulfite", {{3, 2, 'C'}, {7, 3, 'C'}}, ", 6 not a target of bisulfite"},
    };
    for (const ReagentCase& c : cases) {
        TempDir folder;
        BuildRun run =
            buildFour(folder, kEveryBaseBothStrands, {"--reagent", c.reagent, "--symbol", "C"});
        ASSERT_EQ(0, run.status) << c.reagent << "\n" << run.err;
        EXPECT_TRUE(rowsAre(run.out, c.cells)) << c.reagent;
        const std::string placed = std::to_string(c.cells.size());
        // Marks placed and bases left alone add up to the 8 lines. The line break right after the
        // last clause proves that hydroxyl and enu, with an empty one, report no such bases.
        EXPECT_NE(std::string::npos,
                  run.err.find("'marks' (marks table): 8 lines read, " + placed +
                               " marks placed, 0 outside the window, 0 below the thresholds, "
                               "0 in conflict" +
                               c.notTargets + "\n"))
            << c.reagent << "\n"
            << run.err;
    }
}

// What a line names itself stays: a marks table's place column, a BED's place:symbol.
TEST(BuildReagent, APlaceTheLineNamesStays) {
    TempDir folder;
    // The first line names beside and S, so it lands in row 1 whatever dms would choose. The dots
    // of the second name nothing, so the reagent decides, and the reverse base at 3 is a C, which
    // dms does not attack.
    BuildRun table =
        buildFour(folder, "3\t+\tbeside\tS\n3\t-\t.\t.\n", {"--reagent", "dms", "--symbol", "c"});
    ASSERT_EQ(0, table.status) << table.err;
    EXPECT_TRUE(rowsAre(table.out, {{1, 3, 'S'}}));
    EXPECT_NE(std::string::npos, table.err.find(", 1 not a target of dms\n")) << table.err;

    // BED stretches are 0-based with an open end, so 0 to 4 covers positions 1 to 4. A named place
    // marks all four bases, even the C and T that are no targets of dms; peak names no place, so
    // only the reverse G and A are marked.
    BuildRun bed = buildFour(folder, "x\t0\t4\tminor:t\t0\t+\nx\t0\t4\tpeak\t0\t-\n",
                             {"--reagent", "dms", "--symbol", "C"});
    ASSERT_EQ(0, bed.status) << bed.err;
    EXPECT_TRUE(rowsAre(
        bed.out, {{4, 1, 't'}, {4, 2, 't'}, {4, 3, 't'}, {4, 4, 't'}, {7, 2, 'C'}, {8, 4, 'C'}}));
}

struct ChangeCase {
    const char* name;
    const char* marks;
    std::vector<std::string> settings;
    std::vector<Cell> cells;
    const char* summaryEnd;
};

// A footprint's change: protection (below 0) a closed circle, enhancement an open one.
TEST(BuildReagent, ProtectedAndEnhancedFollowTheSignOfTheChange) {
    // Both 0 and NA count as unchanged when both kinds are asked for. No least size is set for a
    // change: -1e-3 is protection enough. With one kind alone, lines without a change are all
    // taken as that kind, and a BED score is no sign, so 1000 still gives closed circles under
    // --protected. With both kinds the score is the change: -12 closes the circle and 7 opens it.
    const ChangeCase cases[] = {
        {"a table's change column, both kinds",
         "1\t+\t-0.8\n2\t+\t+0.5\n3\t+\t0\n4\t+\tNA\n",
         {"--reagent", "hydroxyl", "--protected", "--enhanced"},
         {{2, 1, 'C'}, {2, 2, 'c'}},
         "2 marks placed, 0 outside the window, 0 below the thresholds, 0 in conflict, "
         "2 unchanged\n"},
        {"protection only",
         "1\t+\t-0.8\n2\t+\t0.5\n3\t+\t0\n4\t+\t-1e-3\n",
         {"--reagent", "enu", "--protected"},
         {{2, 1, 'C'}, {2, 4, 'C'}},
         "2 marks placed, 0 outside the window, 0 below the thresholds, 0 in conflict, "
         "2 not protected\n"},
        {"enhancement only, on every base of a table without changes",
         "1\t-\n2\t-\n4\t-\n",
         {"--reagent", "dms", "--enhanced"},
         {{7, 2, 'c'}, {8, 4, 'c'}},
         "2 marks placed, 0 outside the window, 0 below the thresholds, 0 in conflict, "
         "1 not a target of dms\n"},
        {"a full line keeps its place and symbol, the change decides",
         "1\t+\tmajor\tS\t-0.5\n2\t+\tmajor\tS\t0.7\n",
         {"--protected"},
         {{3, 1, 'S'}},
         "1 mark placed, 0 outside the window, 0 below the thresholds, 0 in conflict, "
         "1 not protected\n"},
        {"a BED's score is the change when both kinds are asked for",
         "x\t0\t1\t.\t-12\t+\nx\t1\t2\t.\t7\t-\nx\t3\t4\t.\t0\t-\n",
         {"--reagent", "dms", "--protected", "--enhanced"},
         {{4, 1, 'C'}, {7, 2, 'c'}},
         "2 marks placed, 0 outside the window, 0 below the thresholds, 0 in conflict, "
         "1 unchanged\n"},
        {"a BED of protected bases: its score a shade, not a sign",
         "x\t0\t4\tprotected\t1000\t+\n",
         {"--reagent", "depc", "--protected"},
         {{3, 1, 'C'}, {3, 3, 'C'}},
         "2 marks placed, 0 outside the window, 0 below the thresholds, 0 in conflict, "
         "2 not a target of depc\n"},
    };
    for (const ChangeCase& c : cases) {
        TempDir folder;
        BuildRun run = buildFour(folder, c.marks, c.settings);
        ASSERT_EQ(0, run.status) << c.name << "\n" << run.err;
        EXPECT_TRUE(rowsAre(run.out, c.cells)) << c.name;
        EXPECT_NE(std::string::npos, run.err.find(c.summaryEnd)) << c.name << "\n" << run.err;
    }
}

TEST(BuildReagent, RefusesWhatCannotBeTold) {
    TempDir folder;
    // Status 1 stands for marks that cannot be used, here with the line at fault, and status 2
    // further down for a wrong command line.
    BuildRun noChange =
        buildFour(folder, "1\t+\n", {"--reagent", "dms", "--protected", "--enhanced"});
    EXPECT_EQ(1, noChange.status);
    EXPECT_EQ("duplora-build: 'marks', line 1: no change to tell protection from enhancement: "
              "give the change (such as -0.5) in the last column, or only one of --protected "
              "and --enhanced\n",
              noChange.err);
    BuildRun noSymbol = buildFour(folder, "1\t+\n", {"--reagent", "dms"});
    EXPECT_EQ(1, noSymbol.status);
    EXPECT_EQ("duplora-build: 'marks', line 1: no symbol for this position: write place and "
              "symbol in columns 3 and 4, or give --reagent or --place, and --symbol, "
              "--protected or --enhanced\n",
              noSymbol.err);
    BuildRun unknown = buildFour(folder, "1\t+\n", {"--reagent", "osmium"});
    EXPECT_EQ(2, unknown.status);
    EXPECT_EQ(0u, unknown.err.find("duplora-build: unknown reagent 'osmium': use one of dms, "
                                   "kmno4, depc, hydroxyl, enu, bisulfite\n"))
        << unknown.err;
    // This run does not use buildFour, which would put --protected before --marks, where it is
    // allowed. Here it follows the last marks file and so would apply to none.
    BuildRun late = runBuild({folder.file("four.seq"), "-o", "-", "--marks",
                              folder.write("m", "1\t+\tmajor\tC\n"), "--marks", folder.file("m"),
                              "--protected"});
    EXPECT_EQ(2, late.status);
    EXPECT_EQ(0u, late.err.find("duplora-build: --protected comes after the last --marks"))
        << late.err;
}

// A letter that stands for no single base is no target of any reagent.
TEST(MarkedRowsReagent, AnAmbiguousBaseIsNoTarget) {
    MarkedRows rows(1, "ANG");
    MarkedStretch stretch;
    stretch.firstPosition = 1;
    stretch.lastPosition = 3;
    stretch.strands = MarkStrands::Both;
    stretch.reagent = reagentNamed("depc");
    stretch.symbol = 'C';
    MarksCount count;
    // Both strands of three bases make six places. depc takes the forward A and G in row 3; the
    // forward N and the reverse T, N and C are the 4 that are no targets.
    rows.place(stretch, count);
    EXPECT_EQ("C C", rows.row(3).substr(0, 3));
    EXPECT_EQ("   ", rows.row(7).substr(0, 3));
    EXPECT_EQ(2, count.marksPlaced);
    EXPECT_EQ(4, count.notTargets);
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// The window of the example view, the pUC polylinker and the lac operator beside it.
constexpr const char* kExampleWindow =
    "GATCCGGAATTCCTGCAGGCATGCAAGCTTGGCACTGGCCGTCGTTTTACAACGTCGTGACTGGGAAAACCCTGGCGTTA";

// Footprints as a sequencing pipeline writes them, positions and strands with or without a
// change, land in the groove of each base: DMS protections and enhancements, permanganate
// on thymines, ENU on the backbone.
TEST(BuildReagent, AFootprintOfPositionsAndStrandsGivesTheView) {
    TempDir folder;
    folder.write("window.seq", "Example window\r\n  window.seq  Length: 80  ..\r\n  1  " +
                                   std::string(kExampleWindow) + "\r\n");
    folder.write("dms.tsv", "# position\tstrand\tchange\n7\t+\t-0.9\n8\t+\t-0.6\n12\t-\t+1.4\n"
                            "13\t+\t0\n10\t+\t-0.5\n");
    folder.write("kmno4.tsv", "46\t+\n47\t-\n");
    folder.write("enu.tsv", "30\t-\n");
    WorkingDirectory inFolder(folder.path());
    // Each group of settings belongs to the --marks after it, so the change signs asked for in
    // dms.tsv do not rule kmno4.tsv, which has no changes. Position 12 is a C, so its reverse base
    // is a G and gets the open circle in row 7. Position 10 is a T and no target of dms; 13 is a
    // C, yet its change of 0 makes it unchanged first.
    BuildRun run =
        runBuild({"window.seq", "--reagent", "dms",   "--protected", "--enhanced", "--marks",
                  "dms.tsv",    "--reagent", "kmno4", "--symbol",    "S",          "--marks",
                  "kmno4.tsv",  "--reagent", "enu",   "--symbol",    "t",          "--marks",
                  "enu.tsv",    "-o",        "-"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(
        rowsAre(run.out, {{3, 7, 'C'}, {4, 8, 'C'}, {7, 12, 'c'}, {3, 46, 'S'}, {6, 30, 't'}}));
    // The heading of dms.tsv counts as a line read, hence 6 for five positions. The marks placed,
    // 3 + 1 + 1, are the 5 cells of the last line.
    EXPECT_EQ("duplora-build: 'dms.tsv' (marks table): 6 lines read, 3 marks placed, 0 outside "
              "the window, 0 below the thresholds, 0 in conflict, 1 not a target of dms, "
              "1 unchanged\n"
              "duplora-build: 'kmno4.tsv' (marks table): 2 lines read, 1 mark placed, 0 outside "
              "the window, 0 below the thresholds, 0 in conflict, 1 not a target of kmno4\n"
              "duplora-build: 'enu.tsv' (marks table): 1 line read, 1 mark placed, 0 outside the "
              "window, 0 below the thresholds, 0 in conflict\n"
              "duplora-build: wrote the view of window.seq bases 1-80: 5 cells marked\n",
              run.err);
}

}  // namespace
}  // namespace duplora
