/*
 * Turns the plot's drawing steps into a figure measured in millimetres on the plot's page, where y
 * grows downwards. layOutFigure sorts the steps into lines, symbols and label steps, then cuts the
 * backbones to the band the top line spans. Labels, numbering, title and legend follow in that
 * order: the numbering looks for the comment among texts already placed, and title and legend are
 * set against the box of what came before. The helpers fill one FigureLayout, while an Extent
 * grows to give the page's origin and size.
 */
#include "export/FigureLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/CodePage437.h"
#include "core/ViewInfo.h"
#include "drawing/HelixGeometry.h"

namespace duplora {
namespace {

// Sizes against the strands' font: the numbers and the legend a little smaller, the title a
// little larger.
constexpr double kNumberScale = 0.8;
constexpr double kLegendScale = 0.8;
constexpr double kTitleScale = 1.15;

// Gaps in millimetres.
constexpr double kStrandEndGapMm = 1.2;
constexpr double kTickLengthMm = 1.5;
// From the top of a tick to the baseline of its number.
constexpr double kAboveTicksMm = 0.8;
// From the top of the comment, or of the tallest symbol's place in row 1, to the foot of the
// ticks.
constexpr double kRulerGapMm = 1.2;
constexpr double kTitleGapMm = 2.5;
constexpr double kLegendGapMm = 4.0;
constexpr double kLegendSymbolGapMm = 1.5;
constexpr double kLegendEntryGapMm = 6.0;
// A multiple of the legend's font size, not millimetres like the gaps above.
constexpr double kLegendLinePitch = 1.5;

// The smallest box around what has been drawn.
class Extent {
public:
    // The reach widens the point on all four sides; callers pass half the pen's width, since a
    // stroke spreads that far beyond its path.
    void add(PagePoint point, double reach = 0.0) {
        minX_ = std::min(minX_, point.x - reach);
        minY_ = std::min(minY_, point.y - reach);
        maxX_ = std::max(maxX_, point.x + reach);
        maxY_ = std::max(maxY_, point.y + reach);
    }
    // Boxes a text from its cell count and nominal ascent and descent, without asking a font. A
    // Middle text of 3 cells of 2 mm at x 50 covers 47 to 53.
    void add(const FigureText& text) {
        const double width = text.length * text.advanceMm;
        const double left = text.anchor == TextAnchor::Start    ? text.at.x
                            : text.anchor == TextAnchor::Middle ? text.at.x - width / 2.0
                                                                : text.at.x - width;
        add({left, text.at.y - kTextAscent * text.fontSizeMm});
        add({left + width, text.at.y + kTextDescent * text.fontSizeMm});
    }
    double minX() const { return minX_; }
    double minY() const { return minY_; }
    double maxX() const { return maxX_; }
    double maxY() const { return maxY_; }

private:
    // The limits start inside out, so the first point added sets all four. Before that the box has
    // no meaning.
    double minX_ = std::numeric_limits<double>::max();
    double minY_ = std::numeric_limits<double>::max();
    double maxX_ = std::numeric_limits<double>::lowest();
    double maxY_ = std::numeric_limits<double>::lowest();
};

// A view's text (PC bytes) as UTF-8, without the spaces at its end; the length in characters.
std::string utf8Of(const std::string& pcText, int& length) {
    std::string text;
    const std::size_t end = pcText.find_last_not_of(' ');
    // Set before the early return, so a text that is empty or all spaces gives length 0 as well as
    // an empty string.
    length = 0;
    if (end == std::string::npos)
        return text;
    // Counts PC bytes, not UTF-8 bytes: each byte becomes one displayed character, and so one
    // column, however many bytes its UTF-8 form takes.
    for (std::size_t index = 0; index <= end; ++index, ++length)
        appendUtf8(text, displayCharacterOf(static_cast<std::uint8_t>(pcText[index])));
    return text;
}

// Both ends of a range belong to it.
struct CellRange {
    char32_t first;
    char32_t last;
    int cells;
};

// Combining marks take no cell; the wide and fullwidth characters two.
constexpr CellRange kCellRanges[] = {
    {0x0300, 0x036F, 0},   {0x1AB0, 0x1AFF, 0},   {0x1DC0, 0x1DFF, 0},   {0x20D0, 0x20FF, 0},
    {0xFE20, 0xFE2F, 0},   {0x1100, 0x115F, 2},   {0x2E80, 0x303E, 2},   {0x3040, 0xA4CF, 2},
    {0xAC00, 0xD7A3, 2},   {0xF900, 0xFAFF, 2},   {0xFE30, 0xFE4F, 2},   {0xFF00, 0xFF60, 2},
    {0xFFE0, 0xFFE6, 2},   {0x1F300, 0x1F64F, 2}, {0x1F900, 0x1F9FF, 2}, {0x20000, 0x3FFFD, 2},
};

// The first range that holds the character decides, so a new range must not overlap an earlier one
// with a different width.
int cellsOf(char32_t character) {
    for (const CellRange& range : kCellRanges)
        if (character >= range.first && character <= range.last)
            return range.cells;
    return 1;
}

FigureText textOf(FigureTextRole role, std::string text, PagePoint at, TextAnchor anchor,
                  double fontSizeMm) {
    // Measured before the text is moved into the result: the braces are evaluated left to right,
    // so a count taken there would see a moved-from string.
    const int length = textCells(text);
    return {role, std::move(text), at, anchor, fontSizeMm, fontSizeMm * kMonospaceAdvance, length};
}

// The part of a line between two x, or nothing when none of it lies there.
std::optional<FigureLine> cutToBand(FigureLine line, double left, double right) {
    // Points on the line are given as a share from 0 at its start to 1 at its end. A line from x 0
    // to 10 in a band from 2 to 8 keeps the shares 0.2 to 0.8.
    const double dx = line.to.x - line.from.x;
    double low = 0.0;
    double high = 1.0;
    // A vertical line has no share to solve for and would divide by zero; it is kept whole or
    // dropped, and one right on the band's edge is kept.
    if (dx == 0.0) {
        if (line.from.x < left || line.from.x > right)
            return std::nullopt;
    } else {
        const double atLeft = (left - line.from.x) / dx;
        const double atRight = (right - line.from.x) / dx;
        // The smaller share is the entry whichever way the line runs: from x 10 to 0 in the band 2
        // to 8, atLeft is 0.8 and atRight 0.2.
        low = std::max(low, std::min(atLeft, atRight));
        high = std::min(high, std::max(atLeft, atRight));
        // A sloping line that only touches the band's edge has equal shares and is dropped, so no
        // piece of zero length is drawn.
        if (low >= high)
            return std::nullopt;
    }
    const auto point = [&line, dx](double share) {
        return PagePoint{line.from.x + share * dx, line.from.y + share * (line.to.y - line.from.y)};
    };
    return FigureLine{point(low), point(high)};
}

FigureLine pageLine(const PlotStep& step) {
    return {pageOfUser(step.at), pageOfUser(step.to)};
}

// How far the largest symbol reaches above its centre, pen included.
double symbolReachAboveMm(double penWidthMm) {
    // Outlines are taken around the centre {0, 0}, where points above have negative y. The shape
    // is dereferenced unchecked, so every code in kSymbolKinds must have one.
    double reach = 0.0;
    for (const SymbolKind& kind : kSymbolKinds)
        for (const PagePoint& point : symbolOutline(*plotSymbolShape(static_cast<char>(kind.code)), {0.0, 0.0}))
            reach = std::max(reach, -point.y);
    return reach + penWidthMm / 2.0;
}

// The x of a base column on the page.
double columnX(int column) {
    return pageOfUser({baseColumnX(column), 0.0f}).x;
}

// Pointers into the steps given to layOutFigure, null for a label the plot does not have; they
// must not outlive that vector.
struct Strands {
    const PlotStep* comment = nullptr;
    const PlotStep* forward = nullptr;
    const PlotStep* reverse = nullptr;
};

// The label texts of the plot, each character in the column of its base.
void layOutLabels(const Strands& strands, double strandSizeMm, FigureLayout& layout) {
    const double cell = columnX(2) - columnX(1);
    // Half a cell to the left of the first base, so each character is centred on its column. With
    // columns at 10 and 12 mm the cell is 2, the text starts at 9, and its first character fills 9
    // to 11.
    const double start = columnX(1) - cell / 2.0;
    const double endGap = kStrandEndGapMm;
    struct Label {
        const PlotStep* step;
        FigureTextRole role;
        const char* left;
        FigureTextRole leftRole;
        const char* right;
        FigureTextRole rightRole;
    };
    const Label labels[] = {
        {strands.comment, FigureTextRole::Comment, nullptr, {}, nullptr, {}},
        {strands.forward, FigureTextRole::ForwardStrand, "5\u2032", FigureTextRole::ForwardFivePrime,
         "3\u2032", FigureTextRole::ForwardThreePrime},
        {strands.reverse, FigureTextRole::ReverseStrand, "3\u2032", FigureTextRole::ReverseThreePrime,
         "5\u2032", FigureTextRole::ReverseFivePrime},
    };
    for (const Label& label : labels) {
        if (!label.step)
            continue;
        int length = 0;
        std::string text = utf8Of(label.step->text, length);
        const double baseline = pageOfUser(label.step->at).y;
        // A blank label adds no text, but a blank strand still gets its end marks below.
        if (length > 0)
            layout.texts.push_back(
                {label.role, std::move(text), {start, baseline}, TextAnchor::Start, strandSizeMm, cell, length});
        if (!label.left)
            continue;
        // Counted on the trimmed text, so the right mark follows the last base and not the
        // padding. At least one cell is kept, or the two marks of a blank strand would close up.
        const double end = start + std::max(length, 1) * cell;
        layout.texts.push_back(textOf(label.leftRole, label.left, {start - endGap, baseline},
                                      TextAnchor::End, strandSizeMm));
        layout.texts.push_back(textOf(label.rightRole, label.right, {end + endGap, baseline},
                                      TextAnchor::Start, strandSizeMm));
    }
}

// A tick and a number above every base whose number ends in 0, above the comment or, when
// there is none, above the place of row 1.
void layOutNumbering(const Strands& strands, long long firstBase, double strandSizeMm,
                     FigureLayout& layout) {
    // The smallest y is the highest point on the page. This starting value clears the tallest
    // symbol row 1 could hold, whether or not one is there.
    double lowestTop = pageOfUser({0.0f, kPlotterHelix.row1Y}).y - symbolReachAboveMm(layout.penWidthMm);
    for (const FigureText& text : layout.texts)
        if (text.role == FigureTextRole::Comment)
            lowestTop = std::min(lowestTop, text.at.y - kTextAscent * text.fontSizeMm);
    const double tickBottom = lowestTop - kRulerGapMm;
    const double tickTop = tickBottom - kTickLengthMm;
    // A loaded view's strand is padded to the window's width with spaces, which are no bases.
    const std::string bases = strands.forward ? strands.forward->text : std::string();
    const double numberSize = strandSizeMm * kNumberScale;
    for (int column = 1; column <= static_cast<int>(bases.size()); ++column) {
        // With a first base of 95, column 6 is number 100 and gets a tick. Zero and negative
        // multiples of ten pass the test too.
        const long long number = firstBase + column - 1;
        if (number % 10 != 0 || bases[static_cast<std::size_t>(column) - 1] == ' ')
            continue;
        const double x = columnX(column);
        layout.ticks.push_back({{x, tickBottom}, {x, tickTop}});
        layout.texts.push_back(textOf(FigureTextRole::BaseNumber, std::to_string(number),
                                      {x, tickTop - kAboveTicksMm}, TextAnchor::Middle, numberSize));
    }
}

// The legend's entries in a row below the figure, starting a new row where one would reach
// past the helix band.
void layOutLegend(const FigureChoices& choices, double top, double strandSizeMm, FigureLayout& layout) {
    // The legend's own size also sets its row pitch, so both follow the column width through the
    // strands' size.
    const double size = strandSizeMm * kLegendScale;
    double symbolWidth = 0.0;
    for (const SymbolKind& kind : kSymbolKinds)
        for (const PagePoint& point : symbolOutline(*plotSymbolShape(static_cast<char>(kind.code)), {0.0, 0.0}))
            symbolWidth = std::max(symbolWidth, 2.0 * std::abs(point.x));
    // Twice the farthest reach from the centre plus the pen: one width for all entries, so every
    // text starts equally far from its entry's left edge.
    symbolWidth += layout.penWidthMm;
    const double pitch = size * kLegendLinePitch;
    double x = layout.bandLeftMm;
    double centre = top + pitch / 2.0;
    for (const LegendEntry& entry : choices.legend) {
        FigureText text = textOf(FigureTextRole::LegendText, entry.text, {0.0, 0.0}, TextAnchor::Start, size);
        const double width = symbolWidth + kLegendSymbolGapMm + text.length * text.advanceMm;
        // The first test keeps an entry wider than the whole band on the row it starts, instead of
        // leaving an empty row above it.
        if (x > layout.bandLeftMm && x + width > layout.bandRightMm) {
            x = layout.bandLeftMm;
            centre += pitch;
        }
        // A code without a shape gets no symbol, but its text and the symbol's space remain.
        const std::optional<SymbolShape> shape = plotSymbolShape(entry.code);
        if (shape)
            layout.legendSymbols.push_back(
                {*shape, {x + symbolWidth / 2.0, centre}, symbolColour(choices, entry.code, 0), 0, 0});
        // Capitals centred on the symbol's middle.
        text.at = {x + symbolWidth + kLegendSymbolGapMm, centre + 0.729 * size / 2.0};
        layout.texts.push_back(std::move(text));
        x += width + kLegendEntryGapMm;
    }
}

}  // namespace

int textCells(std::string_view utf8) {
    int cells = 0;
    for (std::size_t index = 0; index < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[index]);
        // The lead byte tells how many bytes follow. A stray continuation byte counts as a
        // character of its own.
        const int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t character = following == 0 ? lead : lead & (0x3F >> following);
        // For the prime sign, bytes E2 80 B2, the lead gives 2, then 0x80, then 0x2032. The size
        // test stops a sequence cut off at the end of the text from reading past it.
        for (int count = 1; count <= following && index + count < utf8.size(); ++count)
            character = (character << 6) | (static_cast<unsigned char>(utf8[index + count]) & 0x3F);
        cells += cellsOf(character);
        index += static_cast<std::size_t>(following) + 1;
    }
    return cells;
}

InkColour inkOf(const FigureChoices& choices) {
    return choices.colours == FigureColours::Screen ? kWhiteInk : kBlackInk;
}

InkColour symbolColour(const FigureChoices& choices, char code, int row) {
    // Empty for a code outside kSymbolKinds, which can then take only its place's colour or the
    // ink. The same index serves codeColours and kOkabeItoColours, so both must keep the order of
    // kSymbolKinds.
    const std::optional<std::size_t> index = symbolIndex(code);
    if (index && choices.codeColours[*index])
        return *choices.codeColours[*index];
    // Row 0, the legend, must not reach rowRole.
    if (row >= 1 && row <= 8)
        if (const auto& colour = choices.placeColours[static_cast<std::size_t>(rowRole(row).place)])
            return *colour;
    if (index && choices.okabeIto)
        return kOkabeItoColours[*index];
    return inkOf(choices);
}

std::vector<PagePoint> symbolOutline(const SymbolShape& shape, PagePoint at) {
    if (shape.kind == SymbolShapeKind::Circle || shape.kind == SymbolShapeKind::FilledCircle) {
        const double radius = shape.plotterRadius * kPlotterUnitMm;
        // Two opposite corners are enough for the callers here, which only look for extremes.
        return {{at.x - radius, at.y - radius}, {at.x + radius, at.y + radius}};
    }
    const PagePoint start = pageMoveOfUser(shape.start);
    std::vector<PagePoint> points{{at.x + start.x, at.y + start.y}};
    for (int index = 0; index < shape.moveCount; ++index) {
        const PagePoint move = pageMoveOfUser(shape.moves[static_cast<std::size_t>(index)]);
        const PagePoint& last = points.back();
        // Each move starts from the point before it, not from the centre, so moveCount moves give
        // moveCount + 1 points. The new point is built before the vector can grow and invalidate
        // `last`.
        points.push_back({last.x + move.x, last.y + move.y});
    }
    return points;
}

FigureLayout layOutFigure(const std::vector<PlotStep>& steps, const FigureChoices& choices) {
    FigureLayout layout{};
    // The opposite of inkOf, so the two must change together.
    layout.ground = choices.colours == FigureColours::Screen ? kBlackInk : kWhiteInk;
    layout.ink = inkOf(choices);
    layout.penWidthMm = kPenWidthMm;

    Strands strands;
    std::vector<FigureLine> forward;
    std::vector<FigureLine> reverse;
    for (const PlotStep& step : steps) {
        switch (step.kind) {
        case PlotStepKind::CommentLabel:
            strands.comment = &step;
            break;
        case PlotStepKind::ForwardStrandLabel:
            strands.forward = &step;
            break;
        case PlotStepKind::ReverseStrandLabel:
            strands.reverse = &step;
            break;
        case PlotStepKind::TopHelixLine:
            layout.topLine = pageLine(step);
            break;
        case PlotStepKind::BottomHelixLine:
            layout.bottomLine = pageLine(step);
            break;
        case PlotStepKind::ForwardBackboneLine:
            forward.push_back(pageLine(step));
            break;
        case PlotStepKind::ReverseBackboneLine:
            reverse.push_back(pageLine(step));
            break;
        case PlotStepKind::Symbol:
            if (const auto shape = plotSymbolShape(step.code))
                layout.symbols.push_back({*shape, pageOfUser(step.at),
                                          symbolColour(choices, step.code, step.row), step.row, step.column});
            break;
        // Steps with nothing to show in the figure. They are listed rather than left to a default,
        // so a new kind of step has to be placed here on purpose.
        case PlotStepKind::SourceLabel:
        case PlotStepKind::FigureEnd:
        case PlotStepKind::RowStart:
        case PlotStepKind::PlotEnd:
            break;
        }
    }
    // Read only after the loop, so the backbone steps may come before the top line; min and max
    // allow it to run either way.
    layout.bandLeftMm = std::min(layout.topLine.from.x, layout.topLine.to.x);
    layout.bandRightMm = std::max(layout.topLine.from.x, layout.topLine.to.x);
    for (const auto& [lines, cut] : {std::pair{&forward, &layout.forwardBackbones},
                                     std::pair{&reverse, &layout.reverseBackbones}})
        for (const FigureLine& line : *lines)
            if (const auto inside = cutToBand(line, layout.bandLeftMm, layout.bandRightMm))
                cut->push_back(*inside);

    // The font size whose characters advance exactly one column: a column of 2 mm divided by about
    // 0.602 gives about 3.32 mm. The strand ends, numbers, title and legend are scaled from it.
    const double strandSizeMm = (columnX(2) - columnX(1)) / kMonospaceAdvance;
    layOutLabels(strands, strandSizeMm, layout);
    if (choices.firstBase)
        layOutNumbering(strands, *choices.firstBase, strandSizeMm, layout);

    Extent extent;
    const double pen = layout.penWidthMm / 2.0;
    for (const FigureLine* line : {&layout.topLine, &layout.bottomLine}) {
        extent.add(line->from, pen);
        extent.add(line->to, pen);
    }
    for (const auto* lines : {&layout.forwardBackbones, &layout.reverseBackbones, &layout.ticks})
        for (const FigureLine& line : *lines) {
            extent.add(line.from, pen);
            extent.add(line.to, pen);
        }
    for (const FigureSymbol& symbol : layout.symbols)
        for (const PagePoint& point : symbolOutline(symbol.shape, symbol.at))
            extent.add(point, pen);
    for (const FigureText& text : layout.texts)
        extent.add(text);

    // The descent is taken off as well as the gap, so the title's box, not its baseline, ends 2.5
    // mm above the rest. At size 4 with the top at 20, the baseline is 16.54 and the box ends at
    // 17.5.
    if (choices.title) {
        const double size = strandSizeMm * kTitleScale;
        FigureText title = textOf(FigureTextRole::Title, *choices.title,
                                  {layout.bandLeftMm, extent.minY() - kTitleGapMm - kTextDescent * size},
                                  TextAnchor::Start, size);
        extent.add(title);
        layout.texts.push_back(std::move(title));
    }
    if (!choices.legend.empty()) {
        // Marks where the legend's texts begin, as the earlier ones are already in the extent.
        const std::size_t first = layout.texts.size();
        layOutLegend(choices, extent.maxY() + kLegendGapMm, strandSizeMm, layout);
        for (std::size_t index = first; index < layout.texts.size(); ++index)
            extent.add(layout.texts[index]);
        for (const FigureSymbol& symbol : layout.legendSymbols)
            for (const PagePoint& point : symbolOutline(symbol.shape, symbol.at))
                extent.add(point, pen);
    }

    // Every drawn item must be in the extent by now. A box from x 10 to 110 gives an origin at 7
    // and a width of 106, a margin of 3 on each side.
    layout.origin = {extent.minX() - kFigureMarginMm, extent.minY() - kFigureMarginMm};
    layout.widthMm = extent.maxX() - extent.minX() + 2.0 * kFigureMarginMm;
    layout.heightMm = extent.maxY() - extent.minY() + 2.0 * kFigureMarginMm;
    return layout;
}

}  // namespace duplora
