// Feeds arbitrary bytes to the figure's options and writes the figure of a full view as SVG:
// the lines of the input are a --legend, a --colour, a --first-base, a --label, a --width and
// a --tie, in turn.
// A value the options refuse ends the run; an accepted one must lay out and write.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/ViewInfo.h"
#include "drawing/PlotDrawing.h"
#include "export/ExportViews.h"
#include "figure/FigureArguments.h"
#include "layout/FigureLayout.h"
#include "figure/FigureSvg.h"
#include "files/ViewFile.h"
#include "tools/ToolCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duplora;
    std::vector<std::string> lines(1);
    for (std::size_t index = 0; index < size; ++index) {
        if (data[index] == '\n' && lines.size() < 6)
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[index]);
    }
    lines.resize(6);

    FigureChoices choices;
    try {
        if (!lines[0].empty())
            parseLegend(lines[0], choices);
        if (!lines[1].empty())
            parseColours(lines[1], choices);
        if (!lines[2].empty())
            choices.firstBase = parseFirstBase(lines[2]);
        if (!lines[4].empty())
            choices.widthMm = parseWidth(lines[4]);
        if (!lines[5].empty())
            choices.tie = parseTie(lines[5]);
    } catch (const UsageError&) {
        return 0;
    }
    if (!lines[3].empty() && isFigureText(lines[3]))
        choices.title = lines[3];
    choices.okabeIto = size % 2 == 0;

    static const std::vector<PlotStep> steps = [] {
        ViewInfo view;
        ViewRecordReader reader(export_views::fullView());
        storeViewRecords(readViewRecords(reader), view);
        view.reverseStrand = complementStrand(view.forwardStrand);
        PlotterCoordinates inPlotterUnits(view);
        return describePlot(view);
    }();
    try {
        const std::string svg = figureSvg(layOutFigure(steps, choices));
        return svg.empty() ? 1 : 0;
    } catch (const FigureTooNarrow&) {
        return 0;
    }
}
