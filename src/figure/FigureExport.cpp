/*
 * Turns a view into the bytes of an output file, in the form told by the file name's extension.
 * The view is first described as plot steps, which are laid out as a figure, drawn as vectors or
 * written as plotter instructions; the screen's PNG instead draws the view into a picture. The
 * form and the style together choose the path, and drawnByFigureLibrary has to mirror that choice
 * so that it answers rightly whether the renderer will be called.
 */
#include "figure/FigureExport.h"

#include <algorithm>
#include <vector>

#include "core/Text.h"
#include "core/ViewInfo.h"
#include "drawing/HpglInstructions.h"
#include "drawing/Picture.h"
#include "drawing/PlotDrawing.h"
#include "drawing/ScreenView.h"
#include "figure/FigureCairo.h"
#include "layout/FigureLayout.h"
#include "figure/FigureSvg.h"
#include "plots/IndexedPng.h"
#include "plots/VectorPlot.h"
#include "render/FigureRenderer.h"

namespace duplora {
namespace {

struct FormName {
    std::string_view extension;
    FigureForm form;
};

// Upper case and with the dot, as figureFormOf compares them.
constexpr FormName kFormNames[] = {
    {".SVG", FigureForm::Svg},  {".PDF", FigureForm::Pdf},   {".PNG", FigureForm::Png},
    {".HPG", FigureForm::Hpgl}, {".HTML", FigureForm::Html}, {".HTM", FigureForm::Html},
};

// 640 columns twice over and 350 rows spread over 960: 1280 by 960, 4:3.
constexpr PngLayout kFigurePngLayout{2, 960};

std::vector<PlotStep> plotSteps(ViewInfo& view, const FigureOptions& options) {
    std::vector<PlotStep> steps;
    {
        PlotterCoordinates inPlotterUnits(view);
        steps = describePlot(view);
    }
    // A label that is given but empty still replaces the text; without one, the text from
    // describePlot stays.
    if (options.label)
        for (PlotStep& step : steps)
            if (step.kind == PlotStepKind::SourceLabel)
                step.text = *options.label;
    return steps;
}

std::string screenPng(ViewInfo& view, FigureColours colours) {
    Picture picture;
    drawScreenView(picture, view);
    return figureRenderer().picturePng(picture.image(),
                            colours == FigureColours::Screen ? kScreenPalette : kPaperPalette,
                            kFigurePngLayout);
}

// The colours of the options override those inside options.figure. The steps are made with default
// options, so a label does not reach the figure by way of its steps.
FigureLayout figureLayout(ViewInfo& view, const FigureOptions& options) {
    FigureChoices choices = options.figure;
    choices.colours = options.colours;
    return layOutFigure(plotSteps(view, FigureOptions{}), choices);
}

}  // namespace

FigureLayout viewFigureLayout(ViewInfo& view, const FigureOptions& options) {
    return figureLayout(view, options);
}

std::optional<FigureForm> figureFormOf(std::string_view outputName) {
    const std::size_t slash = outputName.find_last_of('/');
    const std::string_view base =
        slash == std::string_view::npos ? outputName : outputName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    // A name that only starts with a dot has no extension: "out/.svg" gives none, and neither does
    // "a.pdf/plot", whose dot is in the folder. "plot.v2.svg" is taken by its last dot.
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    const std::string extension = upperCase(base.substr(dot));
    for (const auto& name : kFormNames)
        if (extension == name.extension)
            return name.form;
    return std::nullopt;
}

ReportWindow viewReportWindow(ViewInfo& view, const FigureOptions& options,
                              const std::string& name) {
    ReportWindow window;
    window.name = name;
    window.layout = figureLayout(view, options);
    const auto bases = static_cast<long long>(view.forwardStrand.size());
    window.firstPosition = options.figure.firstBase.value_or(1);
    // Both ends are included: 120 bases from 5 run to 124. An empty strand counts as one base, so
    // the last position never falls before the first.
    window.lastPosition = window.firstPosition + std::max(bases, 1LL) - 1;
    return window;
}

bool drawnByFigureLibrary(FigureForm form, FigureStyle style) {
    switch (form) {
    case FigureForm::Svg:
        return style != FigureStyle::Figure;
    case FigureForm::Pdf:
    case FigureForm::Png:
        return true;
    case FigureForm::Hpgl:
    case FigureForm::Html:
        return false;
    }
    return true;
}

std::string figureBytes(ViewInfo& view, FigureForm form, const FigureOptions& options) {
    // A web page is made the same way in every style, so it is settled before the style is looked
    // at.
    if (form == FigureForm::Html)
        return figureHtml(viewReportWindow(view, options, ""));
    if (options.style == FigureStyle::Figure && form != FigureForm::Hpgl) {
        const FigureLayout layout = figureLayout(view, options);
        if (form == FigureForm::Svg)
            return figureSvg(layout);
        if (form == FigureForm::Pdf)
            return figureRenderer().figurePdf(layout);
        return figureRenderer().figurePng(layout, options.dotsPerInch);
    }
    // Reached by the plot file in any style and by the other forms outside the figure style. Plot
    // and Screen are not told apart here: SVG and PDF give the plot, PNG the screen's pixels.
    switch (form) {
    case FigureForm::Svg:
        return figureRenderer().vectorPlot(plotSteps(view, options), VectorForm::Svg,
                                           options.colours);
    case FigureForm::Pdf:
        return figureRenderer().vectorPlot(plotSteps(view, options), VectorForm::Pdf,
                                           options.colours);
    case FigureForm::Png:
        return screenPng(view, options.colours);
    case FigureForm::Hpgl:
        return hpglText(plotSteps(view, options), kFileLineEnd);
    case FigureForm::Html:
        break;
    }
    return std::string();
}

}  // namespace duplora
