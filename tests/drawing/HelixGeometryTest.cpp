/*
 * Checks the helix geometry against stored numbers in two coordinate systems: the screen, where y
 * grows downwards from 100 at the top line to 275 at the bottom, and the plotter, where the same
 * lines lie at 249 and 74. The flag in ViewInfo chooses the system for backboneY, placeSymbol and
 * helixLayout, while the backbone line functions are handed a layout directly. Rounding is tested
 * first, as the test of the line ends relies on it.
 */
#include "drawing/HelixGeometry.h"

#include <cfenv>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "core/ViewInfo.h"
#include "drawing/RoundHalfEven.h"

namespace duplora {
namespace {

ViewInfo viewIn(std::int16_t plotterCoordinates) {
    ViewInfo view;
    view.plotterCoordinates = plotterCoordinates;
    return view;
}

struct RoundCase {
    double value;
    int rounded;
};
// clang-format off
constexpr RoundCase kRoundCases[] = {
    {0.5, 0},     {1.5, 2},     {2.5, 2},      {-0.5, 0},     {-1.5, -2},       {-2.5, -2},
    {99.5, 100},  {100.5, 100}, {637.6, 638},  {-27.5, -28},  {0.49999997, 0},  {2.5000001, 3},
    {-3.49, -3},  {-3.51, -4},  {274.579345703125, 275}, {91.58654022216797, 92},
};
// clang-format on

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    for (const auto& c : kRoundCases)
        EXPECT_EQ(c.rounded, roundHalfEven(c.value)) << c.value;
}

// A rounding built on std::nearbyint would follow the mode: under FE_UPWARD it would turn 2.5 into
// 3, where the table wants 2.
TEST(RoundHalfEven, IgnoresTheProcessRoundingMode) {
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : kRoundCases)
            EXPECT_EQ(c.rounded, roundHalfEven(c.value)) << c.value << " in mode " << mode;
    }
    // The mode outlives the test, so it is put back for the tests that follow. The checks above
    // use EXPECT and not ASSERT, so a failed case cannot skip this line.
    std::fesetround(saved);
}

// Without a plotterY the case is checked for the screen alone.
struct BackboneCase {
    float x;
    float screenY;
    std::optional<float> plotterY;
};
// clang-format off
const BackboneCase kBackboneCases[] = {
    {4.0f, 100.0f, 248.99998474121094f},
    {0.0f, 91.58654022216797f, 257.4134521484375f},
    {87.0f, 274.579345703125f, std::nullopt},
    {88.0f, 101.68270111083984f, std::nullopt},
    {420.0f, 100.00003051757812f, 248.9999542236328f},
    {585.0f, 272.0553283691406f, std::nullopt},
    {586.0f, 99.15869903564453f, 249.84129333496094f},
    {636.0f, 204.32696533203125f, 144.6730194091797f},
    {671.0f, 102.94476318359375f, std::nullopt},
};
// clang-format on

TEST(BackboneY, MatchesToTheLastBit) {
    // The floats are compared exactly, so even a reordering of the arithmetic in backboneY can
    // fail here. The cases at x 585 and 586 enclose a jump from one backbone line to the next: y
    // goes from 272.06 back to 99.16, slightly above the top line at 100.
    const ViewInfo screen = viewIn(0);
    const ViewInfo plotter = viewIn(1);
    for (const auto& c : kBackboneCases) {
        EXPECT_EQ(c.screenY, backboneY(screen, c.x, kHelixPeriod)) << "screen, x " << c.x;
        if (c.plotterY) {
            EXPECT_EQ(*c.plotterY, backboneY(plotter, c.x, kHelixPeriod)) << "plotter, x " << c.x;
        }
    }
}

TEST(BackboneY, AnyNonZeroFlagMeansPlotter) {
    EXPECT_EQ(248.99998474121094f, backboneY(viewIn(-1), 4.0f, kHelixPeriod));
    EXPECT_EQ(248.99998474121094f, backboneY(viewIn(2), 4.0f, kHelixPeriod));
}

// Here x is the value expected after placing, not the one passed in. Row 3 moves column 1 from 4
// to 16, and its screen y, 91.59, is the height the backbone has at x 0.
struct PlaceCase {
    std::int16_t row;
    int column;
    float x;
    std::optional<float> screenY;
    std::optional<float> plotterY;
};
// clang-format off
const PlaceCase kPlaceCases[] = {
    {1, 1, 4.0f, 38.0f, 312.0f},
    {1, 80, 636.0f, 38.0f, 312.0f},
    {5, 1, 4.0f, 72.0f, 273.0f},
    {5, 80, 636.0f, 72.0f, 273.0f},
    {2, 1, 4.0f, 100.0f, 248.99998474121094f},
    {2, 80, 636.0f, 204.32696533203125f, 144.6730194091797f},
    {3, 1, 16.0f, 91.58654022216797f, 257.4134521484375f},
    {3, 80, 648.0f, std::nullopt, std::nullopt},
    {4, 1, -4.0f, 104.20673370361328f, std::nullopt},
    {6, 1, 4.0f, 167.3076934814453f, 181.69229125976562f},
    {7, 1, -9.0f, 173.6177978515625f, 175.3822021484375f},
    {7, 80, 623.0f, 102.94476318359375f, std::nullopt},
    {8, 80, 645.0f, 265.3245544433594f, std::nullopt},
};
// clang-format on

TEST(PlaceSymbol, MatchesToTheLastBit) {
    const ViewInfo screen = viewIn(0);
    const ViewInfo plotter = viewIn(1);
    for (const auto& c : kPlaceCases) {
        float x = baseColumnX(c.column);
        // No case expects -1, so a y that was never set shows up as a mismatch.
        float y = -1.0f;
        placeSymbol(screen, c.row, x, y, kHelixPeriod);
        EXPECT_EQ(c.x, x) << "screen, row " << c.row << " column " << c.column;
        if (c.screenY) {
            EXPECT_EQ(*c.screenY, y) << "screen, row " << c.row << " column " << c.column;
        }
        // placeSymbol changes x in place, so x has to start from the column again; going on from
        // the screen result would shift row 3 twice, to 28 instead of 16.
        x = baseColumnX(c.column);
        y = -1.0f;
        placeSymbol(plotter, c.row, x, y, kHelixPeriod);
        EXPECT_EQ(c.x, x) << "plotter, row " << c.row << " column " << c.column;
        if (c.plotterY) {
            EXPECT_EQ(*c.plotterY, y) << "plotter, row " << c.row << " column " << c.column;
        }
    }
}

TEST(PlaceSymbol, FixedRowsIgnoreX) {
    const ViewInfo screen = viewIn(0);
    for (float start : {-1000.5f, 0.0f, 12345.25f}) {
        float x = start;
        float y = 0.0f;
        placeSymbol(screen, 1, x, y, kHelixPeriod);
        EXPECT_EQ(start, x);
        EXPECT_EQ(38.0f, y);
        // The second call receives the 38 left by the first and must overwrite it.
        placeSymbol(screen, 5, x, y, kHelixPeriod);
        EXPECT_EQ(start, x);
        EXPECT_EQ(72.0f, y);
    }
}

TEST(PlaceSymbol, OtherRowsChangeNothing) {
    for (std::int16_t plotter : {std::int16_t{0}, std::int16_t{1}}) {
        const ViewInfo view = viewIn(plotter);
        // These are the neighbours of the valid rows 1 to 8, a negative row and both ends of the
        // 16-bit range.
        for (std::int16_t row : {std::int16_t{0}, std::int16_t{9}, std::int16_t{-1},
                                 std::int16_t{-32768}, std::int16_t{32767}}) {
            float x = 44.0f;
            float y = 7.5f;
            placeSymbol(view, row, x, y, kHelixPeriod);
            EXPECT_EQ(44.0f, x) << "row " << row;
            EXPECT_EQ(7.5f, y) << "row " << row;
        }
    }
}

struct LineCase {
    int index;
    int forwardStartX;
    int forwardEndX;
    int reverseStartX;
    int reverseEndX;
};
// clang-format off
constexpr LineCase kLineCases[] = {
    {0, 4, 87, -28, 55},     {1, 87, 170, 55, 138},   {2, 170, 254, 138, 222},
    {3, 254, 337, 222, 305}, {4, 337, 420, 305, 388}, {5, 420, 503, 388, 471},
    {6, 503, 586, 471, 554}, {7, 586, 670, 554, 638}, {8, 670, 753, 638, 721},
};
// clang-format on

TEST(BackboneLines, EndsRoundToTheirPixels) {
    for (const auto& c : kLineCases) {
        HelixLine forward = forwardBackboneLine(kScreenHelix, c.index);
        HelixLine reverse = reverseBackboneLine(kScreenHelix, c.index);
        EXPECT_EQ(c.forwardStartX, roundHalfEven(forward.x1)) << "line " << c.index;
        EXPECT_EQ(c.forwardEndX, roundHalfEven(forward.x2)) << "line " << c.index;
        EXPECT_EQ(c.reverseStartX, roundHalfEven(reverse.x1)) << "line " << c.index;
        EXPECT_EQ(c.reverseEndX, roundHalfEven(reverse.x2)) << "line " << c.index;
        EXPECT_EQ(100.0f, forward.y1);
        EXPECT_EQ(275.0f, forward.y2);
        EXPECT_EQ(100.0f, reverse.y1);
        EXPECT_EQ(275.0f, reverse.y2);
    }
}

TEST(BackboneLines, PlotterLinesRunFromTopToBottom) {
    HelixLine forward = forwardBackboneLine(kPlotterHelix, 3);
    HelixLine reverse = reverseBackboneLine(kPlotterHelix, 3);
    EXPECT_EQ(249.0f, forward.y1);
    EXPECT_EQ(74.0f, forward.y2);
    EXPECT_EQ(249.0f, reverse.y1);
    EXPECT_EQ(74.0f, reverse.y2);
    EXPECT_EQ(forward.x1 - 32.0f, reverse.x1);
}

TEST(HelixLayout, FlagChoosesTheSystem) {
    // The two systems are not plain mirror images: the top lines add up to 349 (100 + 249), but
    // the heights of row 1 to 350 (38 + 312), so one cannot be derived from the other by a single
    // subtraction.
    EXPECT_EQ(100.0f, helixLayout(viewIn(0)).topLineY);
    EXPECT_EQ(38.0f, helixLayout(viewIn(0)).row1Y);
    EXPECT_EQ(249.0f, helixLayout(viewIn(1)).topLineY);
    EXPECT_EQ(312.0f, helixLayout(viewIn(1)).row1Y);
}

}  // namespace
}  // namespace duplora
