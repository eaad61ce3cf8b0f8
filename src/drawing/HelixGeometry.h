#pragma once
#include <cstdint>

namespace duplora {

struct ViewInfo;

// The fixed helix figure in one coordinate system. Screen coordinates are pixels from the
// top left with y downwards; plotter coordinates are user units from the bottom left with y
// upwards (the plotter is scaled to 0..639 by 0..349). Both span x 0 to 639, y 0 to 349.
struct HelixLayout {
    float topLineY;
    float bottomLineY;
    // Rows 1 and 5 stand at fixed heights above and below the sequence text; these do not
    // mirror between the systems as the helix lines do.
    float row1Y;
    float row5Y;
};

inline constexpr HelixLayout kScreenHelix{100.0f, 275.0f, 38.0f, 72.0f};
inline constexpr HelixLayout kPlotterHelix{249.0f, 74.0f, 312.0f, 273.0f};

// Horizontal distance between successive pairs of backbone lines; every caller of
// backboneY and placeSymbol passes it.
inline constexpr float kHelixPeriod = 83.2f;

// The top and bottom lines run from x 0 to x 639 in both systems.
inline constexpr float kHelixLineStartX = 0.0f;
inline constexpr float kHelixLineEndX = 639.0f;

// Backbone lines i = 0 to 8, a forward and a reverse one each.
inline constexpr int kBackbonePairs = 9;

// A straight line from (x1, y1) to (x2, y2).
struct HelixLine {
    float x1;
    float y1;
    float x2;
    float y2;
};

// The layout that view.plotterCoordinates selects: plotter when non-zero, screen when 0.
const HelixLayout& helixLayout(const ViewInfo& view);

// Forward backbone line i, from (83.2i + 4, top) to (83.2i + 87.2, bottom). Lines 7 and 8
// reach beyond x 639; the caller clips or writes them as they are.
HelixLine forwardBackboneLine(const HelixLayout& layout, int index);
// Reverse backbone line i: the forward one moved 32 units left, from (83.2i - 28, top) to
// (83.2i + 55.2, bottom).
HelixLine reverseBackboneLine(const HelixLayout& layout, int index);

// The y of the forward backbone line (or its extension) that serves position x, in the
// system view.plotterCoordinates selects. The line is chosen from the rounded period and
// the rounded x - 5, so it changes at x = 83k + 5, not where line k starts. period must
// round to a non-zero integer.
float backboneY(const ViewInfo& view, float x, float period);

// Where the symbol of modification row 1 to 8 is drawn for the base at x = 8c - 4: sets y
// and, for rows 3, 4, 6, 7 and 8, moves x. Any other row changes neither. No clipping: for
// columns 1 to 80 x runs from -9 to 648.
void placeSymbol(const ViewInfo& view, std::int16_t row, float& x, float& y, float period);

// The x of the base in column 1, 2, ...: the middle of its text cell on the screen.
float baseColumnX(int column);

}  // namespace duplora
