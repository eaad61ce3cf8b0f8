#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "drawing/PlotDrawing.h"

namespace duplora {

// Line ends of the instructions: a file takes CR LF, a plotter on a serial port CR alone.
constexpr std::string_view kFileLineEnd = "\r\n";
constexpr std::string_view kSerialLineEnd = "\r";

// Appends the HP-GL instruction lines of one drawing step, each followed by lineEnd: none
// for a row start, one for most steps, two for a symbol (its position, then its shape). The
// top helix line opens a line that the bottom one ends.
void appendHpgl(const PlotStep& step, std::string_view lineEnd, std::string& out);

// The instructions of a whole drawing: the bytes of a plot file with kFileLineEnd.
std::string hpglText(const std::vector<PlotStep>& steps, std::string_view lineEnd);

}  // namespace duplora
