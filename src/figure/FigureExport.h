#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "figure/FigureCairo.h"
#include "figure/FigureHtml.h"
#include "layout/FigureLayout.h"
#include "plots/FigureColours.h"

namespace duplora {

struct ViewInfo;

// The forms a view can be written in, told by the output name's extension.
enum class FigureForm {
    // The figure (FigureLayout.h) as SVG with real text, as PDF, or drawn at a resolution as
    // PNG; or, in the plot style, the plot drawn as vectors on an A4 page (PlotPage.h,
    // VectorPlot.h); or, in the screen style, the screen view's 640 by 350 pixels, each
    // repeated twice along its row, on 960 rows: the 4:3 look of the screen
    // (kFigurePngLayout).
    Svg,
    Pdf,
    Png,
    // The plot file, byte for byte as the Options Menu's plot writes it to a file.
    Hpgl,
    // The figure in a self-contained web page that tells each mark's data (FigureHtml.h).
    Html,
};

// The form an output name asks for by its extension, in any case: .svg, .pdf, .png, .hpg,
// .html (or .htm).
std::optional<FigureForm> figureFormOf(std::string_view outputName);

// How .svg, .pdf and .png are drawn: the figure for a paper, the plot as the plotter draws it
// (.svg and .pdf), the screen view's pixels (.png).
enum class FigureStyle { Figure, Plot, Screen };

struct FigureOptions {
    FigureStyle style = FigureStyle::Figure;
    // The whole text of the plot's first label, in place of "DUPLORA: of file " and the
    // upper-cased source file name; bytes of the PC character set.
    std::optional<std::string> label;
    // Paper (black on white) or screen (white on black) colours, for every form but the
    // plot file.
    FigureColours colours = FigureColours::Paper;
    // What the figure adds to the plot; its colours are those above.
    FigureChoices figure;
    int dotsPerInch = kDefaultFigureDpi;
};

// The figure of a view laid out for a page, as the figure forms draw it.
FigureLayout viewFigureLayout(ViewInfo& view, const FigureOptions& options);

// The window of a web page that shows the view's figure, named `name` (bytes as read), its
// marks telling what the view holds; numbered from the first base when one is given.
ReportWindow viewReportWindow(ViewInfo& view, const FigureOptions& options,
                              const std::string& name);

// Whether a figure of the form in the style is drawn by the figure library (cairo and libpng:
// render/FigureRenderer.h), which a program then loads: PDF and PNG, and SVG but in the
// figure style; a figure's SVG, a web page and the plot file are the program's own writing.
bool drawnByFigureLibrary(FigureForm form, FigureStyle style);

// The bytes of the view's figure in a form. The screen view may store the column ruler in
// an empty comment line, as it does in the program.
std::string figureBytes(ViewInfo& view, FigureForm form, const FigureOptions& options);

}  // namespace duplora
