/*
 * Checks the menu that leads to the two strand editors and the comment line editor. The tests
 * queue the keys, run the menu and read the screens recorded at each wait, where index 0 is the
 * menu on entry and each key read adds one more. The editors run for real, so the tests also
 * follow a key through the menu into the view it changes. The full display has the explanation on
 * rows 5 to 8 and the choices on rows 12 to 15.
 */
#include "editing/StrandEditMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/Console.h"
#include "control/OptionsMenu.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "editing/WaitRecordingTerminal.h"

namespace duplora {
namespace {

using namespace keys;

constexpr const char* kExplanation[] = {
    "Strand specific modifications can be illustrated with DUPLORA.  A comment",
    "line that appears above the sequence information may be entered. Forward",
    "and Reverse strand assignments are made on separate screens.  Choose a",
    "strand for symbol assignment or comment line editing.  Press <ESC> to continue.",
};
constexpr const char* kChoices[] = {
    " (F)   Forward Strand Editing",
    " (R)   Reverse Strand Editing",
    " (C)   Comment Line Editing",
    "<ESC>  Return to the Options Menu",
};

// Seven bases and their complement; the comment and the modification rows start empty, so whatever
// an editor stores stands out.
ViewInfo viewWithStrands() {
    ViewInfo view;
    view.forwardStrand = "GATTACA";
    view.reverseStrand = "CTAATGT";
    return view;
}

// No Esc is added here: the keys must end with the one that leaves the menu.
void runMenu(WaitRecordingTerminal& terminal, ViewInfo& view, const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys)
        terminal.press(key);
    Console console{terminal};
    runStrandEditMenu(console, view);
}

// The explanation on rows 5 to 8, the choices on rows 12 to 15 and nothing else.
void expectFullDisplay(const ShownAtWait& shown, const std::string& context) {
    // Rows outside the two blocks must be blank, which also catches remains of an editor's screen
    // or of repeated choices.
    for (int row = 1; row <= kRows; ++row) {
        std::string expected;
        if (row >= 5 && row <= 8)
            expected = kExplanation[row - 5];
        else if (row >= 12 && row <= 15)
            expected = kChoices[row - 12];
        EXPECT_EQ(expected, shown.grid.rowText(row)) << context << ", row " << row;
    }
    // The cursor waits on the line below the last choice.
    EXPECT_EQ((CellPos{16, 1}), shown.cursor) << context;
}

TEST(StrandEditMenu, ShowsTheFullDisplay) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    runMenu(terminal, view, {kEscape});
    expectFullDisplay(terminal.shownAtWaits().front(), "on entry");
}

// A key that is no choice leaves the display as it is and writes the four choices once more below
// it, on rows 16 to 19, with the cursor then on row 20.
TEST(StrandEditMenu, IgnoredKeysRepeatTheChoicesBelow) {
    const KeyCode ignored[] = {'x', '1',    ' ',  'e',        '~', 255, kLeft,
                               kF1, kEnter, kTab, kBackspace, 1,   26,  0};
    for (KeyCode key : ignored) {
        ViewInfo view = viewWithStrands();
        WaitRecordingTerminal terminal;
        runMenu(terminal, view, {key, kEscape});
        // Index 0 is the wait for the ignored key itself, index 1 the wait after it.
        const ShownAtWait& shown = terminal.shownAtWaits()[1];
        for (int index = 0; index < 4; ++index) {
            EXPECT_EQ(kExplanation[index], shown.grid.rowText(5 + index)) << "key " << key;
            EXPECT_EQ(kChoices[index], shown.grid.rowText(12 + index)) << "key " << key;
            EXPECT_EQ(kChoices[index], shown.grid.rowText(16 + index)) << "key " << key;
        }
        for (int row = 20; row <= kRows; ++row)
            EXPECT_EQ("", shown.grid.rowText(row)) << "key " << key << ", row " << row;
        EXPECT_EQ((CellPos{20, 1}), shown.cursor) << "key " << key;
        // A symbol editor fills its first row with spaces on entry, so untouched rows show that
        // none was opened.
        EXPECT_EQ(view.modificationRowsByIndex, ViewInfo{}.modificationRowsByIndex);
    }
}

// Two repeats fill rows 16 to 23. The third would need rows 24 to 27, so the screen moves up by
// four: the explanation goes from row 5 to row 1, the first choices from row 12 to row 8, and the
// cursor ends on row 24.
TEST(StrandEditMenu, RepeatedChoicesScrollTheScreen) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    runMenu(terminal, view, {'x', 'x', 'x', kEscape});
    const ShownAtWait& shown = terminal.shownAtWaits()[3];
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(kExplanation[index], shown.grid.rowText(1 + index)) << index;
        for (int firstRow : {8, 12, 16, 20})
            EXPECT_EQ(kChoices[index], shown.grid.rowText(firstRow + index)) << firstRow;
    }
    for (int row : {5, 6, 7, 24, 25})
        EXPECT_EQ("", shown.grid.rowText(row)) << "row " << row;
    EXPECT_EQ((CellPos{24, 1}), shown.cursor);
}

// The text is one that tells the opened editor from the others: the strand's banner on row 9 or
// the title on row 2.
struct ChoiceCase {
    KeyCode key;
    int row;  // a row of the editor's screen
    const char* text;
};

const ChoiceCase kChoiceCases[] = {
    {'F', 9, "----------------------------------FORWARD STRAND--------------------------------"},
    {'f', 9, "----------------------------------FORWARD STRAND--------------------------------"},
    {'R', 9, "----------------------------------REVERSE STRAND--------------------------------"},
    {'r', 9, "----------------------------------REVERSE STRAND--------------------------------"},
    {'C', 2, "                                Comment Line"},
    {'c', 2, "                                Comment Line"},
};

TEST(StrandEditMenu, ChoicesOpenTheirEditorAndComeBackToTheFullDisplay) {
    for (const ChoiceCase& c : kChoiceCases) {
        ViewInfo view = viewWithStrands();
        WaitRecordingTerminal terminal;
        // The x first puts a second block of choices on the screen, so the return from the editor
        // must draw the display afresh to pass. The first Esc leaves the editor, the second the
        // menu.
        runMenu(terminal, view, {'x', c.key, kEscape, kEscape});
        const std::vector<ShownAtWait>& shown = terminal.shownAtWaits();
        // The waits are the menu on entry, the menu after x, the editor, and the menu again.
        ASSERT_EQ(4u, shown.size()) << static_cast<char>(c.key);
        EXPECT_EQ(c.text, shown[2].grid.rowText(c.row)) << static_cast<char>(c.key);
        expectFullDisplay(shown[3], std::string("after ") + static_cast<char>(c.key));
        EXPECT_EQ(0u, terminal.keysLeft());
    }
}

TEST(StrandEditMenu, EditorsChangeTheView) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    // Rows 1 to 4 belong to the forward strand and 5 to 8 to the reverse strand. Right and C here
    // put the symbol in column 2 of row 1.
    terminal.press({'f', kRight, 'C', kEscape});
    // Down passes through row 5, which is left as 80 spaces, and s goes into row 6.
    terminal.press({'R', kDown, 's', kEscape});
    terminal.press({'c', 'A', kEscape});
    terminal.press(kEscape);
    Console console{terminal};
    runStrandEditMenu(console, view);
    EXPECT_EQ(" C" + std::string(78, ' '), view.modificationRow(1));
    EXPECT_EQ(std::string(80, ' '), view.modificationRow(5));
    EXPECT_EQ("s" + std::string(79, ' '), view.modificationRow(6));
    EXPECT_EQ("A" + std::string(79, ' '), view.commentLine);
    // Rows no cursor has been on keep their empty text.
    for (int row : {2, 3, 4, 7, 8})
        EXPECT_EQ("", view.modificationRow(row)) << row;
}

// A first visit that types something, then the same editor opened again, with the row and cursor
// expected at that second opening.
struct ReentryCase {
    std::vector<KeyCode> firstVisit;  // the choice and the keys typed, Esc leaves the editor
    KeyCode choice;                   // the same editor chosen again
    int row;
    const char* text;
    CellPos cursor;
};

// The last case types on the fourth row of the reverse strand, screen row 22, yet the second visit
// starts on row 13, column 1: the text is kept, the cursor place is not.
const ReentryCase kReentryCases[] = {
    {{'c', 'A', 'B', 'C', kEscape}, 'C', 9, "ABC", {9, 1}},
    {{'f', kRight, 'C', kEscape}, 'f', 13, " C", {13, 1}},
    {{'r', kDown, kDown, kDown, 't', kEscape}, 'R', 22, "t", {13, 1}},
};

TEST(StrandEditMenu, ChoosingAnEditorAgainShowsWhatWasTypedBefore) {
    for (const ReentryCase& c : kReentryCases) {
        ViewInfo view = viewWithStrands();
        WaitRecordingTerminal terminal;
        std::vector<KeyCode> keys = c.firstVisit;
        keys.insert(keys.end(), {c.choice, kEscape, kEscape});
        runMenu(terminal, view, keys);
        const std::vector<ShownAtWait>& shown = terminal.shownAtWaits();
        // The last wait belongs to the menu, for the Esc that leaves it; the one before it is the
        // editor on its second visit.
        const ShownAtWait& again = shown[shown.size() - 2];
        EXPECT_EQ(c.text, again.grid.rowText(c.row)) << static_cast<char>(c.choice);
        EXPECT_EQ(c.cursor, again.cursor) << static_cast<char>(c.choice);
    }
}

TEST(StrandEditMenu, ChoiceThreeOfTheOptionsMenuOpensItAndEscapeComesBack) {
    ViewInfo view = viewWithStrands();
    WaitRecordingTerminal terminal;
    terminal.type("3\r");
    terminal.press(kEscape);
    terminal.type("5\r");
    Console console{terminal};
    runOptionsMenu(console, view, ProgramSetup{});
    const std::vector<ShownAtWait>& shown = terminal.shownAtWaits();
    // Two waits for the keys of choice 3, one in the strand menu, and two for the keys of choice
    // 5.
    ASSERT_EQ(5u, shown.size());
    expectFullDisplay(shown[2], "from the Options Menu");
    EXPECT_EQ("                               Options Menu", shown[3].grid.rowText(5));
    EXPECT_EQ("  3) Edit helix symbols or comment line.", shown[3].grid.rowText(11));
}

}  // namespace
}  // namespace duplora
