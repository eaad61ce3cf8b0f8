#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "layout/FigureLayout.h"

namespace duplora {

// The box a drawing takes on the page: x from left to right, y from top to bottom.
struct PageBox {
    double left;
    double top;
    double right;
    double bottom;
};

// The box a text takes: its cells from the anchor, from its ascent above the baseline to its
// descent below it.
PageBox textBox(const FigureText& text);

// Whether two boxes share more than `gap` of room (a negative gap asks for that much room
// between them).
bool boxesOverlap(const PageBox& a, const PageBox& b, double gap = 0.0);

// UTF-8 text set in lines of at most `cells` cells (textCells), broken at spaces: runs of
// spaces become one, and a word longer than a line is cut at the line's end.
std::vector<std::string> wrapWords(std::string_view utf8, int cells);

}  // namespace duplora
