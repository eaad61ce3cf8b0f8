#include "marks/MarksLine.h"

#include <gtest/gtest.h>

#include <string>

#include "core/MessageText.h"

namespace duplora {
namespace {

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

    for (const char* line : {"chr1", "chr1\tstart\tend", "100\tforward\tmajor\tC"}) {
        try {
            recognizeMarksForm(line);
            ADD_FAILURE() << "recognised: " << line;
        } catch (const BadMarksLine& bad) {
            EXPECT_NE(std::string::npos, bad.reason.find("neither a strand nor a start")) << line;
        }
    }
}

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
    const EscapeCase cases[] = {
        {"chr2", "chr2"},
        {"a\tb\x7F", "a\\x09b\\x7F"},
        {"\x1B[31m", "\\x1B[31m"},
        {"r\xC3\xA9gion \xE2\x80\xB2", "r\xC3\xA9gion \xE2\x80\xB2"},
        {"c1 \xC2\x9B" "2J", "c1 \\xC2\\x9B2J"},
        {"cut \xE2\x80", "cut \\xE2\\x80"},
        {"overlong \xC0\xAF, surrogate \xED\xA0\x80", "overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(c.shown, escapedText(c.text)) << c.shown;
}

}  // namespace
}  // namespace duplora
