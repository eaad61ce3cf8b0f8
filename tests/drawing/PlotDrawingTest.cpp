/*
 * Checks the text of a plot in memory: describePlot turns a view into steps and hpglText turns the
 * steps into instruction lines. viewWithRow builds a view with characters on one row, and
 * symbolLines plots it and cuts out the lines they gave, for comparison with exact text.
 * plotterCoordinates is set to 1 before each description; symbolLines puts it back to 0
 * afterwards.
 */
#include "drawing/PlotDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ViewInfo.h"
#include "drawing/HpglInstructions.h"
#include "drawing/PlotFixtures.h"

namespace duplora {
namespace {

using plot_fixtures::demoPlot;
using plot_fixtures::demoView;

// The loop leaves start just past the last CR LF, so text that stops without a line end fails the
// test. Empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// The instruction lines the modification rows give: those between "VS;" and "SP0;".
std::vector<std::string> symbolLines(ViewInfo& view) {
    view.plotterCoordinates = 1;
    std::vector<std::string> lines = splitLines(hpglText(describePlot(view), kFileLineEnd));
    view.plotterCoordinates = 0;
    auto figureEnd = std::find(lines.begin(), lines.end(), "VS;");
    EXPECT_NE(lines.end(), figureEnd);
    EXPECT_EQ("SP0;", lines.back());
    return {figureEnd + 1, lines.end() - 1};
}

ViewInfo viewWithRow(int row, const std::string& characters) {
    ViewInfo view = demoView();
    // demoView has a circle on row 2 that would add its own lines. Clearing comes first because
    // row may itself be 2.
    view.modificationRow(2).clear();
    view.modificationRow(row) = characters;
    return view;
}

TEST(PlotDrawing, DemoViewGivesTheKnownInstructions) {
    ViewInfo view = demoView();
    view.plotterCoordinates = 1;
    EXPECT_EQ(demoPlot("\r\n"), hpglText(describePlot(view), kFileLineEnd));
    EXPECT_EQ(demoPlot("\r"), hpglText(describePlot(view), kSerialLineEnd));
}

struct PositionCase {
    int row;
    int column;
    const char* position;
};

// Positions from placeSymbol in plotter coordinates, printed by the plot's number rule.
constexpr PositionCase kPositions[] = {
    {7, 1, "PA-9 , 175.3822 ;"},
    {6, 1, "PA 4 , 181.6923 ;"},
    {2, 1, "PA 4 , 249 ;"},
    // 257.41345... rounds up at the eighth digit.
    {3, 1, "PA 16 , 257.4135 ;"},
    {2, 80, "PA 636 , 144.673 ;"},
    {1, 10, "PA 76 , 312 ;"},
    {5, 80, "PA 636 , 273 ;"},
};

TEST(PlotDrawing, SymbolPositionLines) {
    for (const auto& c : kPositions) {
        // Column 10 takes nine spaces, and at 8 units a column the x on row 1 lands at 4 + 9 * 8 =
        // 76. An x has no shape, so its position line stands alone.
        ViewInfo view =
            viewWithRow(c.row, std::string(static_cast<std::size_t>(c.column - 1), ' ') + "x");
        EXPECT_EQ(std::vector<std::string>{c.position}, symbolLines(view))
            << "row " << c.row << " column " << c.column;
    }
}

struct ShapeCase {
    char code;
    const char* shape;
};

// SC alone switches user scaling off for the circle, so SC0,639,0,349 must restore it before the
// next position. The squares start at -3,-3 and measure 6, which centres them. The moves of t add
// up to zero and close the triangle; those of ^ end at 6,0, leaving the base open.
constexpr ShapeCase kShapes[] = {
    {'C', "SC;CI55;WG55,0,360;SC0,639,0,349;"},
    {'c', "SC;CI55;SC0,639,0,349;"},
    {'S', "PR-3,-3;RR6,6;"},
    {'s', "PR-3,-3;PD6,0,0,6,-6,0,0,-6;PU;"},
    {'t', "PR-3,-3;PD3,6,3,-6,-6,0;PU;"},
    {'^', "PR-3,-3;PD3,6,3,-6;PU;"},
};

TEST(PlotDrawing, EachSymbolCodeDrawsItsShapeAfterThePosition) {
    for (const auto& c : kShapes) {
        ViewInfo view = viewWithRow(2, std::string(1, c.code));
        EXPECT_EQ((std::vector<std::string>{"PA 4 , 249 ;", c.shape}), symbolLines(view)) << c.code;
    }
}

TEST(PlotDrawing, OtherCharactersOnlyMoveThePen) {
    for (char code : {'x', 'T', '.', '3', '\x7f', '\xdb'}) {
        ViewInfo view = viewWithRow(2, std::string(1, code));
        EXPECT_EQ(std::vector<std::string>{"PA 4 , 249 ;"}, symbolLines(view)) << int(code);
    }
}

TEST(PlotDrawing, RowsOfSpacesWriteNothing) {
    for (const std::string& row : {std::string(), std::string(80, ' '), std::string(1, ' ')}) {
        ViewInfo view = viewWithRow(4, row);
        EXPECT_TRUE(symbolLines(view).empty()) << '"' << row << '"';
    }
}

TEST(PlotDrawing, SymbolsFollowRowThenColumnOrder) {
    ViewInfo view = viewWithRow(5, "  c");
    // Row 1 is filled after row 5 and still comes out first. Its S in column 3 lands at 4 + 2 * 8
    // = 20.
    view.modificationRow(1) = "x S";
    EXPECT_EQ((std::vector<std::string>{"PA 4 , 312 ;", "PA 20 , 312 ;", "PR-3,-3;RR6,6;",
                                        "PA 20 , 273 ;", "SC;CI55;SC0,639,0,349;"}),
              symbolLines(view));
}

TEST(PlotDrawing, EveryRowStartsWithARowStepEvenWhenEmpty) {
    ViewInfo view = viewWithRow(8, "t");
    view.plotterCoordinates = 1;
    std::vector<int> rowsStarted;
    // 0 is no row, so a symbol ahead of the first row start fails too.
    int rowOfLastStart = 0;
    for (const auto& step : describePlot(view)) {
        if (step.kind == PlotStepKind::RowStart)
            rowsStarted.push_back(rowOfLastStart = step.row);
        if (step.kind == PlotStepKind::Symbol) {
            EXPECT_EQ(rowOfLastStart, step.row);
        }
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), rowsStarted);
}

TEST(PlotDrawing, LabelsCarryTheViewTextsUnchanged) {
    ViewInfo view = demoView();
    view.sourceFileName = "seq/mix-é.gcg";
    view.commentLine = "5' cap, m7G; \"quoted\"";
    view.plotterCoordinates = 1;
    std::vector<std::string> lines = splitLines(hpglText(describePlot(view), kFileLineEnd));
    EXPECT_EQ("IN;SP1;PA0,0;LBDUPLORA: of file SEQ/MIX-é.GCG\x03", lines[0]);
    // Semicolons and quotes pass as they are, since a label runs to its \x03.
    EXPECT_EQ("SC0,639,0,349;SI.2083,.45;PA0,325;LB5' cap, m7G; \"quoted\"\x03", lines[1]);
}

}  // namespace
}  // namespace duplora
