/*
 * Runs the whole import dialogue on FASTA and GenBank input. Each test writes a small sequence
 * file to a temporary folder, queues every keystroke before importSequence starts, and then
 * compares the ViewInfo it filled and the rows left on the scripted screen. Row numbers are
 * absolute, so one more or one fewer printed line shifts the expectations after it.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "console/Console.h"
#include "control/SequenceImportDialogue.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

using namespace std::string_literals;

// The console is built on the terminal, so the terminal has to be declared first: members are
// constructed in that order and destroyed in reverse.
struct Dialogue {
    ScriptedTerminal terminal;
    Console console{terminal};
    ViewInfo view;

    // Both ends are included, and rows count from 1 as on the screen.
    std::vector<std::string> rows(int first, int last) const {
        std::vector<std::string> texts;
        for (int row = first; row <= last; ++row)
            texts.push_back(terminal.rowText(row));
        return texts;
    }
};

TEST(ImportSequenceFormats, FastaRecordShowsItsHeaderWhereTheDividerWas) {
    TempDir folder;
    // Lets the script type the bare name g.fa, which keeps the expected rows independent of the
    // temporary path. Declared after the folder, it is destroyed before it.
    WorkingDirectory inFolder(folder.path());
    folder.write("g.fa", ">chr1 first\nAAAA\n>chr2 second one\nacgtNNacgtACGT\n");
    Dialogue dialogue;
    // The start is a reference position: 2 lies before the stretch and is asked again.
    dialogue.terminal.type("g.fa:chr2:3-14\r2\r4\rY");
    importSequence(dialogue.console, dialogue.view);
    // The name is kept as typed, with its record and stretch, not cut back to the file.
    EXPECT_EQ("g.fa:chr2:3-14", dialogue.view.sourceFileName);
    // Positions 3 to 14 hold GTNNACGTACGT; the window starts at position 4.
    EXPECT_EQ("TNNACGTACGT", dialogue.view.forwardStrand);
    const std::vector<std::string> expected = {
        "DUPLORA of what GCG sequence file? g.fa:chr2:3-14", "", "chr2 second one", "",
        "           Processing sequence.  Please wait...",
    };
    EXPECT_EQ(expected, dialogue.rows(2, 6));
    // The positions it holds are said before the first answer, not only after a wrong one.
    EXPECT_EQ("base to use, from 3 to 14.", dialogue.terminal.rowText(9));
    // The default in the question is 3, the first position of the stretch, not 1. The refused 2
    // stays on the screen, and the question is printed again right below the range.
    const std::vector<std::string> window = {
        "                Begin (* 3 *)   :  2",
        "",
        "Choose a first base from 3 to 14.",
        "                Begin (* 3 *)   :  4",
        "",
        "",
        "",
        "TNNACGTACGT",
    };
    EXPECT_EQ(window, dialogue.rows(11, 18));
}

TEST(ImportSequenceFormats, MissingRecordOrStretchIsAskedForAgain) {
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    folder.write("g.fa", ">chr1\nAAAA\n>chr2\nCCGG\n");
    Dialogue dialogue;
    // The script ends at the question for the start, so that nothing has scrolled yet.
    dialogue.terminal.type("g.fa:chr3\rg.fa:chr2:5-9\rg.fa:chr2\r");
    EXPECT_THROW(importSequence(dialogue.console, dialogue.view), ScriptExhausted);
    EXPECT_EQ("g.fa:chr2", dialogue.view.sourceFileName);
    // chr2 has only four bases, so 5-9 holds none of them. The message then quotes all that
    // follows the file name as the record.
    EXPECT_EQ("No record \"chr3\" in g.fa", dialogue.terminal.rowText(4));
    EXPECT_EQ("No record \"chr2:5-9\" in g.fa", dialogue.terminal.rowText(9));
    EXPECT_EQ("chr2", dialogue.terminal.rowText(14));
    EXPECT_EQ("                Begin (* 1 *)   :", dialogue.terminal.rowText(21));
}

// Starts typed at the window of a FASTA record of 200 bases: a start outside the record is
// asked again under the range, commas group the digits.
TEST(ImportSequenceFormats, WindowStartsAreReferencePositionsInTheRecord) {
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    std::string bases;
    // The five letters repeat, so a window shows where it starts: position 197 has index 196, and
    // 196 % 5 is 1, which gives C and the window CGTN. An N is kept and counts as a position here.
    for (int index = 0; index < 200; ++index)
        bases += "ACGTN"[index % 5];
    folder.write("g.fa", ">chrT\n" + bases.substr(0, 100) + "\n" + bases.substr(100) + "\n");
    struct Case {
        const char* start;
        bool refused;
        const char* window;
    };
    // A number too large for 64 bits is refused like any other start beyond the record. An empty
    // answer takes the default, the first base. "1.5e2" is not read as 150.
    const Case cases[] = {
        {"-5", true, ""},
        {"0", true, ""},
        {"201", true, ""},
        {"99999999999999999999", true, ""},
        {"", false,
         "ACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTN"},
        {"1", false,
         "ACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTN"},
        {"3", false,
         "GTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNAC"},
        {"1,97", false, "CGTN"},
        {" 200 ", false, "N"},
        {"1.5e2", true, ""},
    };
    for (const auto& c : cases) {
        Dialogue dialogue;
        // A refused start is followed by the first one, which is taken.
        dialogue.terminal.type("g.fa:chrT\r" + std::string(c.start) + "\r" +
                               (c.refused ? "\r" : "") + "Y");
        importSequence(dialogue.console, dialogue.view);
        std::string answered = "                Begin (* 1 *)   :  " + std::string(c.start);
        // rowText gives no trailing blanks, so the expected row must lose them too, both for " 200
        // " and for the empty answer.
        answered.erase(answered.find_last_not_of(' ') + 1);
        EXPECT_EQ(answered, dialogue.terminal.rowText(11)) << c.start;
        if (!c.refused) {
            EXPECT_EQ(c.window, dialogue.view.forwardStrand) << c.start;
            EXPECT_EQ(c.window, dialogue.terminal.rowText(15)) << c.start;
            continue;
        }
        // Of the refused starts only "1.5e2" fails as a number and gets the other message; the
        // rest are numbers out of range.
        const bool number = std::string(c.start) != "1.5e2";
        EXPECT_EQ(number ? "Choose a first base from 1 to 200." : "Redo from start",
                  dialogue.terminal.rowText(13))
            << c.start;
        EXPECT_EQ("                Begin (* 1 *)   :", dialogue.terminal.rowText(14)) << c.start;
        EXPECT_EQ(bases.substr(0, 80), dialogue.view.forwardStrand) << c.start;
    }
}

TEST(ImportSequenceFormats, GenBankEntryGivesItsSequenceNotItsFeatures) {
    TempDir folder;
    std::string name = folder.write(
        "e.gb", "LOCUS       TINY                      24 bp    DNA     linear   SYN 01-JAN-2000\n"
                "FEATURES             Location/Qualifiers\n"
                "     source          1..24\n"
                "                     /organism=\"synthetic construct\"\n"
                "ORIGIN\n"
                "        1 gacaccatcg aatggcgcaa aacc\n"
                "//\n");
    Dialogue dialogue;
    // The first Enter ends the name, the second takes the default start, and Y accepts the window
    // without an Enter.
    dialogue.terminal.type(name + "\r\rY");
    importSequence(dialogue.console, dialogue.view);
    EXPECT_EQ("GACACCATCGAATGGCGCAAAACC", dialogue.view.forwardStrand);
    EXPECT_EQ("LOCUS       TINY                      24 bp    DNA     linear   SYN 01-JAN-2000",
              dialogue.terminal.rowText(4));
}

TEST(ImportSequenceFormats, HeaderBytesAreShownAsCharactersNotSentToTheTerminal) {
    TempDir folder;
    std::string name = folder.write("c.fa", ">x \x1b[2J\x07 y\nACGT\n");
    Dialogue dialogue;
    dialogue.terminal.type(name + "\r\rY");
    importSequence(dialogue.console, dialogue.view);
    EXPECT_EQ("ACGT", dialogue.view.forwardStrand);
    // The header starts in column 1 of row 4, so "x" and a blank put the escape byte in column 3.
    // Had it been sent as a control code, the sequence would have cleared the screen instead of
    // filling cells.
    EXPECT_EQ('\x1b', static_cast<char>(dialogue.terminal.grid().at(4, 3).byte));
    EXPECT_EQ('[', static_cast<char>(dialogue.terminal.grid().at(4, 4).byte));
}

}  // namespace
}  // namespace duplora
