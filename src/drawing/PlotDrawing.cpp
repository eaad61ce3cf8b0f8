/*
 * Turns a view into a flat list of pen steps: labels, the fixed helix figure, then the symbols of
 * each modification row. The order matters because settings made at one step, such as scaling and
 * pen speed, stay in force for those after it. describePlot leaves the view unchanged but needs
 * its plotter flag set beforehand, normally by a PlotterCoordinates guard. plotSymbolShape is
 * looked up later, when a symbol step is written out.
 */
#include "drawing/PlotDrawing.h"

#include <cassert>
#include <cstdint>

#include "core/Text.h"
#include "core/ViewInfo.h"
#include "drawing/HelixGeometry.h"

namespace duplora {
namespace {

constexpr PlotPoint kSourceLabelAt{0.0f, 0.0f};
constexpr PlotPoint kCommentLabelAt{0.0f, 325.0f};
// The strand labels, at 297.5 and 280, fit between row 1 at 312 and row 5 at 273 in kPlotterHelix.
constexpr PlotPoint kForwardStrandLabelAt{0.0f, 297.5f};
constexpr PlotPoint kReverseStrandLabelAt{0.0f, 280.0f};

// Path moves are relative and add up: 's' starts at (-3, -3) and passes (3, -3), (3, 3) and (-3,
// 3) back to its start, a closed square. moveCount tells how many of the four moves count.
constexpr SymbolShape kSymbolShapes[] = {
    {'C', SymbolShapeKind::FilledCircle, 55, {0, 0}, 0, {}},
    {'c', SymbolShapeKind::Circle, 55, {0, 0}, 0, {}},
    {'S', SymbolShapeKind::FilledRectangle, 0, {-3, -3}, 1, {{{6, 6}}}},
    {'s', SymbolShapeKind::Path, 0, {-3, -3}, 4, {{{6, 0}, {0, 6}, {-6, 0}, {0, -6}}}},
    {'t', SymbolShapeKind::Path, 0, {-3, -3}, 3, {{{3, 6}, {3, -6}, {-6, 0}}}},
    {'^', SymbolShapeKind::Path, 0, {-3, -3}, 2, {{{3, 6}, {3, -6}}}},
};

PlotStep stepOf(PlotStepKind kind) {
    PlotStep step;
    step.kind = kind;
    return step;
}

PlotStep label(PlotStepKind kind, PlotPoint at, std::string text) {
    PlotStep step = stepOf(kind);
    step.at = at;
    step.text = std::move(text);
    return step;
}

PlotStep line(PlotStepKind kind, PlotPoint from, PlotPoint to) {
    PlotStep step = stepOf(kind);
    step.at = from;
    step.to = to;
    return step;
}

PlotStep backboneStep(PlotStepKind kind, const HelixLine& backbone) {
    return line(kind, {backbone.x1, backbone.y1}, {backbone.x2, backbone.y2});
}

void describeRow(const ViewInfo& view, int row, std::vector<PlotStep>& steps) {
    PlotStep start = stepOf(PlotStepKind::RowStart);
    start.row = row;
    steps.push_back(start);
    const ModificationRow& characters = view.modificationRow(row);
    for (std::size_t index = 0; index < characters.size(); ++index) {
        if (characters[index] == ' ')
            continue;
        // Columns count from 1, so index 9 is column 10, with its base at x = 8 * 10 - 4 = 76.
        const int column = static_cast<int>(index) + 1;
        float x = baseColumnX(column);
        float y = 0.0f;
        placeSymbol(view, static_cast<std::int16_t>(row), x, y, kHelixPeriod);
        PlotStep symbol = stepOf(PlotStepKind::Symbol);
        symbol.at = {x, y};
        // The code is not checked here; a character without a shape still becomes a step.
        symbol.code = characters[index];
        symbol.row = row;
        symbol.column = column;
        steps.push_back(symbol);
    }
}

}  // namespace

std::optional<SymbolShape> plotSymbolShape(char code) {
    for (const auto& shape : kSymbolShapes)
        if (shape.code == code)
            return shape;
    return std::nullopt;
}

PlotterCoordinates::PlotterCoordinates(ViewInfo& view) : view_(view) {
    view_.plotterCoordinates = 1;
}

PlotterCoordinates::~PlotterCoordinates() {
    // Resets to 0 instead of the earlier value, so guards on one view must not be nested.
    view_.plotterCoordinates = 0;
}

std::vector<PlotStep> describePlot(const ViewInfo& view) {
    // With the flag at 0, placeSymbol would give screen positions while the helix lines below
    // still use the plotter layout.
    assert(view.plotterCoordinates != 0);
    std::vector<PlotStep> steps;
    steps.push_back(label(PlotStepKind::SourceLabel, kSourceLabelAt,
                          "DUPLORA: of file " + upperCase(view.sourceFileName)));
    steps.push_back(label(PlotStepKind::CommentLabel, kCommentLabelAt, view.commentLine));
    steps.push_back(
        label(PlotStepKind::ForwardStrandLabel, kForwardStrandLabelAt, view.forwardStrand));
    steps.push_back(
        label(PlotStepKind::ReverseStrandLabel, kReverseStrandLabelAt, view.reverseStrand));

    const HelixLayout& layout = kPlotterHelix;
    steps.push_back(line(PlotStepKind::TopHelixLine, {kHelixLineStartX, layout.topLineY},
                         {kHelixLineEndX, layout.topLineY}));
    // Runs from right to left, starting at the side where the top line ended.
    steps.push_back(line(PlotStepKind::BottomHelixLine, {kHelixLineEndX, layout.bottomLineY},
                         {kHelixLineStartX, layout.bottomLineY}));
    for (int index = 0; index < kBackbonePairs; ++index) {
        steps.push_back(
            backboneStep(PlotStepKind::ForwardBackboneLine, forwardBackboneLine(layout, index)));
        steps.push_back(
            backboneStep(PlotStepKind::ReverseBackboneLine, reverseBackboneLine(layout, index)));
    }
    steps.push_back(stepOf(PlotStepKind::FigureEnd));

    for (int row = 1; row <= kModificationRowCount; ++row)
        describeRow(view, row, steps);
    steps.push_back(stepOf(PlotStepKind::PlotEnd));
    return steps;
}

}  // namespace duplora
