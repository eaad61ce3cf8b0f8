/*
 * Converts the plot's user coordinates to plotter units and on to millimetres on the page, for
 * points, moves, label sizes and symbol outlines. Points pass through plotterOfUser and then
 * pageOfPlotter, which adds the margins and turns y over. Moves take the scales and the turned y
 * but no origin, so they can be added to a point already on the page.
 */
#include "plots/PlotPage.h"

namespace duplora {
namespace {

// The pen's reach, centred on the sheet, puts the plotter's origin here (from the sheet's
// lower left corner, in millimetres).
constexpr double kOriginFromLeftMm = (kPageWidthMm - kPenReach.x * kPlotterUnitMm) / 2.0;
// The reach of 191.25 mm leaves 18.75 mm of the sheet's height, so 9.375 mm below it; the same sum
// gives 12.25 mm at the left.
constexpr double kOriginFromBottomMm = (kPageHeightMm - kPenReach.y * kPlotterUnitMm) / 2.0;

constexpr double kDefaultWidthShare = 0.0075;
constexpr double kDefaultHeightShare = 0.015;

double unitsPerUserX() {
    return (kPlotterP2.x - kPlotterP1.x) /
           (static_cast<double>(kPlotScaling.xMax) - static_cast<double>(kPlotScaling.xMin));
}

double unitsPerUserY() {
    return (kPlotterP2.y - kPlotterP1.y) /
           (static_cast<double>(kPlotScaling.yMax) - static_cast<double>(kPlotScaling.yMin));
}

}  // namespace

PlotterPoint plotterOfUser(PlotPoint user) {
    return {kPlotterP1.x + (user.x - static_cast<double>(kPlotScaling.xMin)) * unitsPerUserX(),
            kPlotterP1.y + (user.y - static_cast<double>(kPlotScaling.yMin)) * unitsPerUserY()};
}

PagePoint pageOfPlotter(PlotterPoint plotter) {
    // P1 (250, 279), for example, lands at x 12.25 + 6.25 = 18.5 and y 210 - (9.375 + 6.975) =
    // 193.65.
    return {kOriginFromLeftMm + plotter.x * kPlotterUnitMm,
            kPageHeightMm - (kOriginFromBottomMm + plotter.y * kPlotterUnitMm)};
}

PagePoint pageOfUser(PlotPoint user) {
    return pageOfPlotter(plotterOfUser(user));
}

PagePoint pageMoveOfUser(PlotMove move) {
    return {move.dx * unitsPerUserX() * kPlotterUnitMm,
            -move.dy * unitsPerUserY() * kPlotterUnitMm};
}

CharacterSize labelCharacterSize(PlotStepKind label) {
    // This comes to 0.0075 * 10000 * 0.025 = 1.875 mm wide and 0.015 * 7200 * 0.025 = 2.7 mm high.
    if (label == PlotStepKind::SourceLabel)
        return {kDefaultWidthShare * (kPlotterP2.x - kPlotterP1.x) * kPlotterUnitMm,
                kDefaultHeightShare * (kPlotterP2.y - kPlotterP1.y) * kPlotterUnitMm};
    return {static_cast<double>(kLabelCharacterWidthCm) * 10.0,
            static_cast<double>(kLabelCharacterHeightCm) * 10.0};
}

std::vector<PagePoint> symbolOutline(const SymbolShape& shape, PagePoint at) {
    if (shape.kind == SymbolShapeKind::Circle || shape.kind == SymbolShapeKind::FilledCircle) {
        const double radius = shape.plotterRadius * kPlotterUnitMm;
        // The top left corner comes first, then the bottom right.
        return {{at.x - radius, at.y - radius}, {at.x + radius, at.y + radius}};
    }
    const PagePoint start = pageMoveOfUser(shape.start);
    // Each move starts where the last one ended, so moveCount moves give moveCount + 1 points.
    std::vector<PagePoint> points{{at.x + start.x, at.y + start.y}};
    for (int index = 0; index < shape.moveCount; ++index) {
        const PagePoint move = pageMoveOfUser(shape.moves[static_cast<std::size_t>(index)]);
        const PagePoint& last = points.back();
        // The new point is computed from last before push_back can move the storage that last
        // refers to.
        points.push_back({last.x + move.x, last.y + move.y});
    }
    return points;
}

}  // namespace duplora
