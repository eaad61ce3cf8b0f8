/*
 * Holds number formatting and XML writing to exact text. Numbers run through a table; a small
 * document is built call by call and compared whole, so that indentation, line ends and escapes
 * count as well.
 */
#include "figure/XmlWriter.h"

#include <gtest/gtest.h>

namespace duplora {
namespace {

struct NumberCase {
    double value;
    const char* text;
};

// No exponent, no "-0", no zeros at the end, three decimals at most.
constexpr NumberCase kNumberCases[] = {
    {12.5, "12.5"},        {-3.0, "-3"},           {-0.0004, "0"},     {0.0, "0"},
    {-12.3456, "-12.346"}, {1234567.0, "1234567"}, {0.1 + 0.2, "0.3"}, {268.49999, "268.5"},
};

// The case -0.0004 rounds to zero at three decimals and must lose its sign too.
TEST(XmlNumber, ShortFixedDecimals) {
    for (const auto& c : kNumberCases)
        EXPECT_EQ(c.text, xmlNumber(c.value)) << c.value;
}

TEST(XmlWriter, EscapesTextsAndAttributesAndNestsElements) {
    XmlWriter xml;
    xml.open("g", {{"class", "a&b \"c\""}});
    xml.textElement("text", {{"x", "1"}}, "<5mC> & 'm6A'");
    xml.empty("line");
    xml.close();
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<g class=\"a&amp;b &quot;c&quot;\">\n"
              "  <text x=\"1\">&lt;5mC&gt; &amp; &apos;m6A&apos;</text>\n"
              "  <line/>\n"
              "</g>\n",
              xml.text());
}

}  // namespace
}  // namespace duplora
