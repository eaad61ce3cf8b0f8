#pragma once
#include <string>
#include <vector>

#include "figure/XmlWriter.h"
#include "layout/FigureLayout.h"

namespace duplora {

// The figure as an SVG file written from its layout: real <text> in a monospace family with
// fallbacks, lines, circles, rectangles and paths, grouped with classes (the helix lines, the
// forward and the reverse backbone, each modification row and within it each symbol kind, the
// numbering, the legend), so that an editor can restyle a kind or a row at once. Lengths are
// millimetres; the view box keeps the plot page's coordinates of the figure's window.
// Every mark carries a <title> that tells it (markTitle), so that a screen reader and a plain
// viewer show what a page's pop-up shows.
std::string figureSvg(const FigureLayout& layout);

// What a page that shows the figure adds to each mark, by its index in layout.symbols: the
// text of its <title> in place of markTitle's, and attributes a script finds it by.
struct SvgMarkExtras {
    std::vector<std::string> titles;
    std::vector<std::vector<XmlAttribute>> attributes;
};
std::string figureSvg(const FigureLayout& layout, const SvgMarkExtras& extras);

// What a mark of the figure is, in words: "base 105, forward strand, major groove: closed
// circle (C)".
std::string markTitle(const FigureSymbol& symbol);

}  // namespace duplora
