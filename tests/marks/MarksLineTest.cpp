/*
 * Tests the handling of a single marks line, from telling its form and splitting its columns to
 * parsing it into a MarkedStretch, and the escaping of text for messages. A form comes from
 * recognizeMarksForm or is named by the test, and parseMarksLine then applies it together with the
 * settings. Refusals arrive as BadMarksLine, whose reason is compared word for word in most tests.
 * Several inputs are stretched or altered byte by byte, because the line is scanned sixteen bytes
 * at a time.
 */
#include "marks/MarksLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/MessageText.h"

namespace duplora {
namespace {

// A strand in the second column means a table and a number means one of the BED forms. The line of
// 12 columns with block lists stays BED, while 11 or 18 columns with a percentage in the eleventh
// are bedMethyl, also when blanks split the columns from the tenth on.
TEST(RecognizeMarksForm, TheSecondColumnAndTheCountOfColumnsTellTheForms) {
    struct FormCase {
        const char* line;
        MarksForm form;
    };
    const FormCase cases[] = {
        {"100\t+\tmajor\tC", MarksForm::Table},
        {"100 . beside ^", MarksForm::Table},
        // A chromosome named by a number is still BED: its second column is a start.
        {"1\t100\t200\tmajor:C", MarksForm::Bed},
        {"chr1 100 200", MarksForm::Bed},
        {"chr1\t100\t200\tx\t0\t+\t100\t200\t0,0,0\t1\t100,\t0,", MarksForm::Bed},
        {"chr1\t100\t101\tm\t9\t+\t100\t101\t255,0,0\t9\t55", MarksForm::BedMethyl},
        {"chr1\t100\t101\tm\t9\t+\t100\t101\t255,0,0\t9\t55.00\t5\t4\t0\t0\t0\t0\t0",
         MarksForm::BedMethyl},
        {"chr1\t100\t101\tm\t9\t+\t100\t101\t255,0,0\t9 55.00 5 4 0 0 0 0 0", MarksForm::BedMethyl},
        {"chr1\t100\t101\tm\t9\t+\t100\t101\t255,0,0\t9\t55.00\r", MarksForm::BedMethyl},
    };
    for (const FormCase& c : cases)
        EXPECT_EQ(c.form, recognizeMarksForm(c.line)) << c.line;

    // With no second column, or a word there, the line fits no form and is refused instead of
    // being taken for a default.
    for (const char* line : {"chr1", "chr1\tstart\tend", "100\tforward\tmajor\tC"}) {
        try {
            recognizeMarksForm(line);
            ADD_FAILURE() << "recognised: " << line;
        } catch (const BadMarksLine& bad) {
            EXPECT_NE(std::string::npos, bad.reason.find("neither a strand nor a start")) << line;
        }
    }
}

// The one rule every BED and marks line is split by: each tab splits, empty columns kept; a
// line without a tab splits at runs of spaces; a carriage return ends no column.
TEST(MarksLineColumns, TabsSplitEveryColumnAndSpacesOnlyALineWithoutTabs) {
    // Blanks before, after and between the columns of a line without tabs make no empty column,
    // but two tabs in a row do, and so does a tab at the end. An empty line has no columns, not
    // one empty column.
    struct ColumnsCase {
        const char* line;
        std::vector<std::string> columns;
    };
    const ColumnsCase cases[] = {
        {"chr1\t100\t200", {"chr1", "100", "200"}},
        {"chr1\t\t200\t", {"chr1", "", "200", ""}},
        {"chr1\t100\t200\tname with spaces", {"chr1", "100", "200", "name with spaces"}},
        {"  chr1   100 200  ", {"chr1", "100", "200"}},
        {"chr1\t100\t200\r", {"chr1", "100", "200"}},
        {"", {}},
    };
    for (const ColumnsCase& c : cases) {
        const std::vector<std::string_view> split = marksLineColumns(c.line);
        // The views are copied into strings so that the two vectors can be compared and printed.
        EXPECT_EQ(c.columns, std::vector<std::string>(split.begin(), split.end())) << c.line;
    }
    EXPECT_THROW(marksLineColumns("chr1\t1\x01\t2"), BadMarksLine);
}

// Gives the reason of the refusal, or "read" when the line is accepted, so that one comparison
// covers both outcomes.
std::string badLineReason(MarksForm form, const std::string& line, const MarksSettings& settings) {
    try {
        parseMarksLine(form, line, settings);
    } catch (const BadMarksLine& bad) {
        return bad.reason;
    }
    return "read";
}

// Lines shorter than, as long as and longer than the sixteen bytes looked at in one step, so
// that a control byte is found in a whole step, in the overlapping last step and one by one.
TEST(ParseMarksLine, AControlByteAnywhereInTheLineIsNamedByItsPlace) {
    const std::string lines[] = {
        "7\t+\tminor\ts",
        "chr1\t9\t10\tmajor:C\t0\t+\t9\t10",
        "chr1\t100\t101\tm\t9\t+\t100\t101\t255,0,0\t9\t55.00\t5\t4\t0\t0\t0\t0\t0",
    };
    for (const std::string& good : lines) {
        // The form is taken from the sound line, since an altered one might no longer be
        // recognised.
        const MarksForm form = recognizeMarksForm(good);
        EXPECT_EQ("read", badLineReason(form, good, MarksSettings{})) << good;
        for (std::size_t index = 0; index < good.size(); ++index) {
            for (char control : {'\x01', '\x7F', '\n'}) {
                // Puts the control byte in place of each byte in turn, tabs included. A lost tab
                // also shifts the columns, yet the reason must still name the byte, so this check
                // comes ahead of complaints about columns.
                std::string line = good;
                line[index] = control;
                char expected[96];
                // Places count from 1: 0x7F put at index 0 is reported as "byte 0x7F at byte 1".
                // The cast gives the byte its unsigned value for the two hex digits.
                std::snprintf(
                    expected, sizeof expected,
                    "byte 0x%02X at byte %zu of the line is not text: is it a binary file?",
                    static_cast<unsigned char>(control), index + 1);
                EXPECT_EQ(expected, badLineReason(form, line, MarksSettings{})) << line;
            }
        }
    }
}

// The columns are found wherever their tabs fall in the steps of sixteen bytes.
TEST(ParseMarksLine, ColumnsAreFoundWhereverTheTabsFall) {
    // Each added letter of the name moves all later tabs by one byte, so 40 lengths bring every
    // tab to each place within a step of sixteen.
    for (std::size_t length = 1; length <= 40; ++length) {
        const std::string name = "c" + std::string(length - 1, 'x');
        // The start counts from 0 and the end is not included, so 7 and 9 mean positions 8 and 9.
        const std::string bed = name + "\t7\t9\tminor:s\t0\t-";
        MarkedStretch stretch = parseMarksLine(MarksForm::Bed, bed, MarksSettings{});
        EXPECT_EQ(name, stretch.sequenceName) << bed;
        EXPECT_EQ(8, stretch.firstPosition) << bed;
        EXPECT_EQ(9, stretch.lastPosition) << bed;
        EXPECT_EQ(MarkStrands::Reverse, stretch.strands) << bed;
        EXPECT_EQ(RowPlace::MinorGroove, stretch.place) << bed;
        EXPECT_EQ('s', stretch.symbol) << bed;

        // The length also serves as the coverage in column 10, while column 5 stays 9; at lengths
        // 1 to 4 the line falls below the threshold, which shows that column 10 is the one used.
        const std::string methyl =
            name + "\t7\t8\tm\t9\t+\t7\t8\t255,0,0\t" + std::to_string(length) + "\t45.00\t5\t4";
        stretch = parseMarksLine(MarksForm::BedMethyl, methyl, MarksSettings{});
        EXPECT_EQ(name, stretch.sequenceName) << methyl;
        EXPECT_EQ(8, stretch.firstPosition) << methyl;
        EXPECT_EQ(MarkStrands::Forward, stretch.strands) << methyl;
        // Coverage below 5 places nothing; from 5 on, 45 % gives an open circle.
        EXPECT_EQ(length < 5 ? MarkedStretch::Outcome::BelowThresholds
                             : MarkedStretch::Outcome::Mark,
                  stretch.outcome)
            << methyl;
        EXPECT_EQ(length < 5 ? ' ' : 'c', stretch.symbol) << methyl;
    }
}

TEST(ParseMarksLine, NumbersAreReadExactlyOrRefused) {
    struct NumberCase {
        const char* start;
        const char* percent;
        const char* result;  // the symbol placed, "-" for none, or the reason of the refusal
    };
    // By default 50 % and more gives 'C', 20 % up to 50 gives 'c' and less gives no mark. A start
    // may have up to 15 digits. Spellings such as "1e2", "inf" and "-0", which the number readers
    // of the standard library accept, are refused here.
    const NumberCase cases[] = {
        {"0", "50", "C"},
        {"0", "49.9999999999999", "c"},
        {"0", "50.0000000000000", "C"},
        // Beyond 15 digits the nearest double is 50 itself.
        {"0", "49.99999999999999999", "C"},
        {"0", "20", "c"},
        {"0", "19.99", "-"},
        {"0", ".5", "-"},
        {"0", "20.", "c"},
        {"0", "100", "C"},
        {"0", "100.0000000000001", "the percent modified 100.0000000000001 is above 100"},
        {"0", "1e2", "the percent modified '1e2' is not a number"},
        {"0", "inf", "the percent modified 'inf' is not a number"},
        {"0", "-0", "the percent modified '-0' is not a number"},
        {"0", "45.0.0", "the percent modified '45.0.0' is not a number"},
        {"0", ".", "the percent modified '.' is not a number"},
        {"0", "", "the percent modified '' is not a number"},
        {"999999999999998", "50", "C"},
        {"1234567890123456", "50", "the start '1234567890123456' is too large"},
        {"12a", "50", "the start '12a' is not a whole number"},
        // Fields of 11 to 15 bytes that are not all digits: refused before any value is made
        // of their other bytes, which overflows.
        {"1234567890a", "50", "the start '1234567890a' is not a whole number"},
        {"zzzzzzzzzzzzzzz", "50", "the start 'zzzzzzzzzzzzzzz' is not a whole number"},
        {" 12345678901234", "50", "the start ' 12345678901234' is not a whole number"},
        {"", "50", "the start '' is not a whole number"},
    };
    for (const NumberCase& c : cases) {
        // The end is the largest number of 15 digits, so it lies past each valid start;
        // 999999999999998 leaves just one base.
        const std::string line = "chr1\t" + std::string(c.start) +
                                 "\t999999999999999\tm\t9\t+\t0\t1\t255,0,0\t9\t" + c.percent +
                                 "\t5\t4";
        std::string result;
        try {
            MarkedStretch stretch = parseMarksLine(MarksForm::BedMethyl, line, MarksSettings{});
            result = stretch.symbol == ' ' ? "-" : std::string(1, stretch.symbol);
            EXPECT_EQ(999999999999999, stretch.lastPosition) << line;
        } catch (const BadMarksLine& bad) {
            result = bad.reason;
        }
        EXPECT_EQ(c.result, result) << line;
    }
}

// The words track and browser count only as whole words: "trackA" and "browsers" are sequence
// names and their lines hold data.
TEST(IsMarksCommentLine, CommentsBlankLinesAndBedHeadersHoldNoData) {
    for (const char* line : {"", "  \t\r", "# position", "\t# indented", "track name=calls",
                             "browser position chr2:1-100", "track"})
        EXPECT_TRUE(isMarksCommentLine(line)) << line;
    for (const char* line : {"trackA\t10\t20", "browsers\t1\t2", "100\t+\tmajor\tC"})
        EXPECT_FALSE(isMarksCommentLine(line)) << line;
}

TEST(EscapedText, ControlBytesAndBrokenUtf8BecomeHexButLettersStay) {
    struct EscapeCase {
        std::string text;
        std::string shown;
    };
    // C2 9B is well-formed UTF-8 but encodes a control character, so it is shown in hex, while an
    // accented letter and a prime stay. Its literal is split because the hex escape would
    // otherwise take in the 2 that follows. A sequence cut off, an overlong one and a surrogate
    // are not valid UTF-8 and are shown byte by byte.
    const EscapeCase cases[] = {
        {"chr2", "chr2"},
        {"a\tb\x7F", "a\\tb\\x7F"},
        {"\x1B[31m", "\\x1B[31m"},
        {"r\xC3\xA9gion \xE2\x80\xB2", "r\xC3\xA9gion \xE2\x80\xB2"},
        {"c1 \xC2\x9B"
         "2J",
         "c1 \\xC2\\x9B2J"},
        {"cut \xE2\x80", "cut \\xE2\\x80"},
        {"overlong \xC0\xAF, surrogate \xED\xA0\x80",
         "overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(c.shown, escapedText(c.text)) << c.shown;
}

}  // namespace
}  // namespace duplora
