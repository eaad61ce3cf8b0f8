/*
 * Plays queued key presses into a scripted terminal to check what the start screen shows and which
 * key it returns, and compares complement strands with a table of expected strings. The keys have
 * to be queued before the screen runs, as it reads them until one is a valid choice.
 */
#include "control/ProgramStart.h"

#include <gtest/gtest.h>

#include "console/Console.h"
#include "control/ProgramSetup.h"
#include "core/ViewInfo.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

void expectStartScreen(const ScriptedTerminal& terminal) {
    EXPECT_EQ("", terminal.rowText(4));
    EXPECT_EQ("                                  DUPLORA", terminal.rowText(5));
    EXPECT_EQ("The input sequence can be from a GCG formatted sequence file, or from a",
              terminal.rowText(8));
    EXPECT_EQ("file previously saved with DUPLORA.", terminal.rowText(9));
    EXPECT_EQ("Options:  1) GCG Sequence file.", terminal.rowText(11));
    EXPECT_EQ("          2) DUPLORA file.", terminal.rowText(12));
    EXPECT_EQ("Choose:   (1  or  2)", terminal.rowText(14));
}

TEST(StartScreen, ShowsTheChoiceAndIgnoresOtherKeys) {
    ScriptedTerminal terminal;
    // The first five keys are passed over and leave no trace on the screen; the '2' is the first
    // one that ends the wait.
    terminal.press({'x', keys::kEnter, keys::kLeft, keys::kEscape, '3', '2'});
    Console console{terminal};
    EXPECT_EQ('2', runStartScreen(console));
    expectStartScreen(terminal);
    // The text in row 8 has 71 characters, so these cells lie past its end and must hold blanks.
    EXPECT_EQ("  ", std::string(1, static_cast<char>(terminal.grid().at(8, 73).byte)) +
                        static_cast<char>(terminal.grid().at(8, 74).byte));
    EXPECT_EQ((CellPos{14, 22}), terminal.cursor());
    EXPECT_EQ("", terminal.rowText(15));
}

TEST(StartScreen, OneChoosesTheSequenceFile) {
    ScriptedTerminal terminal{"1"};
    Console console{terminal};
    EXPECT_EQ('1', runStartScreen(console));
}

TEST(ComplementStrand, PairsEachBaseInTheSameDirection) {
    struct Case {
        const char* forward;
        const char* reverse;
    };
    // A character without a partner, lowercase letters among them, gives a blank, and blanks at
    // the end are dropped: "acgt" leaves the empty string.
    constexpr Case kCases[] = {
        {"GATTACA", "CTAATGT"},
        {"", ""},
        {"acgt", ""},
        {"ACGTU", "TGCAA"},
        {"RYKMBVDHNSW", "YRMKVBHDNSW"},
        // Character i pairs with base i, whatever stands between.
        {"ACNGT U", "TGNCA A"},
        {" GA-TxC", " CT A G"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.reverse, complementStrand(c.forward)) << c.forward;
    EXPECT_EQ(std::string(60, 'T'), complementStrand(std::string(60, 'A') + std::string(20, ' ')));
}

}  // namespace
}  // namespace duplora
