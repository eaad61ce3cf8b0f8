#pragma once
#include <string>

#include "layout/FigureLayout.h"

namespace duplora {

// The figure as an SVG file written from its layout: real <text> in a monospace family with
// fallbacks, lines, circles, rectangles and paths, grouped with classes (the helix lines, the
// forward and the reverse backbone, each modification row and within it each symbol kind, the
// numbering, the legend), so that an editor can restyle a kind or a row at once. Lengths are
// millimetres; the view box keeps the plot page's coordinates of the figure's window.
std::string figureSvg(const FigureLayout& layout);

}  // namespace duplora
