/*
 * Reads small marks texts into MarkedRows and checks the record of where each mark came from. A
 * read adds entries to two lists: origins, which tell the source, line and notes, and placed, with
 * one entry per marked cell that points to its origin by index. Each test that inspects these
 * lists calls keepOrigins before readMarksText, since rows not asked to keep origins leave both
 * lists empty. The last test looks at notes held by the placed mark itself, which depend on the
 * base under the cell.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "marks/MarkedRows.h"
#include "marks/MarksFile.h"
#include "marks/Reagents.h"

namespace duplora {
namespace {

// Covers positions 101 to 180, so a BED start s, counted from 0, lands in column s + 1 - 100:
// start 104 is position 105, column 5.
const MarksWindow kWindow{"chr2", 101, 80, {}};

// Turns the notes into a map so that a test can look them up by label whatever their order. Should
// a label come twice, the later value wins.
std::map<std::string, std::string> notesOf(const MarkOrigin& origin) {
    std::map<std::string, std::string> notes;
    for (const MarkNote& note : origin.notes)
        notes[note.label] = note.value;
    return notes;
}

// A call's columns are named as modkit names them, whether columns 10 on are split by tabs
// or by blanks, and every mark of a line refers to that line.
TEST(MarkOrigins, ABedMethylLineTellsItsCallWhicheverWayItsColumnsAreSplit) {
    const std::string lines =
        "# calls\n"
        "chr2\t104\t105\tm\t16\t+\t104\t105\t255,0,0\t16\t87.50\t14\t2\t0\t0\t1\t0\t3\n"
        "chr2\t110\t111\tm\t9\t-\t110\t111\t255,0,0\t9 33.33 3 6 0 0 0 1 0\n";
    MarksSettings settings;
    MarkedRows rows(kWindow.firstPosition, kWindow.length);
    rows.keepOrigins();
    readMarksText("calls.bed", lines, settings, kWindow, rows);
    const MarkOrigins& origins = rows.origins();
    ASSERT_EQ(2u, origins.origins.size());
    ASSERT_EQ(2u, origins.placed.size());

    struct Expected {
        std::string where;
        int column;
        char symbol;
        std::map<std::string, std::string> notes;
        double percent;
    };
    // The symbol follows the percentage under the default settings: 87.50 gives 'C' and 33.33
    // gives 'c'. The column follows the start: 110 is position 111, hence column 11.
    const Expected expected[] = {
        {"line 2",
         5,
         'C',
         {{"code", "m"},
          {"strand", "+"},
          {"coverage", "16"},
          {"percent modified", "87.50"},
          {"modified", "14"},
          {"canonical", "2"},
          {"failed", "1"},
          {"no call", "3"}},
         87.5},
        {"line 3",
         11,
         'c',
         {{"code", "m"},
          {"strand", "-"},
          {"coverage", "9"},
          {"percent modified", "33.33"},
          {"modified", "3"},
          {"canonical", "6"},
          {"differing", "1"},
          {"no call", "0"}},
         33.33},
    };
    for (std::size_t index = 0; index < 2; ++index) {
        const PlacedMark& placed = origins.placed[index];
        const MarkOrigin& origin = origins.origins[placed.origin];
        const Expected& want = expected[index];
        EXPECT_EQ("bedMethyl", origin.kind);
        EXPECT_EQ("calls.bed", origin.source);
        EXPECT_EQ(want.where, origin.where);
        EXPECT_EQ(want.column, placed.column);
        EXPECT_EQ(want.symbol, placed.symbol);
        const std::map<std::string, std::string> notes = notesOf(origin);
        // Only the labels listed above are compared, so further notes on the origin do not fail
        // the test; a missing label shows as "(none)".
        for (const auto& [label, value] : want.notes)
            EXPECT_EQ(value, notes.count(label) ? notes.at(label) : "(none)") << label;
        // Must stop the test when there is no percentage, because the next check dereferences it.
        ASSERT_TRUE(origin.percent);
        EXPECT_DOUBLE_EQ(want.percent, *origin.percent);
    }
}

// Two lines meeting in one cell both stay known; nothing is kept unless asked.
TEST(MarkOrigins, EachSourceOfACellIsKeptAndNoneWithoutBeingAsked) {
    // The first line covers positions 105 and 106 and the second only 106. That makes three placed
    // marks, and the last two share column 6.
    const std::string lines = "chr2\t104\t106\tmajor:c\t0\t+\nchr2\t105\t106\tmajor:C\t0\t+\n";
    MarkedRows rows(kWindow.firstPosition, kWindow.length);
    rows.keepOrigins();
    readMarksText("marks.bed", lines, MarksSettings{}, kWindow, rows);
    ASSERT_EQ(3u, rows.origins().placed.size());
    const PlacedMark& second = rows.origins().placed[2];
    EXPECT_EQ(6, second.column);
    EXPECT_EQ('C', second.symbol);
    EXPECT_EQ("line 2", rows.origins().origins[second.origin].where);
    EXPECT_EQ(rows.origins().placed[1].column, second.column);
    EXPECT_EQ("line 1", rows.origins().origins[rows.origins().placed[1].origin].where);

    MarkedRows plain(kWindow.firstPosition, kWindow.length);
    readMarksText("marks.bed", lines, MarksSettings{}, kWindow, plain);
    EXPECT_TRUE(plain.origins().placed.empty());
    EXPECT_TRUE(plain.origins().origins.empty());
}

// A reagent's mark names the atom it attacks on the base under it: DMS takes N7 of G and N3
// of A, on the reverse strand those of the complement.
TEST(MarkOrigins, AReagentsMarkNamesTheAtomOfItsBase) {
    MarksSettings settings;
    settings.reagent = reagentNamed("dms");
    // Built from the bases themselves, because the atom depends on the base: G, A, T and C stand
    // at 101 to 104, columns 1 to 4.
    MarkedRows rows(101, "GATC");
    rows.keepOrigins();
    readMarksText("dms.txt", "101 . . C\n102 . . C\n103 . . C\n104 . . C\n", settings,
                  MarksWindow{"", 101, 4, {}}, rows);
    std::map<std::pair<int, int>, std::string> targets;
    for (const PlacedMark& placed : rows.origins().placed)
        for (const MarkNote& note : placed.notes)
            if (note.label == "target")
                targets[{placed.row, placed.column}] = note.value;
    // Over T and C the reagent acts on the paired A and G, so columns 3 and 4 expect reverse rows.
    // Comparing whole maps also fails on a target in any other cell.
    const std::map<std::pair<int, int>, std::string> expected = {
        {{rowNumber(Strand::Forward, RowPlace::MajorGroove), 1}, "G N7"},
        {{rowNumber(Strand::Forward, RowPlace::MinorGroove), 2}, "A N3"},
        {{rowNumber(Strand::Reverse, RowPlace::MinorGroove), 3}, "A N3"},
        {{rowNumber(Strand::Reverse, RowPlace::MajorGroove), 4}, "G N7"},
    };
    EXPECT_EQ(expected, targets);
}

}  // namespace
}  // namespace duplora
