/*
 * Runs the comment line editor on a scripted terminal and checks both what it stores and what it
 * shows. Keys are queued before the editor starts, and the terminal keeps a copy of the screen and
 * cursor for each wait for a key. The first copy is therefore the screen as drawn on entry, and
 * the last one, taken while Esc is awaited, shows the effect of the keys before it. The comment
 * sits on screen row 9, with the forward strand on row 10 and the reverse strand on row 11.
 */
#include "editing/CommentLineEditor.h"

#include <gtest/gtest.h>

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
// What the screen view leaves in an empty comment line.
constexpr const char* kColumnNumbers =
    "1       10        20        30        40        50        60        70        80";

// The modification rows stay empty, so a test can tell whether the editor touched them.
ViewInfo viewWithComment(const std::string& comment) {
    ViewInfo view;
    view.forwardStrand = kForward;
    view.reverseStrand = kReverse;
    view.commentLine = comment;
    return view;
}

// Adds the closing Esc itself, so callers pass just the keys that edit.
void runEditor(WaitRecordingTerminal& terminal, ViewInfo& view, const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys)
        terminal.press(key);
    terminal.press(kEscape);
    Console console{terminal};
    runCommentLineEditor(console, view);
}

TEST(CommentLineEditor, DrawsItsScreen) {
    ViewInfo view = viewWithComment("Methylated by dam");
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, {});
    // The first wait comes before any key has acted.
    const ShownAtWait& shown = terminal.shownAtWaits().front();
    const char* expected[] = {
        "",
        "                                Comment Line",
        "",
        "     Enter text to be displayed above the sequence.  Press <ESC> when done.",
        "",
        "",
        "",
        "",
        "Methylated by dam",
        kForward,
        kReverse,
    };
    // Screen rows count from 1 and the array from 0.
    for (int row = 1; row <= 11; ++row)
        EXPECT_EQ(expected[row - 1], shown.grid.rowText(row)) << "row " << row;
    for (int row = 12; row <= kRows; ++row)
        EXPECT_EQ("", shown.grid.rowText(row)) << "row " << row;
    EXPECT_EQ((CellPos{9, 1}), shown.cursor);
    EXPECT_TRUE(shown.cursorVisible);
}

// Esc alone is enough: the empty line is filled on entry, before a key is typed. The screen text
// still compares as empty because rowText leaves out trailing blanks.
TEST(CommentLineEditor, AnEmptyCommentBecomesEightySpaces) {
    ViewInfo view = viewWithComment("");
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, {});
    EXPECT_EQ(std::string(80, ' '), view.commentLine);
    EXPECT_EQ("", terminal.shownAtWaits().front().grid.rowText(9));
    EXPECT_EQ((CellPos{9, 1}), terminal.shownAtWaits().front().cursor);
}

// One row of the key table: the keys are pressed from the given column on a line of digits, then
// the cursor and the whole line are compared.
struct CommentKeyCase {
    const char* what;
    int column;  // the column the keys start at
    std::vector<KeyCode> keys;
    int cursorColumn;
    const char* comment;  // the comment line afterwards
};

// Tab moves ten columns when that stays within 80, so 70 goes to 80 while 71 stays put. Typing
// replaces the character under the cursor instead of pushing the rest along. Backspace steps left
// and blanks the column it reaches; Del blanks the current column and stays there. At column 80
// the cursor does not advance, so a second character replaces the first. The keys in the last rows
// change neither text nor cursor.
const CommentKeyCase kCommentKeyCases[] = {
    {"Tab at 61", 61, {kTab}, 71, kDigits},
    {"Tab at 70", 70, {kTab}, 80, kDigits},
    {"Tab at 71", 71, {kTab}, 71, kDigits},
    {"Tab at 75", 75, {kTab}, 75, kDigits},
    {"Backspace at 1", 1, {kBackspace}, 1, kDigits},
    {"Backspace at 5",
     5,
     {kBackspace},
     4,
     "123 5678901234567890123456789012345678901234567890123456789012345678901234567890"},
    {"Backspace at 10",
     10,
     {kBackspace},
     9,
     "12345678 01234567890123456789012345678901234567890123456789012345678901234567890"},
    {"Del at 5",
     5,
     {kDelete},
     5,
     "1234 678901234567890123456789012345678901234567890123456789012345678901234567890"},
    {"Del at 80",
     80,
     {kDelete},
     80,
     "1234567890123456789012345678901234567890123456789012345678901234567890123456789 "},
    {"End", 30, {kEnd}, 80, kDigits},
    {"Home", 30, {kHome}, 1, kDigits},
    {"ABC",
     1,
     {'A', 'B', 'C'},
     4,
     "ABC45678901234567890123456789012345678901234567890123456789012345678901234567890"},
    {"typing at 80",
     80,
     {'x'},
     80,
     "1234567890123456789012345678901234567890123456789012345678901234567890123456789x"},
    {"typing twice at 80",
     80,
     {'x', 'y'},
     80,
     "1234567890123456789012345678901234567890123456789012345678901234567890123456789y"},
    {"a space",
     3,
     {' '},
     4,
     "12 45678901234567890123456789012345678901234567890123456789012345678901234567890"},
    {"Left at 1", 1, {kLeft}, 1, kDigits},
    {"Right at 80", 80, {kRight}, 80, kDigits},
    {"Enter", 7, {kEnter}, 7, kDigits},
    {"Up", 7, {kUp}, 7, kDigits},
    {"Down", 7, {kDown}, 7, kDigits},
    {"F1", 7, {kF1}, 7, kDigits},
    {"code 255", 7, {255}, 7, kDigits},
    {"Ctrl+A", 7, {1}, 7, kDigits},
};

TEST(CommentLineEditor, KeyTable) {
    for (const CommentKeyCase& c : kCommentKeyCases) {
        ViewInfo view = viewWithComment(kDigits);
        // The cursor starts at column 1, so column 61 takes 60 steps to the right.
        std::vector<KeyCode> keys(static_cast<std::size_t>(c.column - 1), kRight);
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        WaitRecordingTerminal terminal;
        runEditor(terminal, view, keys);
        const ShownAtWait& shown = terminal.atLastWait();
        EXPECT_EQ((CellPos{9, c.cursorColumn}), shown.cursor) << c.what;
        EXPECT_EQ(c.comment, view.commentLine) << c.what;
        // The full row is compared because rowText would lose the blank that Del leaves at column
        // 80.
        EXPECT_EQ(c.comment, fullRowText(shown.grid, 9)) << c.what;
        EXPECT_EQ(kForward, shown.grid.rowText(10)) << c.what;
        EXPECT_EQ(kReverse, shown.grid.rowText(11)) << c.what;
        // This editor marks its place with the cursor alone; no row has reversed cells.
        for (int row = 1; row <= kRows; ++row)
            EXPECT_EQ(std::vector<int>{}, reversedColumns(shown.grid, row)) << c.what;
    }
}

TEST(CommentLineEditor, EditsTheColumnNumbersLikeAnyText) {
    ViewInfo view = viewWithComment(kColumnNumbers);
    WaitRecordingTerminal terminal;
    // Right goes to column 2, where Del blanks a blank. Tab goes on to 12, X lands there, End goes
    // to 80, and Backspace blanks the 8 in column 79.
    runEditor(terminal, view, {kRight, kDelete, kTab, 'X', kEnd, kBackspace});
    EXPECT_EQ(kColumnNumbers, terminal.shownAtWaits().front().grid.rowText(9));
    const char* edited =
        "1       10 X      20        30        40        50        60        70         0";
    EXPECT_EQ(edited, view.commentLine);
    EXPECT_EQ(edited, terminal.atLastWait().grid.rowText(9));
}

TEST(CommentLineEditor, AnotherVisitShowsTheTextTypedBefore) {
    ViewInfo view = viewWithComment("");
    WaitRecordingTerminal terminal;
    terminal.type("ABC");
    // One Esc for each of the two visits; both runs read from the same queue.
    terminal.press({kEscape, kEscape});
    Console console{terminal};
    runCommentLineEditor(console, view);
    // The number of waits so far is also the index of the first wait of the next visit.
    std::size_t firstWaitOfSecondVisit = terminal.shownAtWaits().size();
    runCommentLineEditor(console, view);
    const ShownAtWait& shown = terminal.shownAtWaits()[firstWaitOfSecondVisit];
    EXPECT_EQ("ABC", shown.grid.rowText(9));
    EXPECT_EQ((CellPos{9, 1}), shown.cursor);
    EXPECT_EQ("ABC" + std::string(77, ' '), view.commentLine);
}

// Down and Enter between the two letters do nothing, so the letters end up side by side. The
// modification rows must stay as they were, the empty ones empty and not filled with spaces.
TEST(CommentLineEditor, TouchesNothingButTheCommentLine) {
    ViewInfo view = viewWithComment("");
    view.modificationRow(1) = std::string(80, 'C');
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, {'a', kDown, kEnter, 'b'});
    EXPECT_EQ("ab" + std::string(78, ' '), view.commentLine);
    EXPECT_EQ(std::string(80, 'C'), view.modificationRow(1));
    for (int row = 2; row <= kModificationRowCount; ++row)
        EXPECT_EQ("", view.modificationRow(row)) << row;
    EXPECT_EQ(kForward, view.forwardStrand);
    EXPECT_EQ(kReverse, view.reverseStrand);
}

// The screen shows the first 80 characters and End stops at column 80, not at 100. There q
// replaces a z, then Backspace blanks column 79 and leaves the cursor on it. The 20 characters
// past the screen stay in the stored line.
TEST(CommentLineEditor, ALongCommentKeepsTheStrandsOnTheirRows) {
    ViewInfo view = viewWithComment(std::string(100, 'z'));
    WaitRecordingTerminal terminal;
    runEditor(terminal, view, {kEnd, 'q', kBackspace});
    const ShownAtWait& shown = terminal.atLastWait();
    EXPECT_EQ(std::string(78, 'z') + " q", shown.grid.rowText(9));
    EXPECT_EQ(kForward, shown.grid.rowText(10));
    EXPECT_EQ(kReverse, shown.grid.rowText(11));
    EXPECT_EQ((CellPos{9, 79}), shown.cursor);
    EXPECT_EQ(std::string(78, 'z') + " q" + std::string(20, 'z'), view.commentLine);
}

}  // namespace
}  // namespace duplora
