#include "drawing/PlotNumber.h"

#include <gtest/gtest.h>

namespace duplora {
namespace {

struct PlotNumberCase {
    float value;
    const char* text;
};

// Exact expansions, where they matter: 87.2 is 87.1999969482421875, 669.6 is
// 669.5999755859375, 1.9999999 is 1.99999988079071044921875, 0.001 is
// 0.001000000047497451..., 1e-8 is 9.99999993922529...E-9.
constexpr PlotNumberCase kNumbersOfThePlot[] = {
    {4.0f, " 4 "},
    {87.2f, " 87.2 "},
    {-28.0f, "-28 "},
    {55.2f, " 55.2 "},
    {752.8f, " 752.8 "},
    {669.6f, " 669.6 "},
    {420.0f, " 420 "},
    {0.0f, " 0 "},
    {-0.0f, " 0 "},
    {-9.0f, "-9 "},
    {248.99998474121094f, " 249 "},
    {181.69229125976562f, " 181.6923 "},
    {175.3822021484375f, " 175.3822 "},
};

constexpr PlotNumberCase kRoundingAtTheEighthDigit[] = {
    // Carry through every digit into the one before the point.
    {1.9999999f, " 2 "},
    // Eighth digit 4 (123.45674133...) stays, 6 (123.45675659...) raises the seventh.
    {123.45674f, " 123.4567 "},
    {123.45676f, " 123.4568 "},
    // An exact five raises the seventh digit whether it is odd or even.
    {1234567.5f, " 1234568 "},
    {1234568.5f, " 1234569 "},
    {-1234568.5f, "-1234569 "},
};

constexpr PlotNumberCase kSmallAndLargeValues[] = {
    {0.5f, " .5 "},
    {-0.75f, "-.75 "},
    {0.1f, " .1 "},
    {0.001f, " .001 "},
    {1e-7f, " .0000001 "},
    {1.5e-7f, " 1.5E-07 "},
    {1e-8f, " 1E-08 "},
    {1.4e-45f, " 1.401298E-45 "},
    // Both sides of 2 to the -21, where the expansion stops fitting 128 bits.
    {6.5e-7f, " 6.5E-07 "},
    {4.5e-7f, " 4.5E-07 "},
    {5.9604645e-8f, " 5.960464E-08 "},
    {0.00390625f, " 3.90625E-03 "},
    {123456.7f, " 123456.7 "},
    {8388607.5f, " 8388608 "},
    {16777215.0f, " 1.677722E+07 "},
    {1234567.0f, " 1234567 "},
    {12345678.0f, " 1.234568E+07 "},
    {1e7f, " 1E+07 "},
    {-1e10f, "-1E+10 "},
    {3.4028235e38f, " 3.402823E+38 "},
};

void expectAll(const auto& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(c.text, formatPlotNumber(c.value)) << c.value;
}

TEST(FormatPlotNumber, NumbersOfThePlot) {
    expectAll(kNumbersOfThePlot);
}

TEST(FormatPlotNumber, EighthDigitRoundsWithCarry) {
    expectAll(kRoundingAtTheEighthDigit);
}

TEST(FormatPlotNumber, SmallAndLargeValues) {
    expectAll(kSmallAndLargeValues);
}

}  // namespace
}  // namespace duplora
