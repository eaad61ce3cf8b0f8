#pragma once
#include <string>
#include <vector>

#include "drawing/PlotDrawing.h"
#include "plots/FigureColours.h"

typedef struct _cairo cairo_t;

namespace duplora {

enum class VectorForm { Svg, Pdf };

// cairo and fontconfig keep their fonts in caches for the whole process. Every drawing with
// text asks for them to be released at exit, so that a leak checker sees a clean end.
void releaseFontCachesAtExit();

// The family asked for the labels; fontconfig gives the nearest monospace font when a machine
// lacks it. Characters are placed one by one in the plotter's cells, so a font of other
// widths keeps the columns all the same.
inline constexpr const char* kLabelFontFamily = "DejaVu Sans Mono";

// Draws the plot on the page of PlotPage.h, on a cairo context whose user space is the page in
// millimetres from its top left corner, y downwards: the ground over the whole page, then each
// step as the plotter draws it, clipped to the pen's reach. Labels are text in the monospace
// font, each character centred where the plotter centres its own: its capitals as tall as
// the label's character height, its cell 1.5 character widths.
void drawPlotSteps(cairo_t* cairo, const std::vector<PlotStep>& steps, FigureColours colours);

// The plot as a whole SVG or PDF file of one page, 297 by 210 mm. Raises error 14 when cairo
// runs out of memory and error 25 for any other failure of cairo.
std::string vectorPlot(const std::vector<PlotStep>& steps, VectorForm form, FigureColours colours);

}  // namespace duplora
