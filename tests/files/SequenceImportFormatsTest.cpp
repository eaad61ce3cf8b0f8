/*
 * Runs importSequence against a scripted terminal and checks both what ends up in the view and
 * what the screen shows. Each test writes a small FASTA or GenBank file to a temporary folder and
 * queues the answers before the call, since the import reads them as it asks its questions. The
 * file answer may carry a record name and a stretch after the path, as in g.fa:chr2:3-14.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "console/Console.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "files/SequenceImport.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

using namespace std::string_literals;

// The console is built on the terminal, so terminal must stay declared before it: members are
// initialised in declaration order.
struct Dialogue {
    ScriptedTerminal terminal;
    Console console{terminal};
    ViewInfo view;

    // Both ends are included, so rows(2, 6) gives five texts.
    std::vector<std::string> rows(int first, int last) const {
        std::vector<std::string> texts;
        for (int row = first; row <= last; ++row)
            texts.push_back(terminal.rowText(row));
        return texts;
    }
};

TEST(ImportSequenceFormats, FastaRecordShowsItsHeaderWhereTheDividerWas) {
    TempDir folder;
    // The bare name g.fa is typed and expected back on screen, so the test works from inside the
    // folder. Declared after folder, this object is destroyed before it.
    WorkingDirectory inFolder(folder.path());
    folder.write("g.fa", ">chr1 first\nAAAA\n>chr2 second one\nacgtNNacgtACGT\n");
    Dialogue dialogue;
    // The start is a reference position: 2 lies before the stretch and is asked again.
    dialogue.terminal.type("g.fa:chr2:3-14\r2\r4\rY");
    importSequence(dialogue.console, dialogue.view);
    EXPECT_EQ("g.fa:chr2:3-14", dialogue.view.sourceFileName);
    // Positions 3 to 14 hold GTNNACGTACGT; the window starts at position 4.
    EXPECT_EQ("TNNACGTACGT", dialogue.view.forwardStrand);
    const std::vector<std::string> expected = {
        "DUPLORA of what GCG sequence file? g.fa:chr2:3-14",
        "",
        "chr2 second one",
        "",
        "           Processing sequence.  Please wait...",
    };
    EXPECT_EQ(expected, dialogue.rows(2, 6));
    const std::vector<std::string> window = {
        "                Begin (* 3 *)   :  2",
        "Choose a first base from 3 to 14.",
        "                Begin (* 3 *)   :  4",
        "",
        "",
        "TNNACGTACGT",
    };
    EXPECT_EQ(window, dialogue.rows(11, 16));
}

TEST(ImportSequenceFormats, MissingRecordOrStretchIsAskedForAgain) {
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    folder.write("g.fa", ">chr1\nAAAA\n>chr2\nCCGG\n");
    Dialogue dialogue;
    // The script ends at the question for the start, so that nothing has scrolled yet.
    dialogue.terminal.type("g.fa:chr3\rg.fa:chr2:5-9\rg.fa:chr2\r");
    // The third answer is accepted, then the question for the start finds no input left and
    // throws. The view already holds the file name by then.
    EXPECT_THROW(importSequence(dialogue.console, dialogue.view), ScriptExhausted);
    EXPECT_EQ("g.fa:chr2", dialogue.view.sourceFileName);
    EXPECT_EQ("No record \"chr3\" in g.fa", dialogue.terminal.rowText(4));
    // chr2 has only four bases, CCGG, so 5-9 lies beyond its end and the whole text after the file
    // name is reported as a missing record.
    EXPECT_EQ("No record \"chr2:5-9\" in g.fa", dialogue.terminal.rowText(9));
    EXPECT_EQ("chr2", dialogue.terminal.rowText(14));
    EXPECT_EQ("                Begin (* 1 *)   :", dialogue.terminal.rowText(21));
}

TEST(ImportSequenceFormats, GenBankEntryGivesItsSequenceNotItsFeatures) {
    TempDir folder;
    std::string name = folder.write(
        "e.gb",
        "LOCUS       TINY                      24 bp    DNA     linear   SYN 01-JAN-2000\n"
        "FEATURES             Location/Qualifiers\n"
        "     source          1..24\n"
        "                     /organism=\"synthetic construct\"\n"
        "ORIGIN\n"
        "        1 gacaccatcg aatggcgcaa aacc\n"
        "//\n");
    Dialogue dialogue;
    // The empty second answer accepts the offered start, so all 24 bases are expected.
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
    // Columns count from 1: x is 1, the space 2, the escape byte 3 and the bracket 4.
    EXPECT_EQ('\x1b', static_cast<char>(dialogue.terminal.grid().at(4, 3).byte));
    EXPECT_EQ('[', static_cast<char>(dialogue.terminal.grid().at(4, 4).byte));
}

}  // namespace
}  // namespace duplora
