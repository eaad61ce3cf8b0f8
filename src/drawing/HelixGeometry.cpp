/*
 * Computes where the helix backbones, the symbols and the bases are drawn, in screen or plotter
 * coordinates as the view's plotterCoordinates says. placeSymbol takes fixed heights for rows 1
 * and 5 and asks backboneY for the others, shifting x around that call for some rows. Sums are
 * done in double and rounded to single at the end.
 */
#include "drawing/HelixGeometry.h"

#include <cassert>
#include <cstdint>

#include "core/ViewInfo.h"
#include "drawing/RoundHalfEven.h"

namespace duplora {
namespace {

// Horizontal offsets of a backbone line's ends from 83.2i.
constexpr float kForwardStartX = 4.0f;
// 87.2 - 4 is one period of 83.2, so each line ends at the x where the next one starts.
constexpr float kForwardEndX = 87.2f;
// The reverse backbone is the forward one moved 32 to the left.
constexpr float kReverseStartX = -28.0f;
constexpr float kReverseEndX = 55.2f;

// x of a backbone line end: i as a single, times the period, plus the offset, one rounding.
float backboneLineX(int index, float offset) {
    return static_cast<float>(static_cast<double>(static_cast<float>(index)) *
                                  static_cast<double>(kHelixPeriod) +
                              static_cast<double>(offset));
}

float shifted(float x, double by) {
    return static_cast<float>(static_cast<double>(x) + by);
}

// How a row moves x before and after taking the backbone's y there.
struct RowShift {
    double before;
    double after;
};

// By row number 0 to 8; only rows 3, 4, 6, 7 and 8 move x.
constexpr RowShift kRowShifts[9] = {
    {0, 0}, {0, 0}, {0, 0}, {-4, 16}, {2, -10}, {0, 0}, {32, -32}, {35, -48}, {29, -20},
};

}  // namespace

const HelixLayout& helixLayout(const ViewInfo& view) {
    return view.plotterCoordinates != 0 ? kPlotterHelix : kScreenHelix;
}

HelixLine forwardBackboneLine(const HelixLayout& layout, int index) {
    return {backboneLineX(index, kForwardStartX), layout.topLineY,
            backboneLineX(index, kForwardEndX), layout.bottomLineY};
}

HelixLine reverseBackboneLine(const HelixLayout& layout, int index) {
    return {backboneLineX(index, kReverseStartX), layout.topLineY,
            backboneLineX(index, kReverseEndX), layout.bottomLineY};
}

float backboneY(const ViewInfo& view, float x, float period) {
    const double wideX = x;
    const double widePeriod = period;
    // Whole periods are counted with rounded integers, while t is taken from the unrounded period.
    // With x = 100 and period 83.2, p is 83, q is 95, k is 1 and t is 16.8.
    const std::int32_t p = roundHalfEven(widePeriod);
    const std::int32_t q = roundHalfEven(wideX - 5.0);
    assert(p != 0 && "the period must round to a non-zero integer");
    const std::int32_t k = q / p;
    const float t = static_cast<float>(wideX - static_cast<double>(k) * widePeriod);
    float slope;
    float offset;
    if (view.plotterCoordinates == 0) {
        // The line passes through y = 100 at t = 4 and moves 175 per period; t = 16.8 gives about
        // 126.9. In plotter coordinates it starts from 249 and y falls instead.
        slope = static_cast<float>(175.0 / widePeriod);
        offset = static_cast<float>(100.0 - 700.0 / widePeriod);
    } else {
        slope = static_cast<float>(-175.0 / widePeriod);
        offset = static_cast<float>(700.0 / widePeriod + 249.0);
    }
    return static_cast<float>(static_cast<double>(slope) * static_cast<double>(t) +
                              static_cast<double>(offset));
}

void placeSymbol(const ViewInfo& view, std::int16_t row, float& x, float& y, float period) {
    const HelixLayout& layout = helixLayout(view);
    switch (row) {
    case 1:
        y = layout.row1Y;
        return;
    case 5:
        y = layout.row5Y;
        return;
    case 2:
        y = backboneY(view, x, period);
        return;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8: {
        // The first shift chooses where on the backbone y is read, the second where the symbol
        // ends up. Row 6 reads y 32 to the right, which is the reverse backbone's height, and
        // returns to its own x; row 3 ends 12 to the right.
        const RowShift& shift = kRowShifts[row];
        x = shifted(x, shift.before);
        y = backboneY(view, x, period);
        x = shifted(x, shift.after);
        return;
    }
    // Any other row number leaves x and y as the caller set them.
    default:
        return;
    }
}

float baseColumnX(int column) {
    // Columns are 8 apart: column 1 is at 4 and column 80 at 636.
    return static_cast<float>(8 * column - 4);
}

}  // namespace duplora
