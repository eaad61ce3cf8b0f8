#include "drawing/HpglInstructions.h"

#include "drawing/PlotNumber.h"

namespace duplora {
namespace {

// Ends the text of a label.
constexpr char kEndOfText = 3;

// A number without the sign position and the trailing space, for the places where the
// instructions are packed tight: "PA0,325;", "SI.2083,.45;".
std::string bare(float value) {
    std::string text = formatPlotNumber(value);
    text.pop_back();
    if (text.front() == ' ')
        text.erase(0, 1);
    return text;
}

std::string barePoint(PlotPoint point) {
    return bare(point.x) + "," + bare(point.y);
}

std::string scalingText() {
    return bare(kPlotScaling.xMin) + "," + bare(kPlotScaling.xMax) + "," + bare(kPlotScaling.yMin) +
           "," + bare(kPlotScaling.yMax);
}

void appendLabel(std::string_view setUp, std::string_view moveTo, const PlotStep& step,
                 std::string& out) {
    out += setUp;
    out += moveTo;
    out += barePoint(step.at);
    out += ";LB";
    out += step.text;
    out += kEndOfText;
}

void appendMoves(const SymbolShape& shape, std::string& out) {
    for (int index = 0; index < shape.moveCount; ++index) {
        const PlotMove& move = shape.moves[static_cast<std::size_t>(index)];
        if (index > 0)
            out += ',';
        out += std::to_string(move.dx) + "," + std::to_string(move.dy);
    }
}

// The circles are drawn with the user scaling off, so that the radius counts in plotter
// units, and the scaling is set again after them.
void appendShape(const SymbolShape& shape, std::string& out) {
    const std::string radius = std::to_string(shape.plotterRadius);
    const std::string start =
        "PR" + std::to_string(shape.start.dx) + "," + std::to_string(shape.start.dy) + ";";
    switch (shape.kind) {
    case SymbolShapeKind::Circle:
        out += "SC;CI" + radius + ";SC" + scalingText() + ";";
        return;
    case SymbolShapeKind::FilledCircle:
        out += "SC;CI" + radius + ";WG" + radius + ",0,360;SC" + scalingText() + ";";
        return;
    case SymbolShapeKind::FilledRectangle:
        out += start + "RR";
        appendMoves(shape, out);
        out += ";";
        return;
    case SymbolShapeKind::Path:
        out += start + "PD";
        appendMoves(shape, out);
        out += ";PU;";
        return;
    }
}

}  // namespace

void appendHpgl(const PlotStep& step, std::string_view lineEnd, std::string& out) {
    switch (step.kind) {
    case PlotStepKind::SourceLabel:
        appendLabel("IN;SP" + std::to_string(kPlotPen) + ";", "PA", step, out);
        break;
    case PlotStepKind::CommentLabel:
        appendLabel("SC" + scalingText() + ";SI" + bare(kLabelCharacterWidthCm) + "," +
                        bare(kLabelCharacterHeightCm) + ";",
                    "PA", step, out);
        break;
    case PlotStepKind::ForwardStrandLabel:
        // Lower case, as plotters have always been sent it; HP-GL takes either.
        appendLabel("", "pa", step, out);
        break;
    case PlotStepKind::ReverseStrandLabel:
        appendLabel("", "PA", step, out);
        break;
    case PlotStepKind::TopHelixLine:
        out += "PA" + barePoint(step.at) + ";VS" + std::to_string(kFigurePenSpeedCmPerSecond) +
               ";PD" + barePoint(step.to) + ";";
        return;
    case PlotStepKind::BottomHelixLine:
        out += "PU" + barePoint(step.at) + ";PD" + barePoint(step.to) + ";PU;";
        break;
    case PlotStepKind::ForwardBackboneLine:
    case PlotStepKind::ReverseBackboneLine:
        // The x of the end keeps its trailing space as the separator before its y.
        out += "PA" + formatPlotNumber(step.at.x) + "," + bare(step.at.y) + ";PD" +
               formatPlotNumber(step.to.x) + bare(step.to.y) + ";PU;";
        break;
    case PlotStepKind::FigureEnd:
        out += "VS;";
        break;
    case PlotStepKind::RowStart:
        return;
    case PlotStepKind::Symbol:
        out += "PA" + formatPlotNumber(step.at.x) + "," + formatPlotNumber(step.at.y) + ";";
        if (auto shape = plotSymbolShape(step.code)) {
            out += lineEnd;
            appendShape(*shape, out);
        }
        break;
    case PlotStepKind::PlotEnd:
        out += "SP0;";
        break;
    }
    out += lineEnd;
}

std::string hpglText(const std::vector<PlotStep>& steps, std::string_view lineEnd) {
    std::string text;
    for (const auto& step : steps)
        appendHpgl(step, lineEnd, text);
    return text;
}

}  // namespace duplora
