/*
 * Checks that file names typed in code page 437 reach the right names on disk and come back.
 * Tables try the two conversions directly in several encodings. Scripted runs of the whole program
 * then import, save, plot and reload under accented names, and the sequence readers open such
 * names last. Names are relative, so the tests that touch files first make a temporary folder the
 * current one.
 */
#include "files/FileName.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "console/Console.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "sequences/SequenceName.h"
#include "sequences/SequenceRecord.h"
#include "files/ViewFile.h"
#include "support/FolderContents.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// One name as typed and as the system stores it in the given encoding. Some literals are split
// after a byte because a hex escape takes in every hex digit that follows: \x81 joined to "ber"
// would swallow the b and the e.
struct NameCase {
    const char* typed;
    const char* codeset;
    const char* system;
};

// Typed names hold code page 437 bytes: é is 0x82, ü 0x81, ß 0xE1, ─ 0xC4.
constexpr NameCase kNames[] = {
    {"s\x82q.seq", "UTF-8", "séq.seq"},
    {"\x81"
     "ber.gcg",
     "UTF-8", "über.gcg"},
    {"stra\xE1"
     "e.seq",
     "UTF-8", "straße.seq"},
    {"my view.DPL", "UTF-8", "my view.DPL"},
    {"r\x82sultats/demo.seq", "UTF-8", "résultats/demo.seq"},
    {"\xC4\xC4.hpg", "UTF-8", "──.hpg"},
    {"s\x82q.seq", "ISO-8859-1", "s\xE9q.seq"},
    {"stra\xE1"
     "e.seq",
     "ISO-8859-15",
     "stra\xDF"
     "e.seq"},
    // The C locale's names are bytes; the system's tools write them as UTF-8.
    {"s\x82q.seq", "ANSI_X3.4-1968", "séq.seq"},
};

TEST(SystemFileName, TypedLettersInTheLocalesEncoding) {
    for (const auto& c : kNames) {
        EXPECT_EQ(c.system, systemFileName(std::string_view(c.typed), c.codeset))
            << c.system << " in " << c.codeset;
        // The way back must give the very bytes typed, so a row can hold only letters that both
        // encodings have.
        EXPECT_EQ(c.typed, typedFileName(c.system, c.codeset)) << c.system << " in " << c.codeset;
    }
}

TEST(SystemFileName, LetterTheEncodingLacksIsABadFileName) {
    try {
        systemFileName(std::string_view("\xC4.hpg"), "ISO-8859-1");
        ADD_FAILURE() << "a box-drawing line became a Latin-1 name";
    } catch (const Error& error) {
        EXPECT_EQ(64, error.number());
    }
}

// One character gives one question mark, however many bytes it has: the euro sign is three bytes
// in UTF-8 and one, 0xA4, in ISO-8859-15. The byte 0xFF cannot occur in UTF-8 at all and is
// replaced alone.
TEST(TypedFileName, CharactersThePcLacksShowAsQuestionMarks) {
    EXPECT_EQ("?uro", typedFileName("€uro", "UTF-8"));
    EXPECT_EQ("a?b", typedFileName("a\xFF"
                                   "b",
                                   "UTF-8"));
    EXPECT_EQ("a?b", typedFileName("a\xA4"
                                   "b",
                                   "ISO-8859-15"));
}

// A GCG file of eight bases.
constexpr const char* kSequence = "a header\r\n  demo  ..\r\n  acgtacgt\r\n";

// The default names put the file name in upper case but only its ASCII letters: séq.seq gives
// SéQ.DPL, and the folder résultats stays as typed.
struct RoadCase {
    const char* typedSource;
    const char* sourceOnDisk;
    const char* typedView;
    const char* viewOnDisk;
    const char* plotOnDisk;
};

// The user types names with letters outside ASCII: the import finds the file, the save and
// the plot write their defaults beside it under names the system shows as typed, and the
// saved view loads again.
const RoadCase kRoads[] = {
    {"s\x82q.seq", "séq.seq", "S\x82Q.DPL", "SéQ.DPL", "SéQ.HPG"},
    {"\x81"
     "ber.gcg",
     "über.gcg",
     "\x81"
     "BER.DPL",
     "üBER.DPL", "üBER.HPG"},
    {"stra\xE1"
     "e.seq",
     "straße.seq",
     "STRA\xE1"
     "E.DPL",
     "STRAßE.DPL", "STRAßE.HPG"},
    {"my seq.seq", "my seq.seq", "MY SEQ.DPL", "MY SEQ.DPL", "MY SEQ.HPG"},
    {"r\x82sultats/demo.seq", "résultats/demo.seq", "r\x82sultats/DEMO.DPL", "résultats/DEMO.DPL",
     "résultats/DEMO.HPG"},
};

TEST(FileNamesOutsideAscii, ImportSavePlotAndLoad) {
    for (const auto& c : kRoads) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        ::mkdir("résultats", 0755);
        writeFileBytes(c.sourceOnDisk, kSequence);

        ScriptedTerminal terminal{std::string("1") + c.typedSource + "\r\rY4\r\r"};
        terminal.typeWhenWaited("k2\rF\r");
        // Declared outside the block, so that what the run left in it can be checked after the
        // exception has ended the run.
        ViewInfo view;
        {
            Console console{terminal};
            // The program runs until it asks for a key the script no longer has, so this exception
            // is the expected end of the run.
            EXPECT_THROW(runProgram(console, view, ProgramSetup{}), ScriptExhausted)
                << c.sourceOnDisk;
        }
        // The view keeps the name as typed, in code page bytes, not the name on disk.
        EXPECT_EQ(std::string(c.typedSource), view.sourceFileName);
        EXPECT_EQ("ACGTACGT", view.forwardStrand) << c.sourceOnDisk;
        EXPECT_EQ(viewFileBytes(view), readFileBytes(c.viewOnDisk)) << c.viewOnDisk;
        // The plot need only have some content; its bytes are not compared.
        EXPECT_NE("", readFileBytes(c.plotOnDisk)) << c.plotOnDisk;

        ScriptedTerminal loading{std::string("2") + c.typedView + "\r"};
        ViewInfo loaded;
        {
            Console console{loading};
            EXPECT_THROW(runProgram(console, loaded, ProgramSetup{}), ScriptExhausted)
                << c.viewOnDisk;
        }
        // A loaded strand comes back filled with spaces to 80 characters, here 8 bases and 72
        // spaces, while the import above left the 8 bases alone.
        EXPECT_EQ("ACGTACGT" + std::string(72, ' '), loaded.forwardStrand) << c.viewOnDisk;
        EXPECT_EQ("                               Options Menu", loading.rowText(5))
            << c.viewOnDisk;
    }
}

// The readers that htslib opens by name find accented names too: a FASTA file, a stretch
// of one of its records, and a gzip-compressed one.
TEST(FileNamesOutsideAscii, SequenceFormatsOpenedByName) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ::mkdir("résultats", 0755);
    writeFileBytes("séq.fa", ">chr1 first\nACGTACGTAA\n>chr2\nGGGG\n");
    writeFileBytes("résultats/séq.fa", ">chr1 first\nACGTACGTAA\n>chr2\nGGGG\n");
    writeFileBytes("über.fa", ">x\nTTTTCCCC\n");
    // The -k option keeps über.fa beside the compressed copy. The test needs gzip on the path.
    ASSERT_EQ(0, std::system("gzip -k über.fa"));
    struct Case {
        const char* typed;
        const char* bases;
    };
    // Positions count from 1 with both ends included: 2-5 of ACGTACGTAA is CGTA. Without a record
    // name the first record is read.
    const Case cases[] = {
        {"s\x82q.fa", "ACGTACGTAA"},
        {"r\x82sultats/s\x82q.fa:chr2", "GGGG"},
        {"r\x82sultats/s\x82q.fa:chr1:2-5", "CGTA"},
        {"\x81"
         "ber.fa.gz",
         "TTTTCCCC"},
    };
    for (const auto& c : cases) {
        // Asks for 80 bases, more than any case has, so the answer must stop at the end of the
        // record or of the stretch.
        SequenceRecord record = openSequenceRecord(c.typed);
        EXPECT_EQ(c.bases, record.readBases(record.firstPosition, 80)) << c.typed;
    }
    // The record name and the range are taken off, and the path keeps its typed bytes.
    EXPECT_EQ("r\x82sultats/s\x82q.fa", sequenceFilePath("r\x82sultats/s\x82q.fa:chr1:2-5"));
}

}  // namespace
}  // namespace duplora
