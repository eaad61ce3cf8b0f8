/*
 * Drives runOptionsMenu with typed answers and checks the screen it leaves. The menu returns on 5;
 * other answers make it ask again, so a script without a 5 runs out at the next prompt and throws
 * ScriptExhausted. That exception leaves the menu on the terminal, where its rows can be read.
 */
#include "control/OptionsMenu.h"

#include <gtest/gtest.h>

#include "console/Console.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/ViewInfo.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

TEST(OptionsMenu, DrawsTheMenuAndQuitsOnFive) {
    ScriptedTerminal terminal{"5\r"};
    Console console{terminal};
    ViewInfo view;
    runOptionsMenu(console, view, ProgramSetup{});
    // Quitting clears the menu, so the drawn rows have to be checked in a test that does not quit.
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ("", terminal.rowText(row)) << row;
    EXPECT_EQ((CellPos{1, 1}), terminal.cursor());
}

TEST(OptionsMenu, OtherNumbersAskAgainOnTheNextRow) {
    // Three numbers outside 1 to 5 and then a text that is no number, since the two kinds are
    // answered differently.
    ScriptedTerminal terminal{"7\r0\r-1\rabc\r"};
    Console console{terminal};
    ViewInfo view;
    EXPECT_THROW(runOptionsMenu(console, view, ProgramSetup{}), ScriptExhausted);
    EXPECT_EQ("                               Options Menu", terminal.rowText(5));
    EXPECT_EQ("Choices for current DUPLORA information:", terminal.rowText(7));
    EXPECT_EQ("  1) Print to the screen.", terminal.rowText(9));
    EXPECT_EQ("  2) Plot on a HP plotter (or create a plotting instruction file).",
              terminal.rowText(10));
    EXPECT_EQ("  3) Edit helix symbols or comment line.", terminal.rowText(11));
    EXPECT_EQ("  4) Save to a file.", terminal.rowText(12));
    EXPECT_EQ("  5) Quit the program (remember to save current information first).",
              terminal.rowText(13));
    EXPECT_EQ("", terminal.rowText(14));
    EXPECT_EQ("", terminal.rowText(15));
    EXPECT_EQ("Choose action:  7", terminal.rowText(16));
    EXPECT_EQ("Choose action:  0", terminal.rowText(17));
    EXPECT_EQ("Choose action:  -1", terminal.rowText(18));
    EXPECT_EQ("Choose action:  abc", terminal.rowText(19));
    EXPECT_EQ("", terminal.rowText(20));
    // A text that is not a number costs three rows, not one: a blank, this message and the new
    // prompt, so row 19 is followed by 22.
    EXPECT_EQ("Redo from start", terminal.rowText(21));
    EXPECT_EQ("Choose action:", terminal.rowText(22));
}

TEST(OptionsMenu, RepeatedWrongAnswersScrollAtRowTwentyFour) {
    std::string answers;
    // Builds the answers 6 to 17, none of which is a choice.
    for (int i = 0; i < 12; ++i)
        answers += std::to_string(6 + i) + "\r";
    ScriptedTerminal terminal{answers};
    Console console{terminal};
    ViewInfo view;
    EXPECT_THROW(runOptionsMenu(console, view, ProgramSetup{}), ScriptExhausted);
    // Answers 6..17 took rows 16..27; the prompt after them stands on row 24.
    EXPECT_EQ("Choose action:", terminal.rowText(24));
    EXPECT_EQ("Choose action:  17", terminal.rowText(23));
    EXPECT_EQ("Choose action:  10", terminal.rowText(16));
    // Four line ends at row 24, after the answers 14 to 17, moved the screen up four rows: the
    // title went from row 5 to 1, and the answer 10 from row 20 to 16.
    EXPECT_EQ("                               Options Menu", terminal.rowText(1));
}

}  // namespace
}  // namespace duplora
