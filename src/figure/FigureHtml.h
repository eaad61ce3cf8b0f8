#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MarkOrigin.h"
#include "layout/FigureLayout.h"

namespace duplora {

// A window of a web page: its figure, and what placed its marks (empty for a view read from
// its file, whose marks tell only what the view holds).
struct ReportWindow {
    // Names the window in the report's table and in its address (#NAME). Bytes as read.
    std::string name;
    // The record and the reference positions of its first and last base; record empty and
    // positions the view's columns where there is no reference.
    std::string record;
    long long firstPosition = 1;
    long long lastPosition = 1;
    FigureLayout layout;
    MarkOrigins origins;
};

// The figure as one self-contained web page: the SVG of figureSvg in the page, and a script
// that shows each mark's data in a pop-up on pointer hover, keyboard focus (Tab goes through
// the marks in the reference's order) and touch: its base, strand, place and symbol, and what
// placed it. Nothing is fetched: the style and the script are in the page, which forbids any
// request. Every text from a file or a command line stands as text, never as markup. Printing
// gives the figure alone, at its size.
std::string figureHtml(const ReportWindow& window);

// A web page of many windows, written as they are added: a table of the windows (name,
// record, bases, marks by kind, mean percent of the calls), sortable, filtered by typing, a
// row opening its window's figure, which the address's #NAME opens too and the arrow keys
// move between. A window's figure is kept in the page as the lines of its SVG, those that
// windows share kept once in each group of windows, and drawn when it is opened, so that a
// page of tens of thousands of windows stays light.
class FigureReport {
public:
    // A failure the writer raises is raised again by the call that wrote.
    FigureReport(std::function<void(std::string_view)> write, const std::string& title);

    void addWindow(const ReportWindow& window);
    std::size_t windows() const { return windows_; }
    // Writes the table and the script. Nothing may be added after.
    void finish();

private:
    void writeGroup();

    std::function<void(std::string_view)> write_;
    std::size_t windows_ = 0;
    std::size_t groups_ = 0;
    // The windows of the group being gathered: the lines of each one's SVG, and the data of
    // its marks as JSON.
    std::vector<std::vector<std::string>> groupLines_;
    std::vector<std::string> groupMarks_;
    // The table's rows as JSON, written at the end.
    std::string index_;
};

// The text of bytes read from a file or a command line, fit for a web page: well-formed
// UTF-8 kept, every other byte and each control character written as \xNN.
std::string pageText(std::string_view bytes);

// A JSON string of UTF-8 text that may stand inside a <script> element: <, >, & and the line
// separators written as \u escapes, so that no text can close the element.
std::string scriptJsonString(std::string_view utf8);

}  // namespace duplora
