#include "figure/FigureArguments.h"

#include <gtest/gtest.h>

#include <string>

namespace duplora {
namespace {

struct TextCase {
    std::string text;
    bool figureText;
};

// What may go into an SVG's text and a PDF's: well-formed UTF-8 of characters XML allows,
// and nothing that steers a terminal when the text comes back in a message.
const TextCase kTextCases[] = {
    {"DMS protection", true},
    {"5\u2032 KMnO\u2084 \u03bb \U0001F600", true},
    {"\xC2\xA0no-break space", true},
    {"", true},
    {"tab\there", false},
    {"bell\x07", false},
    {"\x7F", false},
    {"\xC2\x85 a C1 control", false},
    {"\xC2\x9F", false},
    {"\xC3", false},
    {"\xC3 x", false},
    {"\xC0\x80 overlong", false},
    {"\xE0\x80\xAF", false},
    {"\xED\xA0\x80 surrogate", false},
    {"\xF4\x90\x80\x80 beyond U+10FFFF", false},
    {"\xEF\xBF\xBE", false},
    {"\xFF", false},
};

TEST(IsFigureText, WellFormedUtf8WithoutControls) {
    for (const auto& c : kTextCases)
        EXPECT_EQ(c.figureText, isFigureText(c.text)) << c.text;
}

TEST(ParseLegend, CommasEscapedAndSpacesTrimmed) {
    FigureChoices choices;
    parseLegend(" C = DMS protection , c=one\\, two\\\\,^=x\\y", choices);
    ASSERT_EQ(3u, choices.legend.size());
    EXPECT_EQ('C', choices.legend[0].code);
    EXPECT_EQ("DMS protection", choices.legend[0].text);
    EXPECT_EQ("one, two\\", choices.legend[1].text);
    EXPECT_EQ("x\\y", choices.legend[2].text);
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

struct CellsCase {
    const char* text;
    int cells;
};

// A legend's or title's width on the page, in monospace cells.
constexpr CellsCase kCellsCases[] = {
    {"ACGT", 4},
    {"KMnO\u2084 \u03bb", 7},
    {"\u65e5\u672c\u8a9e", 6},
    {"\ud55c\uae00", 4},
    {"e\u0301", 1},
    {"\U0001F600!", 3},
    {"", 0},
};

TEST(TextCells, WideCharactersTakeTwoAndMarksNone) {
    for (const auto& c : kCellsCases)
        EXPECT_EQ(c.cells, textCells(c.text)) << c.text;
}

}  // namespace
}  // namespace duplora
