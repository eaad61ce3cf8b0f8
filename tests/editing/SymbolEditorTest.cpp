/*
 * Runs the symbol editor for one strand on a scripted terminal and checks the stored rows, the
 * screen and the cursor. A strand has four modification rows, numbered 1 to 4 for forward and 5 to
 * 8 for reverse, shown on screen rows 13, 16, 19 and 22 under the strand line on row 10. Keys are
 * queued first, and the terminal keeps the screen of each wait: the first shows the state on
 * entry, the last the state after the keys, while Esc is awaited. Apart from storing symbols, the
 * editor fills an empty row as soon as the cursor enters it and highlights the base in the
 * cursor's column.
 */
#include "editing/SymbolEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "editing/EditorStrands.h"
#include "editing/WaitRecordingTerminal.h"

namespace duplora {
namespace {

using namespace keys;

using namespace editor_strands;
// A bar at each tenth column, the last at 80, to count places by.
constexpr const char* kRuler =
    "         |         |         |         |         |         |         |         |";

// The eight modification rows are left empty, which the tests of row filling rely on.
ViewInfo viewWithStrands() {
    ViewInfo view;
    view.forwardStrand = kForward;
    view.reverseStrand = kReverse;
    return view;
}

// Runs the editor on the keys, then Esc.
void runEditor(WaitRecordingTerminal& terminal, ViewInfo& view, Strand strand,
               const std::vector<KeyCode>& keys) {
    // The queue must be complete before the editor starts, because it runs until it reads Esc and
    // returns after that.
    for (KeyCode key : keys)
        terminal.press(key);
    terminal.press(kEscape);
    Console console{terminal};
    runSymbolEditor(console, view, strand);
}

// Down keeps the column, so the moves can be given as rows first and columns after: two downs and
// column 80 give 2 Down and 79 Right, which ends at screen row 19. The column must be at least 1,
// where the cursor starts.
std::vector<KeyCode> movesTo(int downs, int column) {
    std::vector<KeyCode> moves(static_cast<std::size_t>(downs), kDown);
    moves.insert(moves.end(), static_cast<std::size_t>(column - 1), kRight);
    return moves;
}

TEST(SymbolEditor, DrawsTheForwardScreen) {
    ViewInfo view = viewWithStrands();
    view.modificationRow(2) = std::string("  C") + std::string(77, ' ');
    // A symbol in column 80 must show on its own row without moving the rows below.
    view.modificationRow(4) = std::string(79, ' ') + "^";
    // Row 6 belongs to the reverse strand, so none of its x may appear here.
    view.modificationRow(6) = std::string(80, 'x');
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, Strand::Forward, {});
    const CellGrid& grid = terminal.shownAtWaits().front().grid;
    const char* expected[] = {
        "     Use the left and right arrow keys to move the cursor to the base pair",
        "where modification symbols should appear.  Select the character code that",
        "corresponds to the symbol to be drawn on the helix.  Press <ENTER> to advance",
        "to the next place on the plot that symbols should appear.  <Home> and <End>",
        "move the cursor to the begining and end of the line, respectively.  <TAB> ad-",
        "vances 10 spaces.  After all symbols have been placed, press <ESC> to continue.",
        "  'C' = closed circle    'c' = opened circle       'S' = closed square",
        "  's' = opened square    't' = opened triangle     '^' = carat",
        "----------------------------------FORWARD STRAND--------------------------------",
        kForward,
        kRuler,
        "Modifications to be shown above the sequence:",
        "",
        kRuler,
        "Modifications to be shown on the sugar-phosphate backbone:",
        "  C",
        kRuler,
        "Modifications to be shown in the Major groove:",
        "",
        kRuler,
        "Modifications to be shown in the Minor groove:",
        "                                                                               ^",
        kRuler,
        "",
        "",
    };
    for (int row = 1; row <= kRows; ++row)
        EXPECT_EQ(expected[row - 1], grid.rowText(row)) << "row " << row;
}

TEST(SymbolEditor, DrawsTheReverseScreen) {
    ViewInfo view = viewWithStrands();
    // A forward row, full of x, which must not show on the reverse screen.
    view.modificationRow(1) = std::string(80, 'x');
    view.modificationRow(5) = "S" + std::string(79, ' ');
    // Row 8 is the fourth of the reverse strand and so comes on screen row 22, with the t in
    // column 41.
    view.modificationRow(8) = std::string(40, ' ') + "t" + std::string(39, ' ');
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, Strand::Reverse, {});
    const CellGrid& grid = terminal.shownAtWaits().front().grid;
    EXPECT_EQ("----------------------------------REVERSE STRAND--------------------------------",
              grid.rowText(9));
    EXPECT_EQ(kReverse, grid.rowText(10));
    // The heading of the first row differs between the strands: below the sequence here, above it
    // for the forward strand.
    EXPECT_EQ("Modifications to be shown below the sequence:", grid.rowText(12));
    EXPECT_EQ("S", grid.rowText(13));
    EXPECT_EQ("", grid.rowText(16));
    EXPECT_EQ("", grid.rowText(19));
    EXPECT_EQ(std::string(40, ' ') + "t", grid.rowText(22));
    EXPECT_EQ(kRuler, grid.rowText(23));
}

// The highlight starts with the first key handled: on entry no cell is reversed although the
// cursor stands in column 1, and after Right the base in column 2 is.
TEST(SymbolEditor, ShowsNoHighlightBeforeTheFirstKey) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, Strand::Forward, {kRight});
    const ShownAtWait& first = terminal.shownAtWaits().front();
    for (int row = 1; row <= kRows; ++row)
        EXPECT_EQ(std::vector<int>{}, reversedColumns(first.grid, row)) << "row " << row;
    EXPECT_EQ((CellPos{13, 1}), first.cursor);
    EXPECT_TRUE(first.cursorVisible);
    EXPECT_EQ(std::vector<int>{2}, reversedColumns(terminal.atLastWait().grid, 10));
}

// One key, or a few, pressed at a given row and column, with the place of the cursor and the
// single character expected to change.
struct SymbolKeyCase {
    const char* what;
    int downs;   // Down keys to reach the row
    int column;  // the column the key is pressed at
    std::vector<KeyCode> keys;
    CellPos cursor;     // where the cursor then waits
    // With 0 here the stored character is not looked at.
    int changedColumn;  // the column of the row that changed, 0 for none
    char storedCharacter;
};

// Tab moves ten columns if that stays within 80, and otherwise not at all. Backspace steps left
// and blanks the column it reaches. Del blanks its column and moves on, so from 5 the cursor goes
// to 6. Other characters are stored whether or not they stand for a symbol, up to code 254, while
// 255 is ignored. Enter goes to column 1 of the next row; Down and Up keep the column. Both ways
// wrap around, so from the fourth row, on screen row 22, Down leads to row 13.
const SymbolKeyCase kSymbolKeyCases[] = {
    {"Tab at 61", 0, 61, {kTab}, {13, 71}, 0, 0},
    {"Tab at 70", 0, 70, {kTab}, {13, 80}, 0, 0},
    {"Tab at 71", 0, 71, {kTab}, {13, 71}, 0, 0},
    {"Tab at 75", 0, 75, {kTab}, {13, 75}, 0, 0},
    {"Tab at 1", 0, 1, {kTab}, {13, 11}, 0, 0},
    {"Backspace at 1", 0, 1, {kBackspace}, {13, 1}, 0, 0},
    {"Backspace at 10", 0, 10, {kBackspace}, {13, 9}, 9, ' '},
    {"Backspace at 80", 2, 80, {kBackspace}, {19, 79}, 79, ' '},
    {"Del at 5", 0, 5, {kDelete}, {13, 6}, 5, ' '},
    {"Del at 80", 0, 80, {kDelete}, {13, 80}, 80, ' '},
    {"End", 1, 30, {kEnd}, {16, 80}, 0, 0},
    {"Home", 0, 30, {kHome}, {13, 1}, 0, 0},
    {"a symbol at 1", 0, 1, {'C'}, {13, 2}, 1, 'C'},
    {"a character that draws nothing", 3, 7, {'7'}, {22, 8}, 7, '7'},
    {"a space erases and moves on", 0, 3, {' '}, {13, 4}, 3, ' '},
    {"typing at 80", 0, 80, {'x'}, {13, 80}, 80, 'x'},
    {"typing twice at 80", 0, 80, {'x', 'y'}, {13, 80}, 80, 'y'},
    {"code 254", 0, 12, {254}, {13, 13}, 12, '\xfe'},
    {"Left at 1", 0, 1, {kLeft}, {13, 1}, 0, 0},
    {"Left at 40", 0, 40, {kLeft}, {13, 39}, 0, 0},
    {"Right at 80", 0, 80, {kRight}, {13, 80}, 0, 0},
    {"Enter on row 1", 0, 5, {kEnter}, {16, 1}, 0, 0},
    {"Enter on row 4", 3, 5, {kEnter}, {13, 1}, 0, 0},
    {"Down on row 2", 1, 5, {kDown}, {19, 5}, 0, 0},
    {"Down on row 4", 3, 5, {kDown}, {13, 5}, 0, 0},
    {"Up on row 1", 0, 5, {kUp}, {22, 5}, 0, 0},
    {"Up on row 3", 2, 5, {kUp}, {16, 5}, 0, 0},
    {"F1", 0, 5, {kF1}, {13, 5}, 0, 0},
    {"PgUp", 0, 5, {kPageUp}, {13, 5}, 0, 0},
    {"Insert", 0, 5, {kInsert}, {13, 5}, 0, 0},
    {"code 255", 0, 5, {255}, {13, 5}, 0, 0},
    {"Ctrl+A", 0, 5, {1}, {13, 5}, 0, 0},
};

TEST(SymbolEditor, KeyTable) {
    for (const SymbolKeyCase& c : kSymbolKeyCases) {
        ViewInfo view = viewWithStrands();
        // Digits in all four rows make a change in a wrong row or column visible, and rows with
        // text are not filled with spaces on entry.
        for (int row = 1; row <= 4; ++row)
            view.modificationRow(row) = kDigits;
        std::vector<KeyCode> keys = movesTo(c.downs, c.column);
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        WaitRecordingTerminal terminal;
        runEditor(terminal, view, Strand::Forward, keys);

        const ShownAtWait& shown = terminal.atLastWait();
        EXPECT_EQ(c.cursor, shown.cursor) << c.what;
        EXPECT_TRUE(shown.cursorVisible) << c.what;
        // On the strand line exactly the cursor's column is reversed, whichever of the four rows
        // the cursor is on.
        EXPECT_EQ(std::vector<int>{c.cursor.column}, reversedColumns(shown.grid, 10)) << c.what;
        // The highlight changes colours and must leave the letter as it is.
        EXPECT_EQ(kForward[c.cursor.column - 1], shown.grid.at(10, c.cursor.column).byte) << c.what;
        for (int row = 1; row <= 4; ++row) {
            std::string expected = kDigits;
            // The row worked on is one more than the number of Downs. Backspace at column 80 after
            // two Downs thus changes column 79 of row 3 and nothing else.
            if (row == c.downs + 1 && c.changedColumn != 0)
                expected[static_cast<std::size_t>(c.changedColumn - 1)] = c.storedCharacter;
            EXPECT_EQ(expected, view.modificationRow(row)) << c.what << ", row " << row;
            // Row 1 is on screen row 13, row 4 on row 22. The full text is compared so that a
            // blank in column 80 counts.
            EXPECT_EQ(expected, fullRowText(shown.grid, 10 + 3 * row)) << c.what << ", row " << row;
            EXPECT_EQ(std::vector<int>{}, reversedColumns(shown.grid, 10 + 3 * row)) << c.what;
        }
    }
}

// Keys that travel between the rows; an x typed afterwards marks where the cursor ended up.
struct RowCycleCase {
    Strand strand;
    std::vector<KeyCode> keys;  // then x is typed
    int rowNumber;              // the row that receives the x
    int column;
    int screenRow;
};

// The cycle stays within the strand: Up from row 1 leads to row 4, and Up from row 5 to row 8.
// Five Downs pass 2, 3, 4 and 1 and end on row 2. Enter also goes back to column 1, which the
// second case shows after two steps to the right.
const RowCycleCase kRowCycleCases[] = {
    {Strand::Forward, {}, 1, 1, 13},
    {Strand::Forward, {kRight, kRight, kEnter}, 2, 1, 16},
    {Strand::Forward, {kRight, kDown}, 2, 2, 16},
    {Strand::Forward, {kRight, kUp}, 4, 2, 22},
    {Strand::Forward, {kEnter, kEnter, kEnter, kEnter}, 1, 1, 13},
    {Strand::Forward, {kDown, kDown, kDown, kDown, kDown}, 2, 1, 16},
    {Strand::Reverse, {}, 5, 1, 13},
    {Strand::Reverse, {kDown}, 6, 1, 16},
    {Strand::Reverse, {kDown, kDown}, 7, 1, 19},
    {Strand::Reverse, {kRight, kUp}, 8, 2, 22},
    {Strand::Reverse, {kRight, kUp, kUp}, 7, 2, 19},
    {Strand::Reverse, {kEnter, kEnter, kEnter, kEnter}, 5, 1, 13},
};

TEST(SymbolEditor, EnterDownAndUpCycleThroughTheStrandsRows) {
    for (const RowCycleCase& c : kRowCycleCases) {
        ViewInfo view = viewWithStrands();
        std::vector<KeyCode> keys = c.keys;
        keys.push_back('x');
        WaitRecordingTerminal terminal;
        runEditor(terminal, view, c.strand, keys);
        // All eight rows are searched, so an x stored for the other strand would be found too.
        // Rows passed on the way may be empty or spaces; neither holds an x.
        for (int row = 1; row <= kModificationRowCount; ++row) {
            const std::string& text = view.modificationRow(row);
            bool hasX = text.find('x') != std::string::npos;
            EXPECT_EQ(row == c.rowNumber, hasX) << strandName(c.strand) << ", row " << row;
        }
        // The row was empty and has been filled on entry, so the x stands in a line of 80 spaces.
        std::string expected(80, ' ');
        expected[static_cast<std::size_t>(c.column - 1)] = 'x';
        EXPECT_EQ(expected, view.modificationRow(c.rowNumber)) << strandName(c.strand);
        EXPECT_EQ(expected, fullRowText(terminal.atLastWait().grid, c.screenRow))
            << strandName(c.strand);
    }
}

// Keys that move without typing, and the rows the cursor has been on by the end.
struct VisitCase {
    Strand strand;
    std::vector<KeyCode> keys;
    std::set<int> filledRows;  // rows that are 80 spaces afterwards; the others stay empty
};

// The first row is filled even when Esc is the first key. Two Ups on the reverse strand go from 5
// to 8 and then 7, so row 6 stays empty. Keys that move within a row fill no other.
const VisitCase kVisitCases[] = {
    {Strand::Forward, {}, {1}},
    {Strand::Forward, {kDown, kDown, kDown}, {1, 2, 3, 4}},
    {Strand::Forward, {kUp}, {1, 4}},
    {Strand::Forward, {kEnter}, {1, 2}},
    {Strand::Forward, {kRight, kTab, kEnd, kHome}, {1}},
    {Strand::Reverse, {}, {5}},
    {Strand::Reverse, {kDown}, {5, 6}},
    {Strand::Reverse, {kUp, kUp}, {5, 7, 8}},
};

TEST(SymbolEditor, VisitedRowsBecomeEightySpaces) {
    for (const VisitCase& c : kVisitCases) {
        ViewInfo view = viewWithStrands();
        WaitRecordingTerminal terminal;
        runEditor(terminal, view, c.strand, c.keys);
        for (int row = 1; row <= kModificationRowCount; ++row) {
            // A row not visited must still be an empty string, not spaces, though both look the
            // same on the screen.
            std::string expected = c.filledRows.count(row) ? std::string(80, ' ') : std::string();
            EXPECT_EQ(expected, view.modificationRow(row))
                << strandName(c.strand) << ", row " << row;
        }
    }
}

// Looks at the view during the run, not after it, since the final state cannot tell when a row was
// filled.
TEST(SymbolEditor, ARowIsFilledBeforeItsKeyIsAwaited) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    std::vector<std::array<ModificationRow, 4>> rowsAtWaits;
    // Called at each wait for a key, while the editor is still running, and copies the rows as
    // they are at that moment.
    terminal.onWait = [&] {
        rowsAtWaits.push_back({view.modificationRow(1), view.modificationRow(2),
                               view.modificationRow(3), view.modificationRow(4)});
    };
    runEditor(terminal, view, Strand::Forward, {kDown});
    const std::string spaces(80, ' ');
    // One wait for Down and one for Esc.
    ASSERT_EQ(2u, rowsAtWaits.size());
    // Row 1 is full before the first key is read, and row 2 is still empty until Down has moved
    // there.
    EXPECT_EQ((std::array<ModificationRow, 4>{spaces, "", "", ""}), rowsAtWaits[0]);
    EXPECT_EQ((std::array<ModificationRow, 4>{spaces, spaces, "", ""}), rowsAtWaits[1]);
}

// The cells of two screens that differ.
std::set<std::pair<int, int>> changedCells(const CellGrid& before, const CellGrid& after) {
    // Whole cells are compared, so a change of colours alone counts: a highlight that moves shows
    // up as the cell it left and the cell it reached.
    std::set<std::pair<int, int>> cells;
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            if (!(before.at(row, column) == after.at(row, column)))
                cells.insert({row, column});
    return cells;
}

// A key and the screen cells, as row and column, that may differ between the wait before it and
// the wait after it.
struct ChangedCellsStep {
    KeyCode key;
    std::set<std::pair<int, int>> cells;
};

TEST(SymbolEditor, EachKeyChangesOnlyItsOwnCells) {
    // The first Right changes one cell, because nothing was highlighted before it; C then changes
    // its own cell and moves the highlight from column 2 to 3. Down changes no cell, since the
    // column stays and the new row is filled with blanks. Backspace clears the s in column 3 and
    // takes the highlight back there. At column 80 the caret changes its own cell alone, as the
    // cursor cannot advance.
    const ChangedCellsStep steps[] = {
        {kRight, {{10, 2}}},
        {'C', {{10, 2}, {10, 3}, {13, 2}}},
        {kDown, {}},
        {'s', {{10, 3}, {10, 4}, {16, 3}}},
        {kBackspace, {{10, 3}, {10, 4}, {16, 3}}},
        {kEnd, {{10, 3}, {10, 80}}},
        {kF1, {}},
        {'^', {{16, 80}}},
        {kHome, {{10, 1}, {10, 80}}},
    };
    ViewInfo view = viewWithStrands();
    std::vector<KeyCode> keys;
    for (const ChangedCellsStep& step : steps)
        keys.push_back(step.key);
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, Strand::Forward, keys);
    const std::vector<ShownAtWait>& shown = terminal.shownAtWaits();
    // One wait more than there are steps, the last being for Esc, so index + 1 in the loop stays
    // in range.
    ASSERT_EQ(std::size(steps) + 1, shown.size());
    for (std::size_t index = 0; index < std::size(steps); ++index)
        EXPECT_EQ(steps[index].cells, changedCells(shown[index].grid, shown[index + 1].grid))
            << "key " << steps[index].key;
}

// The highlight belongs to the strand line; symbols just typed must not take over its colours. C
// and c fill columns 1 and 2, and Down keeps column 3 for the S.
TEST(SymbolEditor, TypedSymbolsAreInNormalColours) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, Strand::Forward, {'C', 'c', kDown, 'S'});
    const CellGrid& grid = terminal.atLastWait().grid;
    for (CellPos cell : {CellPos{13, 1}, CellPos{13, 2}, CellPos{16, 3}})
        EXPECT_EQ(kNormalColours, grid.at(cell.row, cell.column).colours)
            << cell.row << "," << cell.column;
    EXPECT_EQ("Cc", grid.rowText(13));
    EXPECT_EQ("  S", grid.rowText(16));
}

// Keys used on a strand of seven bases, shorter than the 80 columns the cursor can reach.
struct ShortStrandCase {
    std::vector<KeyCode> keys;
    std::vector<int> reversed;  // the highlighted columns of the strand line
};

// Six steps reach column 7, the last base; a seventh leaves the strand and the highlight goes out.
// End followed by Home brings it back on column 1.
const ShortStrandCase kShortStrandCases[] = {
    {{kRight, kRight, kRight, kRight, kRight, kRight}, {7}},
    {{kRight, kRight, kRight, kRight, kRight, kRight, kRight}, {}},
    {{kTab}, {}},
    {{kEnd}, {}},
    {{kEnd, kHome}, {1}},
    {{kEnd, 'C'}, {}},
};

TEST(SymbolEditor, ColumnsPastAShortStrandHaveNoBaseToHighlight) {
    for (const ShortStrandCase& c : kShortStrandCases) {
        ViewInfo view;
        view.forwardStrand = "GATTACA";
        WaitRecordingTerminal terminal;
        runEditor(terminal, view, Strand::Forward, c.keys);
        const CellGrid& grid = terminal.atLastWait().grid;
        EXPECT_EQ(c.reversed, reversedColumns(grid, 10)) << "keys " << c.keys.size();
        // Moving past the end must not add cells to the strand line or leave any behind.
        EXPECT_EQ("GATTACA", grid.rowText(10)) << "keys " << c.keys.size();
    }
}

TEST(SymbolEditor, SymbolsPastAShortStrandAreInNormalColours) {
    ViewInfo view;
    view.forwardStrand = "GATTACA";
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, Strand::Forward,
              {kTab, kLeft, kLeft, kLeft, kLeft, kRight, 'x', 'y'});
    const CellGrid& grid = terminal.atLastWait().grid;
    EXPECT_EQ("       xy", grid.rowText(13));
    EXPECT_EQ(kNormalColours, grid.at(13, 8).colours);
    EXPECT_EQ(kNormalColours, grid.at(13, 9).colours);
    EXPECT_EQ(std::vector<int>{}, reversedColumns(grid, 10));
}

TEST(SymbolEditor, StoresPastTheEndOfAShortStrand) {
    ViewInfo view;
    view.forwardStrand = "GATTACA";
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, Strand::Forward, {kEnd, 'C', kLeft, kLeft, 't'});
    // C goes to column 80, where the cursor stays; two Lefts lead to 78 for the t. Symbols are
    // thus stored across all 80 columns, however short the strand is.
    EXPECT_EQ(std::string(77, ' ') + "t C", view.modificationRow(1));
}

TEST(SymbolEditor, AnotherVisitShowsTheSymbolsTypedBefore) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    // C goes to column 2 and moves the cursor to 3; Down keeps that, Tab leads to 13, and the
    // caret is stored there in row 2.
    terminal.press({kRight, 'C', kDown, kTab, '^', kEscape});
    // Ends the second visit, which reads from the same queue.
    terminal.press(kEscape);
    Console console{terminal};
    runSymbolEditor(console, view, Strand::Forward);
    std::size_t firstWaitOfSecondVisit = terminal.shownAtWaits().size();
    runSymbolEditor(console, view, Strand::Forward);
    const ShownAtWait& shown = terminal.shownAtWaits()[firstWaitOfSecondVisit];
    EXPECT_EQ(" C", shown.grid.rowText(13));
    EXPECT_EQ(std::string(12, ' ') + "^", shown.grid.rowText(16));
    EXPECT_EQ((CellPos{13, 1}), shown.cursor);
    // The new visit starts without a highlight again, like the first one.
    EXPECT_EQ(std::vector<int>{}, reversedColumns(shown.grid, 10));
}

TEST(SymbolEditor, EndsOnEscapeWithoutTouchingTheOtherStrand) {
    ViewInfo view = viewWithStrands();
    view.commentLine = "note";
    // The first row of the other strand holds digits and the rest are empty, so both a changed
    // character and a row filled by mistake would show.
    view.modificationRow(5) = kDigits;
    WaitRecordingTerminal terminal;
    // Four Downs lead through all four forward rows and back to row 1, never on to row 5.
    runEditor(terminal, view, Strand::Forward, {'C', kDown, kDown, kDown, kDown, 'c'});
    EXPECT_EQ(0u, terminal.keysLeft());
    EXPECT_EQ(kDigits, view.modificationRow(5));
    for (int row = 6; row <= 8; ++row)
        EXPECT_EQ("", view.modificationRow(row)) << row;
    EXPECT_EQ("note", view.commentLine);
    EXPECT_EQ(kForward, view.forwardStrand);
    EXPECT_EQ(kReverse, view.reverseStrand);
}

// A strand or symbol row longer than the screen is cut at 80 columns when shown; the rulers on
// rows 11 and 14 would be pushed down or overwritten if the text ran on.
TEST(SymbolEditor, LongLinesKeepTheirScreenRows) {
    ViewInfo view;
    view.forwardStrand = std::string(90, 'A');
    view.modificationRow(1) = std::string(100, 'x');
    WaitRecordingTerminal terminal;
    // End means column 80 even though the stored row has 100 characters, so C replaces the x there
    // and the 20 characters behind it stay.
    runEditor(terminal, view, Strand::Forward, {kEnd, 'C', kEnd});
    const ShownAtWait& shown = terminal.atLastWait();
    EXPECT_EQ(std::string(80, 'A'), shown.grid.rowText(10));
    EXPECT_EQ(kRuler, shown.grid.rowText(11));
    EXPECT_EQ(std::string(79, 'x') + "C", shown.grid.rowText(13));
    EXPECT_EQ(kRuler, shown.grid.rowText(14));
    EXPECT_EQ((CellPos{13, 80}), shown.cursor);
    EXPECT_EQ(std::string(79, 'x') + "C" + std::string(20, 'x'), view.modificationRow(1));
}

}  // namespace
}  // namespace duplora
