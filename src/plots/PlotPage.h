#pragma once
#include <vector>

#include "drawing/PlotDrawing.h"

namespace duplora {

// Where the plot lands on paper, for the figure files. A plotter maps the user scaling onto
// its corner points P1 and P2, whose place depends on the plotter and its sheet (each model
// has numbers of its own); the figures take an A4 sheet in landscape with the numbers of a
// desktop A4 plotter after IN:
// - plotter units of 0.025 mm, origin at the lower left of the pen's reach;
// - P1 (250, 279) and P2 (10250, 7479), so user x 0..639 spans 250 mm and y 0..349 180 mm;
// - the pen reaches 0..10900 by 0..7650 (272.5 by 191.25 mm) and draws nothing beyond: of
//   the backbone lines past user x 639 the plotter draws only what lies within;
// - that reach is centred on the 297 by 210 mm sheet.
// Lines are drawn with a pen 0.3 mm wide and round tip, as a fibre-tip plotter pen draws.

// A point on the page in millimetres from its top left corner, y downwards.
struct PagePoint {
    double x;
    double y;
};

// A point in plotter units from the plotter's origin, y upwards.
struct PlotterPoint {
    double x;
    double y;
};

inline constexpr double kPlotterUnitMm = 0.025;
inline constexpr double kPageWidthMm = 297.0;
inline constexpr double kPageHeightMm = 210.0;
inline constexpr PlotterPoint kPlotterP1{250.0, 279.0};
inline constexpr PlotterPoint kPlotterP2{10250.0, 7479.0};
inline constexpr PlotterPoint kPenReach{10900.0, 7650.0};
inline constexpr double kPenWidthMm = 0.3;

// The plotter's point of a point in the plot's user units (the scaling of kPlotScaling).
PlotterPoint plotterOfUser(PlotPoint user);
// The page's point of a plotter point.
PagePoint pageOfPlotter(PlotterPoint plotter);
// The page's point of a point in user units.
PagePoint pageOfUser(PlotPoint user);
// The page's move (x right, y down) for a move in user units.
PagePoint pageMoveOfUser(PlotMove move);

// The size of a label's characters in millimetres: the width of a character's body and the
// height of its capitals. A character takes 1.5 widths along the line, its body the left two
// thirds of that.
struct CharacterSize {
    double widthMm;
    double heightMm;
};

// The characters of a label step: the plot's size for all labels after the first; the
// plotter's default for the first, 0.75 % and 1.5 % of the distance from P1 to P2.
CharacterSize labelCharacterSize(PlotStepKind label);

// cairo measures its file pages in points.
inline constexpr double kPointsPerMm = 72.0 / 25.4;

// The page points a symbol's outline passes through: for a circle its box, else the corners.
std::vector<PagePoint> symbolOutline(const SymbolShape& shape, PagePoint at);

}  // namespace duplora
