/*
 * Tests the GCG import from single lines up to the full dialogue. The lower tests feed bytes
 * through a ByteSource and a TextLineReader to skipHeader and then readSequenceLines, and compare
 * the divider, the bases and the error number. The upper ones type a scripted session into
 * importSequence and compare the view and the screen. Fixtures, generated input and, where it is
 * installed, EMBOSS seqret supply the larger sequences.
 */
#include "control/SequenceImportDialogue.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "files/FileAccess.h"
#include "sequences/GcgReader.h"
#include "files/TextLineReader.h"
#include "support/EmbossRun.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

using namespace std::string_literals;

// Binary mode keeps the bytes as they are on disk, with no line end translation.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string fixture(const std::string& name) {
    return std::string(DUPLORA_SOURCE_DIR) + "/tests/files/fixtures/" + name;
}

// Turns a thrown Error into its number so that it can be compared in a table; 0 stands for no
// error. Only Error is caught, so an exception of another type passes through to the test.
int errorNumberOf(auto&& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

struct ReadResult {
    int error = 0;
    std::string divider;
    std::string bases;
};

// skipHeader must run first, since it leaves the reader at the line after the divider. Each field
// is assigned only when its call returns: if the sequence fails, the divider is kept and bases
// stays empty.
ReadResult readGcg(ByteSource& source) {
    TextLineReader reader(source);
    ReadResult result;
    result.error = errorNumberOf([&] {
        result.divider = skipHeader(reader);
        result.bases = readSequenceLines(reader);
    });
    return result;
}

ReadResult readGcg(const std::string& bytes) {
    MemoryByteSource source(bytes);
    return readGcg(source);
}

TEST(ReadSequenceLines, CodesZeroAfterTheDividerAreALineWithoutBases) {
    // The s suffix makes a std::string that includes the two zero codes; as a plain C string the
    // text would end before them. With nothing after the divider the result would be error 62, so
    // the zeros do count as a line.
    ReadResult result = readGcg("head\r\nTEST.SEQ ..\r\n\0\0"s);
    EXPECT_EQ(0, result.error);
    EXPECT_EQ("", result.bases);
}

// Two header lines, a divider with letters of its own, 13 bases among digits, spaces and
// an n; written with carriage return and line feed.
const std::string kThirteenBases = "A small test sequence\r\n"
                                   "made by hand\r\n"
                                   "TEST.SEQ  Length: 13  Check: 1234  ..\r\n"
                                   "1 acgtnacgta cg\r\n"
                                   "11 TT\r\n";

TEST(AppendBases, TakesTheFourBasesInEitherCaseAndSkipsTheRest) {
    // The line is a std::string because one row holds a code 0. Reading stops at <, > or $, so
    // "ACGT<CCCC" gives ACGT, while U, N, digits and control codes are passed over. Some literals
    // are split because a hex escape takes in every hex digit that follows: "\x80c" would be a
    // single escape.
    struct Case {
        std::string line;
        const char* bases;
    };
    // clang-format off
    const Case cases[] = {
        {"1 acgtnacgta cg", "ACGTACGTACG"},
        {"ACGT<CCCC", "ACGT"},
        {"ACGT>CCCC", "ACGT"},
        {"ACGT$CCCC", "ACGT"},
        {"<ACGT", ""},
        {"uUnNxXrRyY.-*0123456789", ""},
        {"\tg\x80" "c\xff\x01t\x1b" "a", "GCTA"},
        {"a\0c"s, "AC"},
        {"", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Starts with two bases to show that the line is added to the sequence and does not
        // replace it.
        std::string sequence = "GG";
        appendBases(c.line, sequence);
        EXPECT_EQ("GG"s + c.bases, sequence) << c.line;
    }
}

TEST(AppendBases, Error5OnlyWhenTheSequenceWouldPass32767Bases) {
    // What counts is the bases a line adds, not its length: a full sequence still takes "nn xyz
    // 123", which holds none. With 32766 before, "ac" stores the a and fails on the c, so the
    // sequence stays at 32767 after the error.
    struct Case {
        std::size_t before;
        const char* line;
        int error;
        std::size_t after;
    };
    // clang-format off
    const Case cases[] = {
        {32766, "a", 0, 32767},
        {32766, "nnann<a", 0, 32767},
        {32767, "nn xyz 123", 0, 32767},
        {32767, "$acgt", 0, 32767},
        {32767, "n a", 5, 32767},
        {32766, "ac", 5, 32767},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string sequence(c.before, 'C');
        EXPECT_EQ(c.error, errorNumberOf([&] { appendBases(c.line, sequence); }))
            << c.before << " " << c.line;
        EXPECT_EQ(c.after, sequence.size()) << c.before << " " << c.line;
    }
}

TEST(EndsWithDivider, OnlyTheLastTwoCharactersBeforeTrailingBlanksCount) {
    // The two answers differ for feature locations: "1..240" contains dots but does not end in
    // them. Dots at the end may be followed by blanks or tabs, and a third dot does no harm, but
    // ". ." is no divider.
    struct Case {
        const char* line;
        bool ends;
        bool contains;
    };
    // clang-format off
    const Case cases[] = {
        {"TEST.SEQ  Length: 13  Check: 1234  ..", true, true},
        {"..", true, true},
        {"x ..  \t ", true, true},
        {"x ...", true, true},
        {"     source          1..240", false, true},
        {"     CDS             join(12..78,134..202)", false, true},
        {"x .. y", false, true},
        {"x . .", false, false},
        {"!!NA_SEQUENCE 1.0", false, false},
        {"  \t", false, false},
        {"", false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(c.ends, endsWithDivider(c.line)) << c.line;
        EXPECT_EQ(c.contains, containsDivider(c.line)) << c.line;
    }
}

TEST(ReadGcg, ThirteenBasesLeaveNoGapAndTheDividerGivesNone) {
    // The divider holds letters such as T, C and G, which would show up in front of the bases if
    // it were read as sequence. The first line gives 11 bases and the second 2.
    ReadResult result = readGcg(kThirteenBases);
    EXPECT_EQ(0, result.error);
    EXPECT_EQ("TEST.SEQ  Length: 13  Check: 1234  ..", result.divider);
    EXPECT_EQ("ACGTACGTACGTT", result.bases);
}

TEST(ReadGcg, EveryLineEndStyleGivesTheSameBases) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // LF CR has to count as one line end, text after Ctrl-Z is not read, and codes 0 are dropped.
    // The literal is split after the last \0 because "\011" would be an octal escape for a tab.
    const Case cases[] = {
        {"CR LF", kThirteenBases},
        {"lone CR", "head one\rhead two\rTEST.SEQ ..\r1 acgtnacgta cg\r11 TT\r"},
        {"lone LF", "head one\nhead two\nTEST.SEQ ..\n1 acgtnacgta cg\n11 TT\n"},
        {"LF CR", "head one\n\rhead two\n\rTEST.SEQ ..\n\r1 acgtnacgta cg\n\r11 TT\n\r"},
        {"no end after the last line", "head\r\nTEST.SEQ ..\r\n1 acgtnacgta cg\r\n11 TT"},
        {"Ctrl-Z after the last line", "head\r\nTEST.SEQ ..\r\n1 acgtnacgta cg\r\n11 TT\r\n\x1a"
                                       "acgt\r\n"},
        {"codes 0 in the lines", "head\r\nTEST.SEQ ..\r\n1 ac\0gtnacgta cg\r\n\0"
                                 "11 TT\r\n"s},
        {"empty lines among the sequence",
         "head\r\nTEST.SEQ ..\r\n\r\n1 acgtnacgta cg\r\n\r\n11 TT\r\n\r\n"},
    };
    for (const auto& c : cases) {
        ReadResult result = readGcg(c.bytes);
        EXPECT_EQ(0, result.error) << c.name;
        EXPECT_EQ("ACGTACGTACGTT", result.bases) << c.name;
    }
}

TEST(ReadGcg, FeatureLocationsInTheHeaderDoNotEndIt) {
    // Two header lines hold dots before the real divider. If the first of them ended the header,
    // letters of the CDS and note lines would come out as bases.
    ReadResult result = readGcg("LOCUS       TESTFEAT  30 bp\r\n"
                                "     misc_feature    1..20\r\n"
                                "     CDS             join(12..78,134..202)\r\n"
                                "                     /note=\"a coding sequence\"\r\n"
                                "TESTFEAT  Length: 8  Check: 1417 ..\r\n"
                                "1 acgt gggg\r\n");
    EXPECT_EQ(0, result.error);
    EXPECT_EQ("TESTFEAT  Length: 8  Check: 1417 ..", result.divider);
    EXPECT_EQ("ACGTGGGG", result.bases);
}

TEST(ReadGcg, WithoutALineEndingInDotsTheFirstLineHoldingThemDivides) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* divider;
        const char* bases;
    };
    // That no line ends in dots is known only at the end of the input, so the first line that
    // holds them is used after all and the sequence is read from there. In the second row x..y
    // divides, "1 cg" gives CG, z..w gives nothing and "2 aa" gives AA.
    const Case cases[] = {
        {"dots inside the line", "head\r\nTEST.SEQ .. Check 12\r\n1 acgt\r\n",
         "TEST.SEQ .. Check 12", "ACGT"},
        {"later lines with dots are sequence", "head\r\nx..y\r\n1 cg\r\nz..w\r\n2 aa\r\n", "x..y",
         "CGAA"},
        {"dots in the first line", "a..b\r\nacgt\r\n", "a..b", "ACGT"},
        {"lone LF ends", "head\nx..y\n1 tt\n", "x..y", "TT"},
    };
    for (const auto& c : cases) {
        ReadResult result = readGcg(c.bytes);
        EXPECT_EQ(0, result.error) << c.name;
        EXPECT_EQ(c.divider, result.divider) << c.name;
        EXPECT_EQ(c.bases, result.bases) << c.name;
    }
}

TEST(ReadGcg, Error62WhenNoLineHoldsDotsOrNothingFollowsTheDivider) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Dots with a blank between them are no divider, and neither is a pair cut by Ctrl-Z, because
    // the text ends after the first dot. The other rows have a divider but no line after it, which
    // is the same error.
    const Case cases[] = {
        {"empty file", ""},
        {"no dots at all", "!!NA_SEQUENCE 1.0\r\nTEST.SEQ  Length: 13 . .\r\n1 acgt\r\n"},
        {"divider is the last line", "head\r\nTEST.SEQ ..\r\n"},
        {"divider without a line end", "head\r\nTEST.SEQ .."},
        {"Ctrl-Z after the divider", "head\r\nTEST.SEQ ..\r\n\x1a"
                                     "1 acgt\r\n"},
        {"fallback divider is the last line", "head\r\nx..y\r\n"},
        {"dots split by Ctrl-Z", "head .\x1a.\r\n1 acgt\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(62, readGcg(c.bytes).error) << c.name;
}

TEST(ReadGcg, EmptyLineAfterTheDividerGivesAnEmptySequence) {
    // One empty line after the divider is enough to avoid error 62; the sequence is then valid but
    // empty.
    ReadResult result = readGcg("head\r\nTEST.SEQ ..\r\n\r\n");
    EXPECT_EQ(0, result.error);
    EXPECT_EQ("", result.bases);
}

// A file of a given length: one text, then another repeated, made up as it is read.
class GeneratedGcg : public ByteSource {
public:
    // The body must not be empty when the length goes beyond the head, because read takes a
    // remainder by its size.
    GeneratedGcg(std::string head, std::string body, std::size_t length)
        : head_(std::move(head)), body_(std::move(body)), length_(length) {}
    std::size_t read(char* buffer, std::size_t size) override {
        // position_ never passes length_, so the subtraction cannot wrap, and at the end the count
        // is 0, which tells the reader that there is no more.
        std::size_t count = std::min(size, length_ - position_);
        for (std::size_t index = 0; index < count; ++index) {
            std::size_t at = position_ + index;
            // With a head of 13 bytes and a body of 10, byte 36 is body_[23 % 10], the fourth
            // character of the body.
            buffer[index] =
                at < head_.size() ? head_[at] : body_[(at - head_.size()) % body_.size()];
        }
        position_ += count;
        return count;
    }
    void rewind() override { position_ = 0; }
    // Counts from the last rewind, not over the life of the source.
    std::size_t bytesRead() const { return position_; }

private:
    std::string head_;
    std::string body_;
    std::size_t length_;
    std::size_t position_ = 0;
};

TEST(ReadGcg, SequenceOf32767BasesIsReadWhole) {
    // 3,276 lines of ten bases and one of seven.
    std::string bytes = "TEST.SEQ ..\r\n";
    // 3276 * 10 + 7 = 32767, exactly the limit, so one more base would fail.
    for (int line = 0; line < 3276; ++line)
        bytes += " acgtacgtac 12\r\n";
    bytes += "ACGTACG\r\n";
    ReadResult result = readGcg(bytes);
    EXPECT_EQ(0, result.error);
    EXPECT_EQ(32767u, result.bases.size());
    // The last eight bases are the final c of the last ten-base line and the seven after it, so
    // nothing is lost or doubled where the two lines meet.
    EXPECT_EQ("CACGTACG", result.bases.substr(32759));
}

TEST(ReadGcg, LongerSequenceFailsWithError5AfterReadingOnlyTheBeginning) {
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        int error;
    };
    // The first row passes the limit of bases. The second is one endless line of n, which adds no
    // base, so its error comes from the length of the line; the third does the same within the
    // header.
    const Case cases[] = {
        {"sequence too long", "TEST.SEQ  Length: 1000000000 ..\r\n",
         "   12345 acgtacgtac gtacgtacgt\r\n", 5},
        {"one sequence line too long", "TEST.SEQ ..\r\n", "nnnnnnnnnn", 5},
        {"header line too long", "!!NA_SEQUENCE 1.0\r\n", "header text ", 5},
    };
    for (const auto& c : cases) {
        // The source claims 1 GiB but makes its bytes on demand, so the test needs no such file or
        // buffer.
        GeneratedGcg source(c.head, c.body, std::size_t{1} << 30);
        EXPECT_EQ(c.error, readGcg(source).error) << c.name;
        EXPECT_LT(source.bytesRead(), std::size_t{1} << 20) << c.name;
    }
}

TEST(SequenceWindow, StartsAtTheChosenBaseAndTakesAtMost80) {
    const std::string thirteen = "ACGTACGTACGTT";
    const std::string hundred = std::string(20, 'A') + std::string(60, 'C') + std::string(20, 'G');
    struct Case {
        // The rows refer to the two strings above, which must outlive the table. The row with ""
        // binds a temporary, which lives as long as the array because the aggregate is initialised
        // with braces.
        const std::string& sequence;
        int start;
        std::string window;
    };
    // clang-format off
    const Case cases[] = {
        {thirteen, 0, "ACGTACGTACGTT"},
        {thirteen, 1, "ACGTACGTACGTT"},
        {thirteen, 6, "CGTACGTT"},
        {thirteen, 13, "T"},
        {thirteen, 14, ""},
        {thirteen, 32767, ""},
        {hundred, 1, std::string(20, 'A') + std::string(60, 'C')},
        {hundred, 21, std::string(60, 'C') + std::string(20, 'G')},
        {hundred, 22, std::string(59, 'C') + std::string(20, 'G')},
        {"", 0, ""},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(c.window, sequenceWindow(c.sequence, c.start))
            << c.sequence << " from " << c.start;
}

TEST(SequenceWindow, NegativeStartIsError5) {
    for (int start : {-1, -2, -32768})
        EXPECT_EQ(5, errorNumberOf([&] { sequenceWindow("ACGTACGTACGTT", start); })) << start;
}

// Files written by EMBOSS seqret in GCG format, with the bases each must give.
TEST(ReadGcg, FilesFromAGcgWriterGiveTheirBases) {
    struct Case {
        const char* file;
        const char* bases;
        const char* divider;
    };
    // clang-format off
    const Case cases[] = {
        {"short.gcg", "short.bases", "SHORTSEQ  Length: 72  Type: N  Check: 8308 .."},
        {"medium.gcg", "medium.bases", "MEDIUMSEQ  Length: 4321  Type: N  Check: 5047 .."},
        {"features.gcg", "features.bases", "TESTFEAT  Length: 240  Type: N  Check: 1417 .."},
    };
    // clang-format on
    for (const auto& c : cases) {
        InputFile file(fixture(c.file));
        FileByteSource source(file);
        ReadResult result = readGcg(source);
        std::string bases = fileText(fixture(c.bases));
        // The base files end in a line feed that is no part of the sequence. If a file held
        // nothing else, npos + 1 would be 0 and the whole text would be erased.
        bases.erase(bases.find_last_not_of('\n') + 1);
        EXPECT_EQ(0, result.error) << c.file;
        EXPECT_EQ(c.divider, result.divider) << c.file;
        EXPECT_EQ(bases, result.bases) << c.file;
    }
}

bool haveSeqret() {
    // The shell's exit status is 0 only when it finds the command; its output is thrown away to
    // keep the test log clear.
    return std::system("command -v seqret >/dev/null 2>&1") == 0;
}

// A sequence of the given length, A, C, G and T in turn, converted by seqret.
std::string writeWithSeqret(const TempDir& folder, const std::string& name, std::size_t length) {
    std::string bases;
    for (std::size_t index = 0; index < length; ++index)
        bases += "ACGT"[index % 4];
    std::string fasta = ">" + name + " generated\n";
    // Wraps the bases at 60 to a line; substr shortens the last piece by itself.
    for (std::size_t at = 0; at < bases.size(); at += 60)
        fasta += bases.substr(at, 60) + "\n";
    std::string input = folder.write(name + ".fa", fasta);
    // The full path for the caller. The tool is given only the bare name, so it has to write
    // inside the folder for the two to meet.
    std::string output = folder.file(name + ".gcg");
    // A plain copy in the folder, so that no ":" or "-" of the folder's path reaches EMBOSS.
    ToolOutput seqret = runEmboss(folder, "seqret", input, "",
                                  "-osformat gcg -outseq " + shellQuoted(name + ".gcg") + " -auto");
    // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions that return
    // void.
    EXPECT_TRUE(seqret.ran) << "seqret " << input;
    return output;
}

TEST(ReadGcg, LargeFilesFromSeqretKeepTheLimitOf32767Bases) {
    // The skip returns from the function it stands in, so it belongs in the test body and not in a
    // helper.
    if (!haveSeqret())
        GTEST_SKIP() << "seqret (Debian package emboss) is not installed";
    TempDir folder;
    struct Case {
        const char* name;
        std::size_t length;
        int error;
        std::size_t bases;
    };
    // One base over the limit fails the whole import: no bases are expected rather than the first
    // 32767, since readGcg assigns them only on success.
    const Case cases[] = {
        {"EXACT", 32767, 0, 32767}, {"LONGER", 32768, 5, 0}, {"LARGE", 40000, 5, 0}};
    for (const auto& c : cases) {
        InputFile file(writeWithSeqret(folder, c.name, c.length));
        FileByteSource source(file);
        ReadResult result = readGcg(source);
        EXPECT_EQ(c.error, result.error) << c.name;
        EXPECT_EQ(c.bases, result.bases.size()) << c.name;
    }
}

// The import dialogue on a scripted terminal that starts at row 1 of an empty screen.
struct Dialogue {
    // Declared before the console, which is built on it.
    ScriptedTerminal terminal;
    Console console{terminal};
    ViewInfo view;

    // Gives 0 when the import ends normally and the number of the Error otherwise. Tests that let
    // the script run out call importSequence directly, to see that exception themselves.
    int run() {
        return errorNumberOf([&] { importSequence(console, view); });
    }
    std::vector<std::string> rows(int first, int last) const {
        std::vector<std::string> texts;
        for (int row = first; row <= last; ++row)
            texts.push_back(terminal.rowText(row));
        return texts;
    }
};

TEST(ImportSequence, ShowsTheDividerAndTheWindowAndTakesY) {
    TempDir folder;
    std::string name = folder.write("t.gcg", kThirteenBases);
    Dialogue dialogue;
    dialogue.terminal.type(name + "\r\rY");
    ASSERT_EQ(0, dialogue.run());
    EXPECT_EQ(name, dialogue.view.sourceFileName);
    EXPECT_EQ("ACGTACGTACGTT", dialogue.view.forwardStrand);
    // Row 1 is blank because the dialogue starts with an empty line. Row 11 shows the question
    // without an answer, as Enter alone took the default.
    const std::vector<std::string> expected = {
        "",
        "DUPLORA of what GCG sequence file? " + name,
        "",
        "TEST.SEQ  Length: 13  Check: 1234  ..",
        "",
        "           Processing sequence.  Please wait...",
        "",
        "DUPLORA uses an 80 base pair range for viewing. Select the starting",
        "base to use.",
        "",
        "                Begin (* 1 *)   :",
        "",
        "",
        "",
        "ACGTACGTACGTT",
        "",
        "Is this the nucleotide sequence you wish to view?  Press",
        "'Y' to continue, any other letter to reenter start point.",
        "",
    };
    EXPECT_EQ(expected, dialogue.rows(1, 19));
    // The text ends in column 12. rowText leaves out trailing blanks, so the cell after it is read
    // from the grid.
    EXPECT_EQ(' ', dialogue.terminal.grid().at(9, 13).byte);
    // A key left over would mean that the dialogue asked fewer questions than the script answers.
    EXPECT_EQ(0u, dialogue.terminal.keysLeft());
}

TEST(ImportSequence, TypedStartChoosesTheWindow) {
    struct Case {
        const char* start;
        const char* window;
    };
    // A fraction is rounded: 2.6 starts at base 3 and gives GTACGTACGTT. In a GCG file 0 is taken
    // as 1, and 14, one after the last of 13 bases, is accepted with an empty window.
    const Case cases[] = {{"6", "CGTACGTT"},
                          {"2.6", "GTACGTACGTT"},
                          {"14", ""},
                          {"0", "ACGTACGTACGTT"},
                          {" 13", "T"}};
    TempDir folder;
    std::string name = folder.write("t.gcg", kThirteenBases);
    for (const auto& c : cases) {
        Dialogue dialogue;
        dialogue.terminal.type(name + "\r" + c.start + "\rY");
        ASSERT_EQ(0, dialogue.run()) << c.start;
        EXPECT_EQ(c.window, dialogue.view.forwardStrand) << c.start;
        EXPECT_EQ("                Begin (* 1 *)   :  "s + c.start, dialogue.terminal.rowText(11))
            << c.start;
        EXPECT_EQ(c.window, dialogue.terminal.rowText(15)) << c.start;
    }
}

TEST(ImportSequence, AnyAnswerButYAsksForTheStartAgain) {
    struct Case {
        const char* name;
        std::vector<KeyCode> answer;
    };
    // clang-format off
    const Case cases[] = {
        {"N", {'N'}},
        {"n", {'n'}},
        {"Enter", {keys::kEnter}},
        {"Left", {keys::kLeft}},
        {"Esc", {keys::kEscape}},
    };
    // clang-format on
    TempDir folder;
    std::string name = folder.write("t.gcg", kThirteenBases);
    for (const auto& c : cases) {
        Dialogue dialogue;
        // Takes base 1 in the first round, so that the answer under test rejects a window that is
        // really shown.
        dialogue.terminal.type(name + "\r1\r");
        for (KeyCode key : c.answer)
            dialogue.terminal.press(key);
        // The second round picks another start to prove that the window is worked out anew, and
        // accepts with a small y.
        dialogue.terminal.type("6\ry");
        ASSERT_EQ(0, dialogue.run()) << c.name;
        EXPECT_EQ("CGTACGTT", dialogue.view.forwardStrand) << c.name;
        // The second round printed below the first: 18 rows, then 12 more scroll the screen
        // by seven rows.
        // clang-format off
        const std::vector<std::string> expected = {
            "ACGTACGTACGTT",
            "",
            "Is this the nucleotide sequence you wish to view?  Press",
            "'Y' to continue, any other letter to reenter start point.",
            "",
            "DUPLORA uses an 80 base pair range for viewing. Select the starting",
            "base to use.",
            "",
            "                Begin (* 1 *)   :  6",
            "",
            "",
            "",
            "CGTACGTT",
            "",
            "Is this the nucleotide sequence you wish to view?  Press",
            "'Y' to continue, any other letter to reenter start point.",
            "",
        };
        // clang-format on
        EXPECT_EQ(expected, dialogue.rows(8, 24)) << c.name;
    }
}

TEST(ImportSequence, MissingFileIsAskedForAgainAndTheNewNameOpened) {
    TempDir folder;
    folder.write("t.gcg", kThirteenBases);
    WorkingDirectory inFolder(folder.path());
    Dialogue dialogue;
    // The script ends at the question for the start, so that nothing has scrolled yet.
    dialogue.terminal.type("no-such-sequence.gcg\r\rt.gcg\r");
    // The script running out is the expected end here, not a failure. By then the accepted name is
    // already in the view, so it can be checked.
    EXPECT_THROW(importSequence(dialogue.console, dialogue.view), ScriptExhausted);
    EXPECT_EQ("t.gcg", dialogue.view.sourceFileName);
    // clang-format off
    const std::vector<std::string> expected = {
        "",
        "DUPLORA of what GCG sequence file? no-such-sequence.gcg",
        "",
        "File NO-SUCH-SEQUENCE.GCG not found.",
        "",
        "If the file is in another path, be sure to include the full pathname,",
        "check the spelling, and reenter the file to use:",
        "",
        "File  not found.",
        "",
        "If the file is in another path, be sure to include the full pathname,",
        "check the spelling, and reenter the file to use: t.gcg",
        "",
        "TEST.SEQ  Length: 13  Check: 1234  ..",
        "",
        "           Processing sequence.  Please wait...",
        "",
        "DUPLORA uses an 80 base pair range for viewing. Select the starting",
        "base to use.",
        "",
        "                Begin (* 1 *)   :",
    };
    // clang-format on
    EXPECT_EQ(expected, dialogue.rows(1, 21));
}

TEST(ImportSequence, ImportGoesOnAfterTheNameIsTypedAgain) {
    TempDir folder;
    std::string name = folder.write("t.gcg", kThirteenBases);
    Dialogue dialogue;
    // Unlike the test above, this one goes on to the end, so it shows that a retry leaves the
    // later questions and the window unaffected.
    dialogue.terminal.type("no-such-sequence.gcg\r" + name + "\r6\ry");
    ASSERT_EQ(0, dialogue.run());
    EXPECT_EQ(name, dialogue.view.sourceFileName);
    EXPECT_EQ("CGTACGTT", dialogue.view.forwardStrand);
}

TEST(ImportSequence, FailuresEndTheImportWithTheirNumber) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* keys;
        int error;
    };
    // Both rows fail while the file is read, before a start is asked for, so no keys follow the
    // name.
    const Case cases[] = {
        {"no dots", "head\r\n1 acgt\r\n", "", 62},
        {"nothing after the divider", "head\r\nTEST.SEQ ..\r\n", "", 62},
    };
    TempDir folder;
    for (const auto& c : cases) {
        std::string name = folder.write("f.gcg", c.bytes);
        Dialogue dialogue;
        dialogue.terminal.type(name + "\r" + c.keys);
        EXPECT_EQ(c.error, dialogue.run()) << c.name;
        // The name was taken in full, and the error came without another question.
        EXPECT_EQ(0u, dialogue.terminal.keysLeft()) << c.name;
    }
}

TEST(ImportSequence, NegativeStartIsAskedAgainUnderTheRange) {
    TempDir folder;
    std::string name = folder.write("t.gcg", kThirteenBases);
    // Whole and fractional negatives are treated alike: the range is printed and the question
    // comes again, so the 6 that follows is taken as the start and not as the answer to the
    // window.
    for (const char* start : {"-1", "-32768", "-5.5"}) {
        Dialogue dialogue;
        dialogue.terminal.type(name + "\r" + start + "\r6\rY");
        ASSERT_EQ(0, dialogue.run()) << start;
        EXPECT_EQ("CGTACGTT", dialogue.view.forwardStrand) << start;
        const std::vector<std::string> expected = {
            "                Begin (* 1 *)   :  "s + start,
            "",
            "Choose a first base from 1 to 13.",
            "                Begin (* 1 *)   :  6",
            "",
            "",
            "",
            "CGTACGTT",
        };
        EXPECT_EQ(expected, dialogue.rows(11, 18)) << start;
    }
}

TEST(ImportSequence, DirectoryOrDeviceIsRefusedWithoutAskingAgain) {
    TempDir folder;
    // The elements of a braced list in a range for must have one type, hence the s suffix beside
    // the path's std::string. /dev/zero never ends, so it has to be refused before its content is
    // read.
    for (const std::string& name : {folder.path().string(), "/dev/zero"s, "/dev/null"s}) {
        Dialogue dialogue;
        // Only one name is typed: if the dialogue asked for another, the script would run out and
        // error 75 would not be returned.
        dialogue.terminal.type(name + "\r");
        EXPECT_EQ(75, dialogue.run()) << name;
    }
}

TEST(ImportSequence, SequenceWithoutBasesGivesAnEmptyWindowThatCanBeAccepted) {
    TempDir folder;
    std::string name = folder.write("f.gcg", "head\r\nTEST.SEQ ..\r\n1 nnnn uuuu\r\n");
    Dialogue dialogue;
    // In order: 5 is taken as the start, N rejects the empty window, -3 is the new start and Y
    // accepts. U and N are not among the four bases, so the sequence is empty.
    dialogue.terminal.type(name + "\r5\rN-3\rY");
    ASSERT_EQ(0, dialogue.run());
    EXPECT_EQ("", dialogue.view.forwardStrand);
    // A negative start too: there is no range to ask within, so no line says one.
    const std::vector<std::string> rows = dialogue.rows(1, 25);
    // The first check proves that -3 was really asked for and echoed; without it the missing range
    // line below could just mean that the dialogue stopped earlier.
    EXPECT_NE(rows.end(),
              std::find(rows.begin(), rows.end(), "                Begin (* 1 *)   :  -3"));
    EXPECT_EQ(rows.end(), std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
                  return row.starts_with("Choose a first base");
              }));
}

TEST(ImportSequence, FallbackDividerReadsTheFileAgain) {
    TempDir folder;
    // No line ends in dots, so the second line divides. Of the rest, gattaca and ccc give bases
    // and xx..yy none, which makes GATTACACCC.
    std::string name =
        folder.write("f.gcg", "head\nTEST.SEQ .. Check 1\n1 gattaca\nxx..yy\n8 ccc\n");
    Dialogue dialogue;
    dialogue.terminal.type(name + "\r\rY");
    ASSERT_EQ(0, dialogue.run());
    EXPECT_EQ("TEST.SEQ .. Check 1", dialogue.terminal.rowText(4));
    EXPECT_EQ("GATTACACCC", dialogue.view.forwardStrand);
}

TEST(ImportSequence, WindowOfAFileFromAGcgWriter) {
    Dialogue dialogue;
    dialogue.terminal.type(fixture("medium.gcg") + "\r4201\rY");
    ASSERT_EQ(0, dialogue.run());
    // The window has 73 bases, fewer than 80, so it runs to the last base kept: 4201 + 72 = 4273.
    // The divider of the fixture says 4321, so a start counts the bases kept and not the letters
    // in the file.
    EXPECT_EQ("CACGAGACAGTGGAGTGGGCGAGCTATGCATGCTCTTCTAAGCAATCGAAGAAAACAGTCCGGCATCAGTTGC",
              dialogue.view.forwardStrand);
}

}  // namespace
}  // namespace duplora
