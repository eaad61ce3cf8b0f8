/*
 * Runs the view builder on small files written for each test and compares the view, the messages
 * and the exit status with what is expected. The table-driven tests pass their cases through
 * buildCase, which writes the sequence and the marks into a temporary folder, and rowsAre then
 * compares the marked cells. A cell is a row, a column and a symbol: rows 1 to 4 are beside,
 * backbone, major and minor on the + strand, rows 5 to 8 the same places on the - strand. The
 * later tests call runBuild themselves, because they need the messages, several inputs or the
 * files left on the disk.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/BuildRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// One marks file, read on the window of bases 11 to 90 of the demo sequence: position 11 is
// column 1, position 90 column 80.
struct MarksCase {
    // Printed with each failed check, since the checks run in a loop and would not show which case
    // they belong to.
    const char* name;
    // The whole text of the marks file. It is written under the name "marks" without an extension,
    // so the builder has only the content to tell a marks table from BED or bedMethyl.
    std::string marks;
    // Extra arguments that go between --start 11 and --marks, so that they stand before the file
    // they are settings for.
    std::vector<std::string> options;
    // The marks expected in the view; an empty list expects a view with no marks, not a failed
    // run.
    std::vector<Cell> cells;
};

// The records of the view built from the case, or the failure when the run fails.
std::string buildCase(const MarksCase& c, const std::string& sequence) {
    TempDir folder;
    std::vector<std::string> arguments = {folder.write("demo.seq", sequence), "--start", "11"};
    // The case's options must come before --marks, as a file takes the settings before it, and
    // after --start 11, so that a --start among them is the later one and counts.
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("--marks");
    arguments.push_back(folder.write("marks", c.marks));
    // An output of "-" sends the view to standard output, which keeps it apart from the messages
    // in run.err.
    arguments.push_back("-o");
    arguments.push_back("-");
    BuildRun run = runBuild(arguments);
    // A failed run is recorded without stopping: the ASSERT macros return without a value and so
    // cannot be used in a function that returns a string. The caller then compares whatever output
    // there was.
    EXPECT_EQ(0, run.status) << c.name << "\n" << run.err;
    return run.out;
}

// Builds each case on the demo sequence and checks two things: the marked cells, and that the
// marks left the first record, the window's bases, as it was.
void checkCases(const std::vector<MarksCase>& cases) {
    for (const MarksCase& c : cases) {
        std::string view = buildCase(c, demoSequenceFile());
        EXPECT_TRUE(rowsAre(view, c.cells)) << c.name;
        std::vector<std::string> records = viewRecords(view);
        // A failed run may print no records, and records[0] would then read past the end of an
        // empty vector.
        if (!records.empty()) {
            EXPECT_EQ(kDemoWindow, records[0]) << c.name;
        }
    }
}

// bedMethyl cases on the CpG sequence, whose window of --start 11 begins with the C of
// position 11 (a --start in the options takes its place).
void checkCpGCases(const std::vector<MarksCase>& cases) {
    // Only the marks are compared here; the bases of the CpG window are not checked.
    for (const MarksCase& c : cases)
        EXPECT_TRUE(rowsAre(buildCase(c, cpgSequenceFile()), c.cells)) << c.name;
}

// In a marks table the position counts from 1, so its column is the position less 10: position 30
// lands in column 20. Positions 10 and 91 lie one base outside the window on either side and give
// no mark and no error. The "every place and symbol" case walks through the eight rows in order,
// one column further each time. The last case shows that --place and --symbol have no effect here,
// since each line of the table gives its own.
TEST(BuildMarksTable, PlacesEachLineByPositionStrandPlaceAndSymbol) {
    checkCases({
        {"first base of the window", "11\t+\tmajor\tC\n", {}, {{3, 1, 'C'}}},
        {"last base, reverse strand", "90\t-\tminor\ts\n", {}, {{8, 80, 's'}}},
        {"just outside on both sides", "10\t+\tmajor\tC\n91\t-\tmajor\tC\n", {}, {}},
        {"every place and symbol",
         "20\t+\tbeside\tC\n21\t+\tbackbone\tc\n22\t+\tmajor\tS\n23\t+\tminor\ts\n"
         "24\t-\tbeside\tt\n25\t-\tbackbone\t^\n26\t-\tmajor\tC\n27\t-\tminor\tc\n",
         {},
         {{1, 10, 'C'},
          {2, 11, 'c'},
          {3, 12, 'S'},
          {4, 13, 's'},
          {5, 14, 't'},
          {6, 15, '^'},
          {7, 16, 'C'},
          {8, 17, 'c'}}},
        {"strand . marks both", "30\t.\tmajor\tC\n", {}, {{3, 20, 'C'}, {7, 20, 'C'}}},
        {"comments, blank lines and CR LF",
         "# position strand place symbol\r\n\r\n"
         "30\t+\tmajor\tC\r\n  # indented\r\n",
         {},
         {{3, 20, 'C'}}},
        {"spaces in a line without tabs",
         "30 + Major C\n31  -  minor  ^\n",
         {},
         {{3, 20, 'C'}, {8, 21, '^'}}},
        {"BED options do not apply",
         "30\t+\tmajor\tc\n",
         {"--place", "minor", "--symbol", "S"},
         {{3, 20, 'c'}}},
    });
}

// A BED interval counts from 0 and leaves out its end, so start 20 and end 22 are bases 21 and 22,
// columns 11 and 12. An interval that crosses an edge is cut to the window: start 5 and end 12 are
// bases 6 to 12, of which only 11 and 12 are left, in columns 1 and 2. Without a strand column, or
// with ".", both strands are marked. A name of the form place:symbol is read as such, in upper or
// lower case, and any other name leaves the choice to --place and --symbol.
TEST(BuildBed, MarksEveryBaseOfAnIntervalOnItsStrand) {
    checkCases({
        {"first base: start 10, end 11", "s\t10\t11\tmajor:C\t0\t+\n", {}, {{3, 1, 'C'}}},
        {"last base, reverse strand", "s\t89\t90\tminor:s\t0\t-\n", {}, {{8, 80, 's'}}},
        {"just outside on both sides",
         "s\t9\t10\tmajor:C\t0\t+\ns\t90\t91\tmajor:C\t0\t+\n",
         {},
         {}},
        {"across the window's first base",
         "s\t5\t12\tbackbone:S\t0\t+\n",
         {},
         {{2, 1, 'S'}, {2, 2, 'S'}}},
        {"across the window's last base",
         "s\t88\t95\tbackbone:S\t0\t-\n",
         {},
         {{6, 79, 'S'}, {6, 80, 'S'}}},
        {"wider than the window",
         "s\t0\t1000\tbeside:^\t0\t+\n",
         {},
         [] {
             // The interval covers bases 1 to 1000, so all 80 columns are expected; they are built
             // in a loop rather than written out.
             std::vector<Cell> cells;
             for (int column = 1; column <= 80; ++column)
                 cells.push_back({1, column, '^'});
             return cells;
         }()},
        {"strand . marks both",
         "s\t20\t22\tmajor:C\t0\t.\n",
         {},
         {{3, 11, 'C'}, {3, 12, 'C'}, {7, 11, 'C'}, {7, 12, 'C'}}},
        {"three columns: both strands, place and symbol from the options",
         "s\t20\t21\n",
         {"--place", "minor", "--symbol", "t"},
         {{4, 11, 't'}, {8, 11, 't'}}},
        {"a plain name takes the options",
         "s\t20\t21\tpeak1\t900\t+\n",
         {"--place", "backbone", "--symbol", "S"},
         {{2, 11, 'S'}}},
        {"place:symbol in the name wins over the options",
         "s\t20\t21\tBeside:c\t0\t-\n",
         {"--place", "major", "--symbol", "S"},
         {{5, 11, 'c'}}},
        {"an empty interval marks nothing", "s\t20\t20\tmajor:C\t0\t+\n", {}, {}},
        {"BED12 blocks are not used: every base counts",
         "s\t20\t23\tmajor:C\t0\t+\t20\t23\t0,0,0\t2\t1,1,\t0,2,\n",
         {},
         {{3, 11, 'C'}, {3, 12, 'C'}, {3, 13, 'C'}}},
        {"track and browser lines",
         "browser position s:1-100\ntrack name=x\ns\t20\t21\tmajor:C\n",
         {},
         {{3, 11, 'C'}, {7, 11, 'C'}}},
    });
}

// Both limits belong to the upper side: 50 is already closed (C) and 20 already open (c), while
// 49.99 is open and 19.99 gives nothing. The coverage is tested as well, so 4 reads at 100 percent
// give nothing, as fewer than 5 are too few. With --high 80 and --low 60 the call of 70 becomes
// open and that of 80 closed. Only one modification code is taken, m unless --code names another.
// The last two cases give the same columns in other layouts: spaces instead of tabs from column 10
// on, and a file that stops after column 11.
TEST(BuildBedMethyl, ThresholdsDecideTheCircleAtTheirExactValues) {
    // Calls on + sit on the Cs, at odd positions (even 0-based starts); calls on - on the Gs.
    checkCpGCases({
        {"50 at coverage 5: closed", methylLine(10, "m", "+", 5, "50.00"), {}, {{3, 1, 'C'}}},
        {"49.99: open", methylLine(10, "m", "+", 5, "49.99"), {}, {{3, 1, 'c'}}},
        {"20: open", methylLine(10, "m", "+", 5, "20"), {}, {{3, 1, 'c'}}},
        {"19.99: nothing", methylLine(10, "m", "+", 5, "19.99"), {}, {}},
        {"coverage 4 at 100: nothing", methylLine(10, "m", "+", 4, "100.00"), {}, {}},
        {"coverage 0 at 0: nothing", methylLine(10, "m", "+", 0, "0.00"), {}, {}},
        {"reverse strand, last base", methylLine(89, "m", "-", 30, "80"), {}, {{7, 80, 'C'}}},
        {"outside the window",
         methylLine(8, "m", "+", 30, "80") + methylLine(90, "m", "+", 30, "80"),
         {},
         {}},
        {"thresholds of the options",
         methylLine(20, "m", "+", 2, "70") + methylLine(22, "m", "+", 2, "80"),
         {"--high", "80", "--low", "60", "--min-coverage", "2"},
         {{3, 11, 'c'}, {3, 13, 'C'}}},
        {"--place", methylLine(20, "m", "+", 9, "90"), {"--place", "minor"}, {{4, 11, 'C'}}},
        {"other codes are passed by",
         methylLine(20, "h", "+", 9, "90") + methylLine(22, "m", "+", 9, "90"),
         {},
         {{3, 13, 'C'}}},
        {"--code h takes the second code",
         methylLine(20, "h", "+", 9, "90") + methylLine(22, "m", "+", 9, "90"),
         {"--code", "h"},
         {{3, 11, 'C'}}},
        {"ChEBI codes", methylLine(21, "21839", "-", 9, "30"), {"--code", "21839"}, {{7, 12, 'c'}}},
        {"older modkit: spaces from column 10 on",
         "s\t20\t21\tm\t9\t+\t20\t21\t255,0,0\t9 90.00 8 1 0 0 0 0 0\n",
         {},
         {{3, 11, 'C'}}},
        {"11 columns, as ENCODE writes it",
         "s\t21\t22\tm\t9\t-\t21\t22\t255,0,0\t9\t55\n",
         {},
         {{7, 12, 'C'}}},
    });
}

// A call at start 20 is base 21, column 11 on the + strand, and its partner is base 22, column 12
// on the - strand. Each half is placed or dropped by itself: with --start 12 the C at base 11 is
// outside, but the G at base 12 is column 1 and keeps its mark. --place moves both halves to the
// same place, here rows 4 and 8.
TEST(BuildBedMethyl, CombinedStrandsMarkBothCsOfTheCpG) {
    // modkit's --combine-strands sums both Cs of a CpG at the forward C with strand ".": the
    // reverse strand's C pairs with the G, one position on.
    checkCpGCases({
        {"inside the window", methylLine(20, "m", ".", 30, "80"), {}, {{3, 11, 'C'}, {7, 12, 'C'}}},
        {"an open circle", methylLine(30, "m", ".", 30, "30"), {}, {{3, 21, 'c'}, {7, 22, 'c'}}},
        {"the C just before the window: its G is the first base",
         methylLine(10, "m", ".", 30, "80"),
         {"--start", "12"},
         {{7, 1, 'C'}}},
        {"the C of the last base: its G lies after the window",
         methylLine(88, "m", ".", 30, "80"),
         {},
         {{3, 79, 'C'}, {7, 80, 'C'}}},
        {"--place",
         methylLine(20, "m", ".", 30, "80"),
         {"--place", "minor"},
         {{4, 11, 'C'}, {8, 12, 'C'}}},
    });
}

// A combined-strand call anywhere but at the C of a CpG is a mistake in the file, which
// stops the run.
TEST(BuildBedMethyl, CombinedStrandsAtABaseThatIsNotTheCOfACpGIsABadLine) {
    // Each case has a sequence, the calls on it, and the line number that the message has to give.
    struct DotCase {
        const char* name;
        std::string sequence;
        std::string calls;
        const char* where;
    };
    // GCG lines of 10 bases whose third is a C alone: cac and cta, never cg.
    const std::string loneC =
        "Lone C\r\n  lone.seq  Length: 20  ..\r\n   1  gacattacta\r\n  11  gacattacta\r\n";
    const DotCase cases[] = {
        {"at the G of a CpG", cpgSequenceFile(),
         methylLine(20, "m", ".", 30, "80") + methylLine(21, "m", ".", 30, "80"), "line 2"},
        {"at a lone C", loneC, methylLine(2, "m", ".", 30, "80"), "line 1"},
        {"at a C that ends the record",
         "Last C\r\n  last.seq  Length: 10  ..\r\n   1  acgtacgtac\r\n",
         methylLine(1, "m", ".", 9, "80") + "# ends\n" + methylLine(9, "m", ".", 9, "80"),
         "line 3"},
    };
    // Output goes to a named file here, so that the test can see that a bad line leaves no view
    // behind.
    for (const DotCase& c : cases) {
        TempDir folder;
        BuildRun run =
            runBuild({folder.write("s.seq", c.sequence), "--marks",
                      folder.write("calls.bed", c.calls), "-o", folder.file("view.dpl")});
        EXPECT_EQ(1, run.status) << c.name;
        // The whole of standard error is compared, so no further message may come before or after
        // this one.
        EXPECT_EQ("duplora-build: '" + folder.file("calls.bed") + "', " + c.where +
                      ": strand '.' at a base that is not the C of a CpG\n",
                  run.err)
            << c.name;
        // A view written before the bad line was found would pass for a complete one.
        EXPECT_FALSE(std::filesystem::exists(folder.file("view.dpl"))) << c.name;
    }
}

// When two marks meet in a cell, the symbol decides which one stays, not the order of the lines.
// The cases rank C over S, S over c, c over s, and t over the caret. Marks meet only in the same
// cell, so one position can hold different symbols at different places or on different strands, as
// the last case shows.
TEST(BuildConflicts, AClosedSymbolStaysOverAnOpenOneInEitherOrder) {
    checkCases({
        {"open first", "30\t+\tmajor\tc\n30\t+\tmajor\tC\n", {}, {{3, 20, 'C'}}},
        {"closed first", "30\t+\tmajor\tC\n30\t+\tmajor\tc\n", {}, {{3, 20, 'C'}}},
        {"closed square over open circle",
         "30\t+\tmajor\tc\n30\t+\tmajor\tS\n",
         {},
         {{3, 20, 'S'}}},
        {"closed circle over closed square",
         "30\t-\tminor\tS\n30\t-\tminor\tC\n",
         {},
         {{8, 20, 'C'}}},
        {"open circle over open square",
         "30\t+\tbeside\ts\n30\t+\tbeside\tc\n",
         {},
         {{1, 20, 'c'}}},
        {"triangle over caret", "30\t+\tbeside\t^\n30\t+\tbeside\tt\n", {}, {{1, 20, 't'}}},
        {"different places do not meet",
         "30\t+\tmajor\tc\n30\t+\tminor\tC\n30\t-\tmajor\tS\n",
         {},
         {{3, 20, 'c'}, {4, 20, 'C'}, {7, 20, 'S'}}},
    });
}

// The first file puts open circles at positions 30 and 31, and the second closed ones at bases 30
// to 32. Only base 32 finds its cell free, so the second file counts 1 mark placed and 2 in
// conflict, although its closed symbols win both of those cells.
TEST(BuildConflicts, MarksOfTwoFilesMeetAndAreCounted) {
    TempDir folder;
    BuildRun run =
        runBuild({folder.write("demo.seq", demoSequenceFile()), "--start", "11", "--marks",
                  folder.write("a.tsv", "30\t+\tmajor\tc\n31\t+\tmajor\tc\n"), "--marks",
                  folder.write("b.bed", "s\t29\t32\tmajor:C\t0\t+\n"), "-o", "-"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(rowsAre(run.out, {{3, 20, 'C'}, {3, 21, 'C'}, {3, 22, 'C'}}));
    EXPECT_NE(std::string::npos,
              run.err.find("b.bed' (BED): 1 line read, 1 mark placed, 0 outside the window, "
                           "0 below the thresholds, 2 in conflict\n"))
        << run.err;
}

// The numbers in the message add up from the lines below: one + call and both halves of the call
// at start 88 are placed, which makes 3. The call at start 200 and both halves of that at start 90
// are outside, another 3. The 9 lines read include the comment line. The call with code h is
// counted as a line, not as a mark.
TEST(BuildSummary, CountsEveryMarkOnceAndEndsWithTheWindow) {
    // Marks are bases on strands: a "." call marks two, the C of its CpG on either strand.
    const std::string marks = methylLine(20, "m", "+", 9, "90") +   // placed
                              methylLine(22, "m", "+", 9, "10") +   // below the low mark
                              methylLine(24, "m", "+", 3, "90") +   // too little covered
                              methylLine(23, "h", "+", 9, "90") +   // another code
                              methylLine(20, "m", "+", 9, "60") +   // meets the first
                              methylLine(200, "m", "-", 9, "90") +  // outside
                              "# a comment\n" +
                              methylLine(88, "m", ".", 9, "75") +  // columns 79 and 80
                              methylLine(90, "m", ".", 9, "75");   // just outside, both
    TempDir folder;
    BuildRun run = runBuild({folder.write("cpg.seq", cpgSequenceFile()), "--start", "11", "--marks",
                             folder.write("calls.bed", marks), "-o", folder.file("view.dpl")});
    ASSERT_EQ(0, run.status) << run.err;
    // Comparing the whole of standard error also fixes the order of the messages: the summary of
    // the marks file first, then the line on the view.
    EXPECT_EQ("duplora-build: '" + folder.file("calls.bed") +
                  "' (bedMethyl): 9 lines read, 3 marks placed, 3 outside the window, 2 below "
                  "the thresholds, 1 in conflict, 1 line of other codes\n"
                  "duplora-build: wrote '" +
                  folder.file("view.dpl") + "' of cpg.seq bases 11-90: 3 cells marked\n",
              run.err);
    std::vector<std::string> records = viewRecords(folder.read("view.dpl"));
    // A view has ten records; the first holds the bases and the second the comment, which by
    // default gives the sequence file and the window.
    ASSERT_EQ(10u, records.size());
    EXPECT_EQ("cpg.seq bases 11-90", records[1]);
}

// Without --comment the text is the file's name and the bases shown, and it follows the window:
// from base 30 only 71 bases are left of the 100, so it ends at 100 rather than 109. A given
// comment is changed to suit the view: double quotes become single ones, and a character of two
// UTF-8 bytes becomes one byte.
TEST(BuildComment, TheOptionReplacesWhereTheWindowLies) {
    struct CommentCase {
        std::vector<std::string> options;
        const char* comment;
    };
    // The literals are broken after each hex escape because such an escape takes in every hex
    // digit that follows: "\xB1" with a 2 right behind it would be read as one longer number, and
    // C is a hex digit too.
    const CommentCase cases[] = {
        {{}, "demo.seq bases 1-80"},
        {{"--start", "30"}, "demo.seq bases 30-100"},
        {{"--comment", "CpG island, \"hemi\" methylated"}, "CpG island, 'hemi' methylated"},
        {{"--comment", "\xC2\xB1"
                       "2 bases, 5\xC2\xB0"
                       "C"},
         "\xF1"
         "2 bases, 5"
         "\xF8"
         "C"},
    };
    for (const CommentCase& c : cases) {
        TempDir folder;
        std::vector<std::string> arguments = {folder.write("demo.seq", demoSequenceFile())};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"-o", "-"});
        BuildRun run = runBuild(arguments);
        std::vector<std::string> records = viewRecords(run.out);
        // This has to stop the test, since records[1] is read next and does not exist when the run
        // failed.
        ASSERT_EQ(10u, records.size()) << run.err;
        EXPECT_EQ(c.comment, records[1]);
    }
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// The BED lines cover bases 99 to 105 on + and base 30 on -, eight marks in all. Bases 99, 100 and
// 30 are in the window and the other five are past the end of the sequence, which is counted as
// outside and is no error.
TEST(BuildWindow, AWindowCutShortByTheSequencesEndEndsItsMarksThere) {
    TempDir folder;
    BuildRun run =
        runBuild({folder.write("demo.seq", demoSequenceFile()), "--start", "30", "--marks",
                  folder.write("m.bed", "s\t98\t105\tbackbone:S\t0\t+\n"
                                        "s\t29\t30\tminor:c\t0\t-\n"),
                  "-o", "-"});
    ASSERT_EQ(0, run.status) << run.err;
    // Bases 30 to 100: 71 columns. Positions 99 and 100 are columns 70 and 71; 101 to 105
    // lie past the sequence.
    EXPECT_TRUE(rowsAre(run.out, {{2, 70, 'S'}, {2, 71, 'S'}, {8, 1, 'c'}}));
    EXPECT_NE(std::string::npos, run.err.find("3 marks placed, 5 outside the window")) << run.err;
    std::vector<std::string> records = viewRecords(run.out);
    ASSERT_EQ(10u, records.size());
    // The record of bases is as long as the bases that exist and is not filled up to 80.
    EXPECT_EQ(71u, records[0].size());
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// A command line spells names as the file system does; the sequence is read all the same,
// and the default comment shows the name in the view's own characters.
TEST(BuildNames, NamesWithAccentsAreReadAsTheSystemSpellsThem) {
    TempDir folder;
    // The two bytes C3 A9 are one accented letter in UTF-8. The literal is broken before "es"
    // because e is a hex digit and would otherwise become part of the escape.
    std::filesystem::create_directory(folder.path() / "donn\xC3\xA9"
                                                      "es");
    const std::string sequence = folder.write("donn\xC3\xA9"
                                              "es/s\xC3\xA9q.seq",
                                              demoSequenceFile());
    const std::string marks = folder.write("donn\xC3\xA9"
                                           "es/marqu\xC3\xA9"
                                           "s.tsv",
                                           "2\t+\tmajor\tC\n");
    // No --start is given, so the window begins at base 1 and position 2 of the marks table is
    // column 2.
    BuildRun run = runBuild({sequence, "--marks", marks, "-o", "-"});
    std::vector<std::string> records = viewRecords(run.out);
    ASSERT_EQ(10u, records.size()) << run.err;
    EXPECT_TRUE(rowsAre(run.out, {{3, 2, 'C'}}));
    EXPECT_EQ("GATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGAT",
              records[0]);
    // The accented letter takes two bytes in the file's name but one, 82, in the comment, and the
    // folder is left out.
    EXPECT_EQ("s\x82q.seq bases 1-80", records[1]);
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// A view replaced by a build is kept as NAME~, as the program's save keeps it: a view edited
// by hand is not lost to a build over it. The same view again leaves NAME~ as it was.
TEST(BuildOutput, AReplacedViewIsKeptAsABackup) {
    // The order matters: the first build replaces the text edited by hand and moves it to
    // hand.dpl~. The second build makes the same view; if it made a backup as well, the earlier
    // result would take the place of the text edited by hand, and that text would be gone.
    TempDir folder;
    const std::string sequence = folder.write("demo.seq", demoSequenceFile());
    const std::string hand = folder.write("hand.dpl", "the view edited by hand");
    ASSERT_EQ(0, runBuild({sequence, "--start", "11", "-o", hand}).status);
    EXPECT_EQ("the view edited by hand", folder.read("hand.dpl~"));
    const std::string built = folder.read("hand.dpl");
    // at(0) throws when there are no records, so a broken view fails the test instead of reading
    // past the end.
    EXPECT_EQ(kDemoWindow, viewRecords(built).at(0));
    ASSERT_EQ(0, runBuild({sequence, "--start", "11", "-o", hand}).status);
    EXPECT_EQ("the view edited by hand", folder.read("hand.dpl~"));
    EXPECT_EQ(built, folder.read("hand.dpl"));
}

// -o DIR/ names the view as the program's save would by default: a GCG file's name, a
// named record's window with its record and first base, so that windows of one FASTA get
// files of their own.
TEST(BuildOutput, AFolderGetsTheViewUnderItsDefaultName) {
    TempDir folder;
    folder.write("demo.seq", demoSequenceFile());
    folder.write("genome.fa",
                 ">chrA\n" + std::string(200, 'C') + "\n>chr|B\n" + std::string(100, 'G') + "\n");
    std::filesystem::create_directory(folder.path() / "views");
    // The expected names show the rules: the file's name without its extension is put in capitals,
    // while the record's name keeps its case. The | in chr|B becomes an underscore. The first base
    // comes from --start or from the stretch in the argument, and the GCG file's name carries no
    // base although --start 11 is given.
    const struct {
        std::vector<std::string> arguments;
        const char* name;
    } cases[] = {
        {{"demo.seq", "--start", "11"}, "DEMO.DPL"},
        {{"genome.fa:chrA", "--start", "5"}, "GENOME_chrA_5.DPL"},
        {{"genome.fa:chrA:101-180"}, "GENOME_chrA_101.DPL"},
        {{"genome.fa:chr|B", "--start", "21"}, "GENOME_chr_B_21.DPL"},
    };
    for (const auto& c : cases) {
        // Once the folder exists it is taken for a folder with or without the slash at its end.
        for (const char* output : {"views/", "views"}) {
            std::vector<std::string> arguments;
            // The builder is not started inside the temporary folder here, so inputs need their
            // full path. Options and their numbers must stay as they are; they are told apart by a
            // leading "-" or a leading digit, so no input in the table may begin with either.
            for (const std::string& argument : c.arguments)
                arguments.push_back(argument.starts_with("-") || std::isdigit(argument[0])
                                        ? argument
                                        : folder.file(argument));
            arguments.push_back("-o");
            arguments.push_back(folder.file(output));
            const BuildRun run = runBuild(arguments);
            EXPECT_EQ(0, run.status) << c.name << "\n" << run.err;
            EXPECT_NE(std::string::npos, run.err.find("views/" + std::string(c.name)))
                << c.name << "\n"
                << run.err;
            EXPECT_EQ(10u, viewRecords(folder.read("views/" + std::string(c.name))).size())
                << c.name;
        }
    }
}

// The default name in the folder may not be an input either: a marks file of that name stays.
TEST(BuildOutput, TheDefaultNameInAFolderIsNoInput) {
    TempDir folder;
    // Relative names are used so that the message can be compared word for word, without the
    // temporary folder's path.
    WorkingDirectory inside(folder.path());
    folder.write("demo.seq", demoSequenceFile());
    std::filesystem::create_directory(folder.path() / "views");
    folder.write("views/DEMO.DPL", "12\t+\tmajor\tC\n");
    // The argument "views/" is not itself an input. The clash shows only when the default name
    // DEMO.DPL has been added to it, so the check has to come after that step and before anything
    // is written.
    const BuildRun run = runBuild({"demo.seq", "--marks", "views/DEMO.DPL", "-o", "views/"});
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("duplora-build: the output 'views/DEMO.DPL' is the marks file 'views/DEMO.DPL'\n",
              run.err);
    EXPECT_EQ("12\t+\tmajor\tC\n", folder.read("views/DEMO.DPL"));
}

}  // namespace
}  // namespace duplora
