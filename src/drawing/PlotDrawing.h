#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace duplora {

struct ViewInfo;

// The plot of a view as one description of the drawing, in the order the pen draws it. The
// HP-GL writer turns it into plotting instructions; any other back end (a vector file, say)
// draws the same steps and so the same figure.
//
// Coordinates are the plot's user units: the plotter is scaled to kPlotScaling, x from 0 at
// the left to 639, y from 0 at the bottom to 349, and nothing is clipped (backbone lines and
// symbols may reach beyond 639 or below 0). The plot leaves the plotter's scaling points P1
// and P2 where initialising puts them (the corners of its drawing area), so user x 0..639
// spans P1..P2 and y 0..349 likewise: a back end picks its page and maps it so. One
// exception: the source label is placed before the scaling is set, so its (0, 0) is the
// plotter's own origin, in the lower left corner near where user (0, 0) lands. The plotter's
// own unit is 0.025 mm.

// A point in user units.
struct PlotPoint {
    float x;
    float y;
};

// The user scaling: the plotter's drawing area is mapped to x xMin..xMax, y yMin..yMax.
struct PlotScaling {
    float xMin;
    float xMax;
    float yMin;
    float yMax;
};
constexpr PlotScaling kPlotScaling{0.0f, 639.0f, 0.0f, 349.0f};

// Labels after the first are printed in characters of this size, in centimetres; the first
// keeps the plotter's default size. Every label is one line of text starting with the lower
// left corner of its first character at the label's position.
constexpr float kLabelCharacterWidthCm = 0.2083f;
constexpr float kLabelCharacterHeightCm = 0.45f;

// The helix and backbone lines are drawn at this pen speed, in centimetres per second;
// everything after them at the plotter's normal speed.
constexpr int kFigurePenSpeedCmPerSecond = 12;

// Drawing is done with pen 1, which goes back to its stall at the end.
constexpr int kPlotPen = 1;

enum class PlotStepKind {
    // Labels, text at `at`: "DUPLORA: of file " and the upper-cased source file name (the
    // first step: the plotter is initialised and pen 1 taken before it), the comment line
    // (the user scaling and the character size are set before it), the forward and the
    // reverse strand.
    SourceLabel,
    CommentLabel,
    ForwardStrandLabel,
    ReverseStrandLabel,
    // Straight lines from `at` to `to`, at the figure's pen speed: the top helix line (the
    // pen speed is set before it), the bottom one, and the nine forward and nine reverse
    // backbone lines, each pair forward first.
    TopHelixLine,
    BottomHelixLine,
    ForwardBackboneLine,
    ReverseBackboneLine,
    // The fixed figure is done: the pen speed goes back to normal.
    FigureEnd,
    // The characters of modification row `row` (1 to 8) follow; this is where a plot can be
    // abandoned, before the row, even when it is empty.
    RowStart,
    // One character `code` of row `row`, column `column`, placed at `at` (placeSymbol in
    // plotter coordinates). It draws plotSymbolShape(code) centred there, or nothing when the
    // character is not a symbol code (the pen still moves there).
    Symbol,
    // The plot is done: the pen is put back.
    PlotEnd,
};

struct PlotStep {
    PlotStepKind kind = PlotStepKind::PlotEnd;
    PlotPoint at{};
    PlotPoint to{};
    std::string text;
    char code = 0;
    int row = 0;
    int column = 0;
};

// How a symbol is drawn around its position.
enum class SymbolShapeKind {
    // A circle of radius plotterRadius, in the plotter's own units (0.025 mm), not in user
    // units; the filled one also fills the whole disc.
    Circle,
    FilledCircle,
    // From the position moved by `start`, a rectangle to the opposite corner moves[0],
    // filled; or an open path through the relative moves, pen down.
    FilledRectangle,
    Path,
};

// A relative move in whole user units.
struct PlotMove {
    int dx;
    int dy;
};

struct SymbolShape {
    char code;
    SymbolShapeKind kind;
    int plotterRadius;
    PlotMove start;
    int moveCount;
    std::array<PlotMove, 4> moves;
};

// The shape a row character draws, C c S s t ^; nothing for any other character.
std::optional<SymbolShape> plotSymbolShape(char code);

// view.plotterCoordinates set while the guard lives, so that placeSymbol works in plotter
// units, and 0 again on every way out of its scope.
class PlotterCoordinates {
public:
    explicit PlotterCoordinates(ViewInfo& view);
    ~PlotterCoordinates();
    PlotterCoordinates(const PlotterCoordinates&) = delete;
    PlotterCoordinates& operator=(const PlotterCoordinates&) = delete;

private:
    ViewInfo& view_;
};

// The whole plot of the view, in drawing order. view.plotterCoordinates must be non-zero
// (a PlotterCoordinates guard sets it).
std::vector<PlotStep> describePlot(const ViewInfo& view);

}  // namespace duplora
