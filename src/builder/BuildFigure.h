#pragma once
#include <optional>
#include <string>
#include <vector>

#include "builder/BuiltWindow.h"
#include "figure/FigureExport.h"

namespace duplora {

class OptionReader;

// What --figure and the figure options of duplora-export ask duplora-build for: a figure of
// each view straight from the builder, numbered from the window's reference position.
struct BuildFigure {
    // --figure: a file (.svg, .pdf, .png; for many windows a .pdf book), or a folder.
    std::optional<std::string> target;
    // --format: the form of the figures in a folder (svg when not given).
    std::optional<FigureForm> format;
    FigureOptions options;
    // The figure options given, for the message when --figure is not.
    std::vector<std::string> given;
};

// Takes the option the reader stands on, and its value, when it is --figure, --format or a
// figure option of duplora-export (--legend, --colour, --palette, --label, --dpi, --width,
// --tie, --screen-colours); false for any other argument.
bool takeBuildFigureOption(OptionReader& options, BuildFigure& figure);

// Whether --figure names a folder: it ends in "/" or is one.
bool isFigureFolder(const std::string& target);

// The legend a figure has when --legend is not given: what the marks of the files mean, by the
// forms they were read in, such as "5mC ≥ 50 % (coverage ≥ 5)" beside the closed circle of a
// bedMethyl file of code m (or the calls of --reads files), a BED file's name beside its
// --symbol, and what the symbols of the sites and their cuts are.
std::vector<LegendEntry> defaultLegend(const ViewSources& sources,
                                       const std::vector<MarksFileReport>& reports);

// The figure options of one window: numbered from its first base, the legend given or the
// default one.
FigureOptions windowFigureOptions(const BuildFigure& figure, const ViewSources& sources,
                                  const BuiltWindow& builtWindow);

// The window of a web page showing the window's figure, named `name`, with what placed its
// marks.
ReportWindow windowReport(const BuiltWindow& builtWindow, const FigureOptions& options,
                          const std::string& name);

// Whether the figure asked for is a web page, whose marks tell what placed them.
bool wantsMarkOrigins(const BuildFigure& figure);

// The bytes of a window's figure in a form (a web page named after the output); ToolFailure
// naming the output when it cannot be drawn.
std::string windowFigureBytes(const BuiltWindow& builtWindow, FigureForm form,
                              const FigureOptions& options, const std::string& outputName);

}  // namespace duplora
