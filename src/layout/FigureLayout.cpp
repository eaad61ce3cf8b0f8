#include "layout/FigureLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <tuple>

#include "core/CodePage437.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "drawing/HelixGeometry.h"
#include "drawing/ScreenView.h"
#include "layout/MarkPlacement.h"
#include "layout/TextBoxes.h"

namespace duplora {
namespace {

// Sizes against the strands' font: the numbers and the legend a little smaller, the title a
// little larger.
constexpr double kNumberScale = 0.8;
constexpr double kLegendScale = 0.8;
constexpr double kTitleScale = 1.15;

// Gaps in millimetres.
constexpr double kStrandEndGapMm = 1.2;
constexpr double kTickLengthMm = 1.2;
constexpr double kAboveTicksMm = 0.6;
constexpr double kRulerGapMm = 0.6;
constexpr double kTitleGapMm = 2.5;
constexpr double kLegendGapMm = 4.0;
constexpr double kLegendSymbolGapMm = 1.5;
constexpr double kLegendEntryGapMm = 6.0;
constexpr double kLegendLinePitch = 1.5;
constexpr double kTierGapMm = 6.0;
constexpr double kNameGapMm = 1.5;
constexpr double kGrooveNameGapMm = 1.2;
constexpr double kLeaderGapMm = 0.3;
constexpr double kLabelGapMm = 0.3;
constexpr double kUnderlineBelowMm = 0.9;
constexpr double kUnderlinePitchMm = 0.5;
// An underline's share of its column's width.
constexpr double kUnderlineShare = 0.8;
constexpr double kTieWidthMm = 0.15;
// The ground kept round a mark of the band, beyond its outline and pen; the ring of a reverse
// strand's mark, and the dashes of its leader.
constexpr double kHaloMm = 0.45;
constexpr double kRingWidthMm = 0.22;
constexpr double kDashMm = 0.6;
// Between the band and the strands' texts beside it, between the comment and the figure, and
// between a site's run and its name.
constexpr double kStrandBandGapMm = 0.9;
constexpr double kCommentGapMm = 1.5;
constexpr double kSiteGapMm = 0.6;
// The cells a site's name keeps after it for the count of names left out (" +9").
constexpr int kCountCells = 3;
// The lines of the names beside the band's end, against their size, and the room between two
// names against a line's.
constexpr double kNamePitch = 1.2;
constexpr double kNameApart = 1.35;
// The names and the marks' labels, against the strands' font.
constexpr double kSmallScale = 0.8;
// The height of capitals against the font size.
constexpr double kCapitals = 0.729;
// The leaders' share of the ink against the ground, and the reverse backbone's.
constexpr double kLeaderShare = 0.35;
constexpr double kReverseBackboneShare = 0.55;
// The reverse backbone's pen against the forward one's.
constexpr double kReverseBackboneWidth = 2.0;
// The most tiers a narrow page splits the figure into: ten bases each.
constexpr int kMostTiers = 8;
// The most height a tier's band takes against its width: the plot's band of 80 bases keeps
// its own, 0.36. Beside the strands, the band of a narrow tier is flatter: its marks sit by
// their strands' edges, not all over it.
constexpr double kTierBandAspect = 0.6;
constexpr double kStrandsTierBandAspect = 0.3;

// The smallest box around what has been drawn.
class Extent {
public:
    void add(PagePoint point, double reach = 0.0) {
        minX_ = std::min(minX_, point.x - reach);
        minY_ = std::min(minY_, point.y - reach);
        maxX_ = std::max(maxX_, point.x + reach);
        maxY_ = std::max(maxY_, point.y + reach);
    }
    void add(const FigureText& text) {
        const PageBox box = textBox(text);
        add({box.left, box.top});
        add({box.right, box.bottom});
    }
    double minX() const { return minX_; }
    double minY() const { return minY_; }
    double maxX() const { return maxX_; }
    double maxY() const { return maxY_; }

private:
    double minX_ = std::numeric_limits<double>::max();
    double minY_ = std::numeric_limits<double>::max();
    double maxX_ = std::numeric_limits<double>::lowest();
    double maxY_ = std::numeric_limits<double>::lowest();
};

// A view's text (PC bytes) as UTF-8, without the spaces at its end; the length in characters.
std::string utf8Of(const std::string& pcText, int& length) {
    std::string text;
    const std::size_t end = pcText.find_last_not_of(' ');
    length = 0;
    if (end == std::string::npos)
        return text;
    for (std::size_t index = 0; index <= end; ++index, ++length)
        appendUtf8(text, displayCharacterOf(static_cast<std::uint8_t>(pcText[index])));
    return text;
}

struct CellRange {
    char32_t first;
    char32_t last;
    int cells;
};

// Combining marks take no cell; the wide and fullwidth characters two.
// clang-format off
constexpr CellRange kCellRanges[] = {
    {0x0300, 0x036F, 0},   {0x1AB0, 0x1AFF, 0},   {0x1DC0, 0x1DFF, 0},   {0x20D0, 0x20FF, 0},
    {0xFE20, 0xFE2F, 0},   {0x1100, 0x115F, 2},   {0x2E80, 0x303E, 2},   {0x3040, 0xA4CF, 2},
    {0xAC00, 0xD7A3, 2},   {0xF900, 0xFAFF, 2},   {0xFE30, 0xFE4F, 2},   {0xFF00, 0xFF60, 2},
    {0xFFE0, 0xFFE6, 2},   {0x1F300, 0x1F64F, 2}, {0x1F900, 0x1F9FF, 2}, {0x20000, 0x3FFFD, 2},
};
// clang-format on

int cellsOf(char32_t character) {
    for (const CellRange& range : kCellRanges)
        if (character >= range.first && character <= range.last)
            return range.cells;
    return 1;
}

FigureText textOf(FigureTextRole role, std::string text, PagePoint at, TextAnchor anchor,
                  double fontSizeMm) {
    const int length = textCells(text);
    return {role,   std::move(text), at, anchor, fontSizeMm, fontSizeMm * kMonospaceAdvance,
            length, std::nullopt,    -1};
}

// The part of a line between two x, or nothing when none of it lies there.
std::optional<FigureLine> cutToBand(FigureLine line, double left, double right) {
    const double dx = line.to.x - line.from.x;
    double low = 0.0;
    double high = 1.0;
    if (dx == 0.0) {
        if (line.from.x < left || line.from.x > right)
            return std::nullopt;
    } else {
        const double atLeft = (left - line.from.x) / dx;
        const double atRight = (right - line.from.x) / dx;
        low = std::max(low, std::min(atLeft, atRight));
        high = std::min(high, std::max(atLeft, atRight));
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

// How far a symbol's outline reaches from its centre, pen excluded.
double symbolReach(const SymbolShape& shape) {
    double reach = 0.0;
    for (const PagePoint& point : symbolOutline(shape, {0.0, 0.0}))
        reach = std::max(reach, std::hypot(point.x, point.y));
    return reach;
}

// How far the largest symbol reaches above its centre, pen included.
double symbolReachAboveMm(double penWidthMm) {
    double reach = 0.0;
    for (const SymbolKind& kind : kSymbolKinds)
        for (const PagePoint& point :
             symbolOutline(*plotSymbolShape(static_cast<char>(kind.code)), {0.0, 0.0}))
            reach = std::max(reach, -point.y);
    return reach + penWidthMm / 2.0;
}

// The x of a base column on the page.
double columnX(int column) {
    return pageOfUser({baseColumnX(column), 0.0f}).x;
}

double cellWidthMm() {
    return columnX(2) - columnX(1);
}

// Whether modification row 1 to 8 puts its symbols in the helix band, not beside the text.
bool inBand(int row) {
    return rowRole(row).place != RowPlace::BesideSequence;
}

bool forwardRow(int row) {
    return row <= kModificationRowCount / 2;
}

// A colour between the ground and the ink: `share` of the ink.
InkColour mixed(InkColour ink, InkColour ground, double share) {
    const auto part = [share](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(share * a + (1.0 - share) * b));
    };
    return {part(ink.red, ground.red), part(ink.green, ground.green), part(ink.blue, ground.blue)};
}

// What the plot's steps hold for the figure, and what every tier takes its part of.
struct PlotParts {
    const PlotStep* comment = nullptr;
    const PlotStep* forward = nullptr;
    const PlotStep* reverse = nullptr;
    FigureLine topLine{};
    FigureLine bottomLine{};
    std::vector<FigureLine> forwardLines;
    std::vector<FigureLine> reverseLines;
    // The symbol steps that draw a symbol.
    std::vector<const PlotStep*> marks;
};

// The screen view writes its column ruler into an empty comment; with numbers of the
// reference the ruler's numbers would disagree with them.
bool isScreenRuler(const std::string& comment) {
    const std::size_t end = comment.find_last_not_of(' ');
    return end != std::string::npos && std::string_view(comment).substr(0, end + 1) == kColumnRuler;
}

PlotParts collectParts(const std::vector<PlotStep>& steps, const FigureChoices& choices) {
    PlotParts parts;
    for (const PlotStep& step : steps) {
        switch (step.kind) {
        case PlotStepKind::CommentLabel:
            if (!(choices.firstBase && isScreenRuler(step.text)))
                parts.comment = &step;
            break;
        case PlotStepKind::ForwardStrandLabel:
            parts.forward = &step;
            break;
        case PlotStepKind::ReverseStrandLabel:
            parts.reverse = &step;
            break;
        case PlotStepKind::TopHelixLine:
            parts.topLine = pageLine(step);
            break;
        case PlotStepKind::BottomHelixLine:
            parts.bottomLine = pageLine(step);
            break;
        case PlotStepKind::ForwardBackboneLine:
            parts.forwardLines.push_back(pageLine(step));
            break;
        case PlotStepKind::ReverseBackboneLine:
            parts.reverseLines.push_back(pageLine(step));
            break;
        case PlotStepKind::Symbol:
            if (plotSymbolShape(step.code))
                parts.marks.push_back(&step);
            break;
        case PlotStepKind::SourceLabel:
        case PlotStepKind::FigureEnd:
        case PlotStepKind::RowStart:
        case PlotStepKind::PlotEnd:
            break;
        }
    }
    return parts;
}

// The columns of one tier of the figure, and whether the strands begin or end in it.
struct Tier {
    int firstColumn;
    int lastColumn;
    bool first;
    bool last;
};

// The sizes every tier shares, and how much of its height the band keeps (1 for the plot's).
struct TierSizes {
    double strandMm;
    double cellMm;
    double penMm;
    double bandSquash = 1.0;
};

// A PC text's characters of columns first to last as UTF-8, without the spaces at its end.
std::string columnsOf(const std::string& pcText, int first, int last, int& length) {
    const auto begin = static_cast<std::size_t>(first - 1);
    if (begin >= pcText.size()) {
        length = 0;
        return {};
    }
    return utf8Of(pcText.substr(begin, static_cast<std::size_t>(last - first + 1)), length);
}

// The strands of the tier's columns, each character in the column of its base; the strand
// ends where the strands begin and end.
void layOutLabels(const PlotParts& parts, const Tier& tier, const TierSizes& sizes,
                  FigureLayout& layout) {
    const double start = columnX(tier.firstColumn) - sizes.cellMm / 2.0;
    struct Label {
        const PlotStep* step;
        FigureTextRole role;
        const char* left;
        FigureTextRole leftRole;
        const char* right;
        FigureTextRole rightRole;
    };
    const Label labels[] = {
        {parts.forward, FigureTextRole::ForwardStrand, "5\u2032", FigureTextRole::ForwardFivePrime,
         "3\u2032", FigureTextRole::ForwardThreePrime},
        {parts.reverse, FigureTextRole::ReverseStrand, "3\u2032", FigureTextRole::ReverseThreePrime,
         "5\u2032", FigureTextRole::ReverseFivePrime},
    };
    for (const Label& label : labels) {
        if (!label.step)
            continue;
        int length = 0;
        std::string text = columnsOf(label.step->text, tier.firstColumn, tier.lastColumn, length);
        const double baseline = pageOfUser(label.step->at).y;
        if (length > 0)
            layout.texts.push_back({label.role,
                                    std::move(text),
                                    {start, baseline},
                                    TextAnchor::Start,
                                    sizes.strandMm,
                                    sizes.cellMm,
                                    length,
                                    std::nullopt,
                                    -1});
        if (!label.left)
            continue;
        if (tier.first)
            layout.texts.push_back(textOf(label.leftRole, label.left,
                                          {start - kStrandEndGapMm, baseline}, TextAnchor::End,
                                          sizes.strandMm));
        if (tier.last)
            layout.texts.push_back(
                textOf(label.rightRole, label.right,
                       {start + std::max(length, 1) * sizes.cellMm + kStrandEndGapMm, baseline},
                       TextAnchor::Start, sizes.strandMm));
    }
}

// Slides a mark along the backbones' slant, which keeps it in its groove or on its line, until
// its outline and pen lie between the band's lines.
PagePoint keptInBand(PagePoint at, double reachDown, double reachUp, const PlotParts& parts,
                     double penMm) {
    const FigureLine& slant = parts.forwardLines.front();
    const double run = (slant.to.x - slant.from.x) / (slant.to.y - slant.from.y);
    const double top = parts.topLine.from.y + penMm;
    const double bottom = parts.bottomLine.from.y - penMm;
    double dy = 0.0;
    if (at.y - reachUp < top)
        dy = top - (at.y - reachUp);
    else if (at.y + reachDown > bottom)
        dy = bottom - (at.y + reachDown);
    return {at.x + dy * run, at.y + dy};
}

// The tier's marks: those of its columns, the band's kept between its lines.
void layOutMarks(const PlotParts& parts, const FigureChoices& choices, const Tier& tier,
                 const TierSizes& sizes, FigureLayout& layout) {
    for (const PlotStep* step : parts.marks) {
        if (step->column < tier.firstColumn || step->column > tier.lastColumn)
            continue;
        const SymbolShape shape = *plotSymbolShape(step->code);
        PagePoint at = pageOfUser(step->at);
        if (inBand(step->row)) {
            at.y = parts.topLine.from.y + (at.y - parts.topLine.from.y) * sizes.bandSquash;
            double up = 0.0;
            double down = 0.0;
            for (const PagePoint& point : symbolOutline(shape, {0.0, 0.0})) {
                up = std::max(up, -point.y);
                down = std::max(down, point.y);
            }
            at = keptInBand(at, down + sizes.penMm / 2.0, up + sizes.penMm / 2.0, parts,
                            sizes.penMm);
        }
        const long long position =
            choices.firstBase ? *choices.firstBase + step->column - 1 : step->column;
        FigureSymbol symbol{shape, at, symbolColour(choices, step->code, step->row),
                            step->row, step->column, position, std::nullopt};
        symbol.strand = rowRole(step->row).strand;
        const double reach = symbolReach(shape) + sizes.penMm / 2.0;
        if (inBand(step->row))
            symbol.haloRadiusMm = reach + kHaloMm;
        // Beside the strand no line runs under a mark: its ring keeps close.
        if (symbol.strand == Strand::Reverse && choices.arrangement == FigureArrangement::Strands) {
            symbol.haloRadiusMm = reach + (inBand(step->row) ? kHaloMm : kRingWidthMm);
            symbol.ring = layout.reverseBackboneInk;
        }
        for (const FigureMarkSource& source : choices.markSources)
            if (source.row == step->row && source.column == step->column)
                symbol.source = source.source;
        layout.symbols.push_back(std::move(symbol));
    }
}

// How far a symbol's drawing reaches from its centre: its halo and ring, else its outline and
// pen.
double drawnReach(const FigureSymbol& symbol, const FigureLayout& layout) {
    if (symbol.haloRadiusMm > 0.0)
        return symbol.haloRadiusMm + (symbol.ring ? layout.ringWidthMm / 2.0 : 0.0);
    return symbolReach(symbol.shape) + layout.penWidthMm / 2.0;
}

// The band from the tier's first column to its last, grown to hold every mark of the band that
// stays where the plot has it, its helix lines, and the backbone lines cut to it.
void layOutBand(const PlotParts& parts, const Tier& tier, const TierSizes& sizes, bool grow,
                FigureLayout& layout) {
    const double lineLeft = std::min(parts.topLine.from.x, parts.topLine.to.x);
    const double lineRight = std::max(parts.topLine.from.x, parts.topLine.to.x);
    double left = std::max(lineLeft, columnX(tier.firstColumn) - sizes.cellMm / 2.0);
    double right = std::min(lineRight, columnX(tier.lastColumn) + sizes.cellMm / 2.0);
    for (const FigureSymbol& symbol : layout.symbols) {
        if (!grow || !inBand(symbol.row))
            continue;
        for (const PagePoint& point : symbolOutline(symbol.shape, symbol.at)) {
            left = std::min(left, point.x - sizes.penMm);
            right = std::max(right, point.x + sizes.penMm);
        }
    }
    const double top = parts.topLine.from.y;
    const double bottom = parts.bottomLine.from.y;
    layout.bands.push_back(
        {left, right, {{left, top}, {right, top}}, {{right, bottom}, {left, bottom}}});
    for (const auto& [lines, cut] : {std::pair{&parts.forwardLines, &layout.forwardBackbones},
                                     std::pair{&parts.reverseLines, &layout.reverseBackbones}})
        for (const FigureLine& line : *lines)
            if (const auto inside = cutToBand(line, left, right))
                cut->push_back(*inside);
}

// Whether the marks of the band are placed by their strands, or left where the plot has them
// for a sketch that only measures the figure's texts and width: the marks of the band never
// reach past it.
enum class Placing { Marks, Sketch };

// The band of a tier as the placing of marks sees it: its edges and its backbone lines from
// edge to edge.
MarkBand markBandOf(const PlotParts& parts, const FigureLayout::Band& band,
                    const FigureLayout& layout) {
    MarkBand result{band.topLine.from.y, band.bottomLine.from.y, band.leftMm, band.rightMm, {}, {},
                    layout.penWidthMm / 2.0, layout.reverseBackboneWidthMm / 2.0};
    for (const FigureLine& line : parts.forwardLines)
        result.forwardLines.push_back({line.from, line.to});
    for (const FigureLine& line : parts.reverseLines)
        result.reverseLines.push_back({line.from, line.to});
    return result;
}

BandSpot spotOf(int row) {
    const RowRole role = rowRole(row);
    switch (role.place) {
    case RowPlace::Backbone:
        return role.strand == Strand::Forward ? BandSpot::ForwardLine : BandSpot::ReverseLine;
    case RowPlace::MajorGroove:
        return BandSpot::MajorGroove;
    case RowPlace::MinorGroove:
    case RowPlace::BesideSequence:
        break;
    }
    return BandSpot::MinorGroove;
}

bool isForwardSide(FigureTextRole role) {
    return role == FigureTextRole::ForwardStrand || role == FigureTextRole::ForwardFivePrime ||
           role == FigureTextRole::ForwardThreePrime || role == FigureTextRole::BaseNumber;
}

bool isReverseSide(FigureTextRole role) {
    return role == FigureTextRole::ReverseStrand || role == FigureTextRole::ReverseThreePrime ||
           role == FigureTextRole::ReverseFivePrime;
}

// Moves one strand's side of the tier by dy: its text with its ends, the forward strand's
// numbers and ticks, and the marks beside it.
void moveSide(FigureLayout& layout, Strand strand, double dy) {
    const bool forward = strand == Strand::Forward;
    for (FigureText& text : layout.texts)
        if (forward ? isForwardSide(text.role) : isReverseSide(text.role))
            text.at.y += dy;
    if (forward)
        for (FigureLine& tick : layout.ticks) {
            tick.from.y += dy;
            tick.to.y += dy;
        }
    const int beside = rowNumber(strand, RowPlace::BesideSequence);
    for (FigureSymbol& symbol : layout.symbols)
        if (symbol.row == beside)
            symbol.at.y += dy;
}

// The strands beside the band: the forward strand's text directly above it and the reverse
// one's directly below, each with the marks beside it; then, unless nothing ties them, the
// band's marks by their strands' edges, each with its leader to its base there.
void arrangeStrands(const PlotParts& parts, const FigureChoices& choices, const TierSizes& sizes,
                    Placing placing, FigureLayout& layout) {
    const FigureLayout::Band band = layout.bands.back();
    const double top = band.topLine.from.y;
    const double bottom = band.bottomLine.from.y;
    if (parts.forward)
        moveSide(layout, Strand::Forward,
                 top - kStrandBandGapMm - kTextDescent * sizes.strandMm -
                     pageOfUser(parts.forward->at).y);
    if (parts.reverse)
        moveSide(layout, Strand::Reverse,
                 bottom + kStrandBandGapMm + kCapitals * sizes.strandMm -
                     pageOfUser(parts.reverse->at).y);
    if (choices.tie == MarkTie::None || placing == Placing::Sketch)
        return;
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < layout.symbols.size(); ++index)
        if (inBand(layout.symbols[index].row))
            order.push_back(index);
    std::stable_sort(order.begin(), order.end(), [&layout](std::size_t a, std::size_t b) {
        return layout.symbols[a].column < layout.symbols[b].column;
    });
    std::vector<BandMark> marks;
    for (std::size_t index : order) {
        const FigureSymbol& symbol = layout.symbols[index];
        marks.push_back({spotOf(symbol.row), symbol.strand, columnX(symbol.column),
                         drawnReach(symbol, layout)});
    }
    const std::vector<PlacedBandMark> placed =
        placeBandMarks(markBandOf(parts, band, layout), marks);
    const InkColour light = mixed(layout.ink, layout.ground, kLeaderShare);
    for (std::size_t at = 0; at < order.size(); ++at) {
        FigureSymbol& symbol = layout.symbols[order[at]];
        symbol.at = placed[at].at;
        if (choices.tie == MarkTie::Leader && placed[at].leader)
            layout.ties.push_back({{placed[at].leader->from, placed[at].leader->to},
                                   light,
                                   static_cast<int>(order[at]),
                                   symbol.strand == Strand::Reverse});
    }
}

// Where the tie of a mark meets its base: its column at the band's top edge, nearest the
// strands.
PagePoint baseOfMark(const FigureSymbol& symbol, const FigureLayout& layout) {
    return {columnX(symbol.column), layout.bands.back().topLine.from.y};
}

// A light line from just outside a mark's outline to its base; none when the mark touches it.
std::optional<FigureLine> leaderOf(const FigureSymbol& symbol, PagePoint base, double penMm) {
    const double start = symbolReach(symbol.shape) + penMm + kLeaderGapMm;
    const double dx = base.x - symbol.at.x;
    const double dy = base.y - symbol.at.y;
    const double length = std::hypot(dx, dy);
    if (length <= start)
        return std::nullopt;
    const double share = start / length;
    return FigureLine{{symbol.at.x + dx * share, symbol.at.y + dy * share}, base};
}

// The base's number in small type just right of the mark, its capitals centred on it.
FigureText labelOf(const FigureSymbol& symbol, const TierSizes& sizes) {
    double right = 0.0;
    for (const PagePoint& point : symbolOutline(symbol.shape, {0.0, 0.0}))
        right = std::max(right, point.x);
    const double size = sizes.strandMm * kSmallScale;
    return textOf(FigureTextRole::MarkLabel, std::to_string(symbol.position),
                  {symbol.at.x + right + sizes.penMm / 2.0 + kLabelGapMm,
                   symbol.at.y + kCapitals * size / 2.0},
                  TextAnchor::Start, size);
}

// The leaders of the plot's arrangement and the underlines of either, as the choices ask; the
// labels come once everything else of the tier is laid out.
void layOutTies(const FigureChoices& choices, const TierSizes& sizes, FigureLayout& layout) {
    if (choices.tie == MarkTie::None || choices.tie == MarkTie::Label ||
        (choices.tie == MarkTie::Leader && choices.arrangement == FigureArrangement::Strands))
        return;
    // Under a letter, the marks of one base and strand stack in the order of their places.
    int underlines[2][kColumns + 1] = {};
    double baselines[2] = {0.0, 0.0};
    for (const FigureText& text : layout.texts) {
        if (text.role == FigureTextRole::ForwardStrand)
            baselines[0] = text.at.y;
        if (text.role == FigureTextRole::ReverseStrand)
            baselines[1] = text.at.y;
    }
    const InkColour light = mixed(layout.ink, layout.ground, kLeaderShare);
    for (std::size_t index = 0; index < layout.symbols.size(); ++index) {
        const FigureSymbol& symbol = layout.symbols[index];
        if (!inBand(symbol.row))
            continue;
        const int mark = static_cast<int>(index);
        const PagePoint base = baseOfMark(symbol, layout);
        if (choices.tie == MarkTie::Leader) {
            if (const std::optional<FigureLine> leader = leaderOf(symbol, base, sizes.penMm))
                layout.ties.push_back({*leader, light, mark});
        } else if (choices.tie == MarkTie::Underline) {
            const int strand = forwardRow(symbol.row) ? 0 : 1;
            const int stacked = underlines[strand][symbol.column]++;
            const double y = baselines[strand] + kUnderlineBelowMm + stacked * kUnderlinePitchMm;
            const double half = sizes.cellMm * kUnderlineShare / 2.0;
            layout.ties.push_back({{{base.x - half, y}, {base.x + half, y}}, symbol.colour, mark});
        }
    }
}

// The number of each mark of the band beside it, on the first side where it covers no text,
// no other mark and no other number: right, left, below, above, then further out; where every
// side is taken, the side that covers least.
void layOutMarkLabels(const TierSizes& sizes, FigureLayout& layout) {
    std::vector<PageBox> taken;
    for (const FigureText& text : layout.texts)
        taken.push_back(textBox(text));
    for (const FigureSymbol& symbol : layout.symbols) {
        const double reach = drawnReach(symbol, layout);
        taken.push_back({symbol.at.x - reach, symbol.at.y - reach, symbol.at.x + reach,
                         symbol.at.y + reach});
    }
    for (std::size_t index = 0; index < layout.symbols.size(); ++index) {
        const FigureSymbol& symbol = layout.symbols[index];
        if (!inBand(symbol.row))
            continue;
        FigureText label = labelOf(symbol, sizes);
        label.mark = static_cast<int>(index);
        const double reach = drawnReach(symbol, layout);
        const double capital = kCapitals * label.fontSizeMm;
        const PagePoint at = symbol.at;
        std::optional<FigureText> best;
        int fewest = std::numeric_limits<int>::max();
        for (double out : {kLabelGapMm, kLabelGapMm + capital, kLabelGapMm + 2.0 * capital,
                           kLabelGapMm + 3.5 * capital}) {
            const double away = reach + out;
            const double below = at.y + away + capital;
            const double above = at.y - away - kTextDescent * label.fontSizeMm;
            const struct {
                PagePoint at;
                TextAnchor anchor;
            } sides[] = {
                {{at.x + away, at.y + capital / 2.0}, TextAnchor::Start},
                {{at.x - away, at.y + capital / 2.0}, TextAnchor::End},
                {{at.x, below}, TextAnchor::Middle},
                {{at.x, above}, TextAnchor::Middle},
                {{at.x + reach, below}, TextAnchor::Start},
                {{at.x - reach, below}, TextAnchor::End},
                {{at.x + reach, above}, TextAnchor::Start},
                {{at.x - reach, above}, TextAnchor::End},
            };
            for (const auto& side : sides) {
                label.at = side.at;
                label.anchor = side.anchor;
                const PageBox box = textBox(label);
                int covered = 0;
                for (const PageBox& other : taken)
                    covered += boxesOverlap(box, other);
                if (covered < fewest) {
                    fewest = covered;
                    best = label;
                }
                if (covered == 0)
                    break;
            }
            if (fewest == 0)
                break;
        }
        taken.push_back(textBox(*best));
        layout.texts.push_back(std::move(*best));
    }
}

// A tick and a number just above every base of the forward strand whose number ends in 0; the
// marks beside the forward strand and the comment move up to make room.
void layOutNumbering(const PlotParts& parts, long long firstBase, const Tier& tier,
                     const TierSizes& sizes, FigureLayout& layout) {
    if (!parts.forward)
        return;
    const double strandTop = pageOfUser(parts.forward->at).y - kCapitals * sizes.strandMm;
    const double tickBottom = strandTop - kRulerGapMm;
    const double tickTop = tickBottom - kTickLengthMm;
    const double numberSize = sizes.strandMm * kNumberScale;
    const double numberBaseline = tickTop - kAboveTicksMm;
    const double numbersTop = numberBaseline - kCapitals * numberSize;
    // A loaded view's strand is padded to the window's width with spaces, which are no bases.
    const std::string& bases = parts.forward->text;
    for (int column = tier.firstColumn;
         column <= std::min(tier.lastColumn, static_cast<int>(bases.size())); ++column) {
        const long long number = firstBase + column - 1;
        if (number % 10 != 0 || bases[static_cast<std::size_t>(column) - 1] == ' ')
            continue;
        const double x = columnX(column);
        layout.ticks.push_back({{x, tickBottom}, {x, tickTop}});
        layout.texts.push_back(textOf(FigureTextRole::BaseNumber, std::to_string(number),
                                      {x, numberBaseline}, TextAnchor::Middle, numberSize));
    }
    const double rowOneBottom =
        pageOfUser({0.0f, kPlotterHelix.row1Y}).y + symbolReachAboveMm(sizes.penMm);
    const double rise = rowOneBottom - (numbersTop - kRulerGapMm);
    if (rise <= 0.0)
        return;
    for (FigureSymbol& symbol : layout.symbols)
        if (symbol.row == 1)
            symbol.at.y -= rise;
    for (FigureText& text : layout.texts)
        if (text.role == FigureTextRole::Comment)
            text.at.y -= rise;
}

// Beside the band's right end, level so that every reader of the page's text finds them: each
// backbone's name where its line leaves the band, in its colour, and each groove's name in two
// lines ("minor" over "groove") in the largest piece of its groove the band's end cuts, the
// names pushed apart where they would meet.
void layOutNamesBesideTheEnd(const PlotParts& parts, const TierSizes& sizes,
                             FigureLayout& layout) {
    const FigureLayout::Band& band = layout.bands.back();
    const double top = band.topLine.from.y;
    const double bottom = band.bottomLine.from.y;
    const double size = sizes.strandMm * kSmallScale;
    const double pitch = size * kNamePitch;
    const double middle = kCapitals * size / 2.0;
    const double x = band.rightMm + kNameGapMm;
    // Where each full line crosses the band's right end, from the top down.
    struct Crossing {
        double y;
        bool forward;
    };
    std::vector<Crossing> crossings;
    for (const auto& [lines, forward] :
         {std::pair{&parts.forwardLines, true}, std::pair{&parts.reverseLines, false}})
        for (const FigureLine& line : *lines) {
            if (std::abs(line.to.x - line.from.x) < 1e-9)
                continue;
            const double share = (band.rightMm - line.from.x) / (line.to.x - line.from.x);
            const double y = line.from.y + share * (line.to.y - line.from.y);
            if (share >= 0.0 && share <= 1.0 && y >= top && y <= bottom)
                crossings.push_back({y, forward});
        }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.y < b.y; });
    struct Name {
        FigureTextRole role;
        std::vector<const char*> lines;
        double centre;
        std::optional<InkColour> colour;
    };
    std::vector<Name> names;
    for (const Crossing& crossing : crossings) {
        const bool taken = std::any_of(names.begin(), names.end(), [&crossing](const Name& name) {
            return name.role == (crossing.forward ? FigureTextRole::ForwardBackboneName
                                                  : FigureTextRole::ReverseBackboneName);
        });
        if (taken)
            continue;
        if (crossing.forward)
            names.push_back({FigureTextRole::ForwardBackboneName, {"forward"}, crossing.y, {}});
        else
            names.push_back({FigureTextRole::ReverseBackboneName, {"reverse"}, crossing.y,
                             layout.reverseBackboneInk});
    }
    // Going down the end, a forward line then its reverse one bound the minor groove; a
    // reverse line then the next forward one, the major groove.
    double largest[2] = {0.0, 0.0};
    double centres[2] = {0.0, 0.0};
    for (std::size_t index = 0; index <= crossings.size() && !crossings.empty(); ++index) {
        const double from = index > 0 ? crossings[index - 1].y : top;
        const double to = index < crossings.size() ? crossings[index].y : bottom;
        const bool minor =
            index > 0 ? crossings[index - 1].forward : !crossings[index].forward;
        const int kind = minor ? 0 : 1;
        if (to - from > largest[kind]) {
            largest[kind] = to - from;
            centres[kind] = (from + to) / 2.0;
        }
    }
    if (largest[0] > 0.0)
        names.push_back({FigureTextRole::MinorGrooveName, {"minor", "groove"}, centres[0], {}});
    if (largest[1] > 0.0)
        names.push_back({FigureTextRole::MajorGrooveName, {"major", "groove"}, centres[1], {}});
    std::sort(names.begin(), names.end(),
              [](const Name& a, const Name& b) { return a.centre < b.centre; });
    // Each name's first baseline, pushed down past the one above it, then the whole column
    // lifted as far as the lowest name was pushed past its place, half each way.
    std::vector<double> firsts;
    double lowest = std::numeric_limits<double>::lowest();
    double push = 0.0;
    for (const Name& name : names) {
        const double height = pitch * static_cast<double>(name.lines.size() - 1);
        double first = name.centre - height / 2.0 + middle;
        first = std::max(first, lowest + pitch * kNameApart);
        push = first - (name.centre - height / 2.0 + middle);
        firsts.push_back(first);
        lowest = first + height;
    }
    for (std::size_t index = 0; index < names.size(); ++index)
        for (std::size_t line = 0; line < names[index].lines.size(); ++line) {
            FigureText text = textOf(names[index].role, names[index].lines[line],
                                     {x, firsts[index] - push / 2.0 + pitch * line},
                                     TextAnchor::Start, size);
            text.colour = names[index].colour;
            layout.texts.push_back(std::move(text));
        }
}

// The names of the two backbones beside the band's right end, each where its strand's lines
// leave the band and in their colour; the grooves' names under the band, each centred under
// one strip of its groove; beside the strands, all of them beside the band's end.
void layOutNames(const PlotParts& parts, const FigureChoices& choices, const TierSizes& sizes,
                 FigureLayout& layout) {
    if (choices.arrangement == FigureArrangement::Strands)
        return layOutNamesBesideTheEnd(parts, sizes, layout);
    const FigureLayout::Band& band = layout.bands.back();
    const double size = sizes.strandMm * kSmallScale;
    const double middle = kCapitals * size / 2.0;
    const auto rightEnd = [](const std::vector<FigureLine>& lines) {
        std::optional<PagePoint> end;
        for (const FigureLine& line : lines)
            for (const PagePoint& point : {line.from, line.to})
                if (!end || point.x > end->x + 1e-9 ||
                    (std::abs(point.x - end->x) <= 1e-9 && point.y < end->y))
                    end = point;
        return end;
    };
    const std::optional<PagePoint> forward = rightEnd(layout.forwardBackbones);
    const std::optional<PagePoint> reverse = rightEnd(layout.reverseBackbones);
    if (forward && reverse) {
        double forwardY = forward->y + middle;
        double reverseY = reverse->y + middle;
        const double apart = size * kLegendLinePitch;
        if (std::abs(forwardY - reverseY) < apart) {
            const double centre = (forwardY + reverseY) / 2.0;
            const double sign = forwardY <= reverseY ? -1.0 : 1.0;
            forwardY = centre + sign * apart / 2.0;
            reverseY = centre - sign * apart / 2.0;
        }
        const double x = band.rightMm + kNameGapMm;
        layout.texts.push_back(textOf(FigureTextRole::ForwardBackboneName, "forward", {x, forwardY},
                                      TextAnchor::Start, size));
        FigureText name = textOf(FigureTextRole::ReverseBackboneName, "reverse", {x, reverseY},
                                 TextAnchor::Start, size);
        name.colour = layout.reverseBackboneInk;
        layout.texts.push_back(std::move(name));
    }

    // Strips at the bottom line: the minor groove from a reverse line to its forward one, the
    // major groove from a forward line to the next pair's reverse one.
    std::vector<double> forwardEnds;
    std::vector<double> reverseEnds;
    for (const auto& [lines, ends] : {std::pair{&layout.forwardBackbones, &forwardEnds},
                                      std::pair{&layout.reverseBackbones, &reverseEnds}})
        for (const FigureLine& line : *lines)
            if (std::abs(line.to.y - band.bottomLine.from.y) < 1e-6)
                ends->push_back(line.to.x);
    std::sort(forwardEnds.begin(), forwardEnds.end());
    std::sort(reverseEnds.begin(), reverseEnds.end());
    const double advance = size * kMonospaceAdvance;
    const std::string minorName = "minor groove";
    const std::string majorName = "major groove";
    const double half[2] = {minorName.size() * advance / 2.0, majorName.size() * advance / 2.0};
    // The centre of the first strip from an end of `from` to the next end of `to` whose name
    // fits in the band, at or right of `least`.
    const auto strip = [&band](const std::vector<double>& from, const std::vector<double>& to,
                               double halfName, double least) -> std::optional<double> {
        for (double start : from) {
            const auto end = std::upper_bound(to.begin(), to.end(), start);
            if (end == to.end())
                continue;
            const double centre = (start + *end) / 2.0;
            if (centre >= least && centre - halfName >= band.leftMm &&
                centre + halfName <= band.rightMm)
                return centre;
        }
        return std::nullopt;
    };
    const std::optional<double> minor =
        strip(reverseEnds, forwardEnds, half[0], std::numeric_limits<double>::lowest());
    if (!minor)
        return;
    const std::optional<double> major =
        strip(forwardEnds, reverseEnds, half[1], *minor + half[0] + half[1] + kNameGapMm);
    const double baseline = band.bottomLine.from.y + kGrooveNameGapMm + kCapitals * size;
    layout.texts.push_back(textOf(FigureTextRole::MinorGrooveName, minorName, {*minor, baseline},
                                  TextAnchor::Middle, size));
    if (major)
        layout.texts.push_back(textOf(FigureTextRole::MajorGrooveName, majorName,
                                      {*major, baseline}, TextAnchor::Middle, size));
}

// The smallest box around what has been drawn.
Extent extentOf(const FigureLayout& layout) {
    Extent extent;
    const double pen = layout.penWidthMm / 2.0;
    for (const FigureLayout::Band& band : layout.bands)
        for (const FigureLine* line : {&band.topLine, &band.bottomLine}) {
            extent.add(line->from, pen);
            extent.add(line->to, pen);
        }
    for (const auto* lines :
         {&layout.forwardBackbones, &layout.reverseBackbones, &layout.ticks, &layout.siteRuns})
        for (const FigureLine& line : *lines) {
            extent.add(line.from, pen);
            extent.add(line.to, pen);
        }
    for (const auto* symbols : {&layout.symbols, &layout.legendSymbols})
        for (const FigureSymbol& symbol : *symbols)
            for (const PagePoint& point : symbolOutline(symbol.shape, symbol.at)) {
                extent.add(point, pen);
                if (symbol.haloRadiusMm > 0.0)
                    extent.add(symbol.at, drawnReach(symbol, layout));
            }
    for (const FigureText& text : layout.texts)
        extent.add(text);
    for (const auto* arrows : {&layout.arrows, &layout.legendArrows})
        for (const FigureArrow& arrow : *arrows)
            for (const PagePoint& point : arrow.outline)
                extent.add(point, pen);
    return extent;
}

// The sites of the tier, each as a line beside its bases' run on its strand's outer side, the
// forward strand's above everything else of the tier and the reverse one's below, the runs cut
// short at their ends so that sites side by side stay apart. Each site is named once, over or
// under its run in the tier where it starts, on the first of two lines where the name meets no
// other, the names that few of the tier's sites share first; a name that fits on neither is
// left out and counted after the name before it.
void layOutSites(const FigureChoices& choices, const Tier& tier, const TierSizes& sizes,
                 FigureLayout& layout) {
    if (choices.sites.empty())
        return;
    const Extent extent = extentOf(layout);
    const double size = sizes.strandMm * kSmallScale;
    const double pitch = size * kLegendLinePitch;
    const double advance = size * kMonospaceAdvance;
    for (Strand strand : {Strand::Forward, Strand::Reverse}) {
        std::vector<const FigureSite*> sites;
        for (const FigureSite& site : choices.sites)
            if (site.strand == strand && site.lastColumn >= tier.firstColumn &&
                site.firstColumn <= tier.lastColumn && site.firstColumn <= site.lastColumn)
                sites.push_back(&site);
        if (sites.empty())
            continue;
        std::stable_sort(sites.begin(), sites.end(), [](const FigureSite* a, const FigureSite* b) {
            return a->firstColumn < b->firstColumn;
        });
        const bool forward = strand == Strand::Forward;
        const double outward = forward ? -1.0 : 1.0;
        const double runY = forward ? extent.minY() - kSiteGapMm : extent.maxY() + kSiteGapMm;
        const double firstBaseline = forward ? runY - kSiteGapMm - kTextDescent * size
                                             : runY + kSiteGapMm + kCapitals * size;
        const double inset = sizes.cellMm * 0.2;
        struct Candidate {
            FigureText text;
            double left;
            double right;  // with room for a count of the names after it that find no room
            int uses;      // the sites of its name in the tier
        };
        std::vector<Candidate> candidates;
        for (const FigureSite* site : sites) {
            const int first = std::max(site->firstColumn, tier.firstColumn);
            const int last = std::min(site->lastColumn, tier.lastColumn);
            const double left = columnX(first) - sizes.cellMm / 2.0 + inset;
            const double right = columnX(last) + sizes.cellMm / 2.0 - inset;
            layout.siteRuns.push_back({{left, runY}, {right, runY}});
            if (site->firstColumn < tier.firstColumn || site->name.empty())
                continue;
            const double centre = (left + right) / 2.0;
            FigureText text = textOf(FigureTextRole::SiteName, site->name, {centre, 0.0},
                                     TextAnchor::Middle, size);
            const double half = text.length * text.advanceMm / 2.0;
            candidates.push_back(
                {std::move(text), centre - half, centre + half + kCountCells * advance, 0});
        }
        for (Candidate& candidate : candidates)
            for (const Candidate& other : candidates)
                candidate.uses += other.text.text == candidate.text.text;
        // A name that few sites share goes on first, so that a run of PAMs or of one motif
        // does not take the room of an enzyme's only site; then from left to right.
        std::vector<std::size_t> order(candidates.size());
        for (std::size_t index = 0; index < order.size(); ++index)
            order[index] = index;
        std::stable_sort(order.begin(), order.end(), [&candidates](std::size_t a, std::size_t b) {
            return candidates[a].uses < candidates[b].uses;
        });
        std::vector<int> lineOf(candidates.size(), -1);
        for (std::size_t index : order) {
            const Candidate& candidate = candidates[index];
            for (int line = 0; line < 2 && lineOf[index] < 0; ++line) {
                bool free = true;
                for (std::size_t other = 0; other < candidates.size() && free; ++other)
                    free = lineOf[other] != line ||
                           candidate.left >= candidates[other].right + advance ||
                           candidates[other].left >= candidate.right + advance;
                if (free)
                    lineOf[index] = line;
            }
        }
        // Each name left out is counted after the name before it (or the first one after it).
        std::vector<int> hidden(candidates.size(), 0);
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            if (lineOf[index] >= 0)
                continue;
            std::optional<std::size_t> counter;
            for (std::size_t other = 0; other < candidates.size(); ++other)
                if (lineOf[other] >= 0 && (other < index || !counter))
                    counter = other;
            if (counter)
                ++hidden[*counter];
        }
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            if (lineOf[index] < 0)
                continue;
            FigureText& text = candidates[index].text;
            text.at.y = firstBaseline + outward * lineOf[index] * pitch;
            if (hidden[index] > 0) {
                text.text += " +" + std::to_string(hidden[index]);
                text.length = textCells(text.text);
                text.anchor = TextAnchor::Start;
                text.at.x = candidates[index].left;
            }
            layout.texts.push_back(std::move(text));
        }
    }
}

void move(PagePoint& point, PagePoint by) {
    point.x += by.x;
    point.y += by.y;
}

void move(FigureLine& line, PagePoint by) {
    move(line.from, by);
    move(line.to, by);
}

// Moves a tier's piece by `by` into the figure.
void appendTier(FigureLayout& piece, PagePoint by, FigureLayout& layout) {
    const int marksBefore = static_cast<int>(layout.symbols.size());
    for (FigureLayout::Band& band : piece.bands) {
        band.leftMm += by.x;
        band.rightMm += by.x;
        move(band.topLine, by);
        move(band.bottomLine, by);
        layout.bands.push_back(band);
    }
    for (const auto& [from, to] : {std::pair{&piece.forwardBackbones, &layout.forwardBackbones},
                                   std::pair{&piece.reverseBackbones, &layout.reverseBackbones},
                                   std::pair{&piece.ticks, &layout.ticks},
                                   std::pair{&piece.siteRuns, &layout.siteRuns}})
        for (FigureLine& line : *from) {
            move(line, by);
            to->push_back(line);
        }
    for (FigureTie& tie : piece.ties) {
        move(tie.line, by);
        tie.mark += marksBefore;
        layout.ties.push_back(tie);
    }
    for (FigureSymbol& symbol : piece.symbols) {
        move(symbol.at, by);
        layout.symbols.push_back(symbol);
    }
    for (FigureText& text : piece.texts) {
        move(text.at, by);
        if (text.mark >= 0)
            text.mark += marksBefore;
        layout.texts.push_back(std::move(text));
    }
    for (const auto& [from, to] : {std::pair{&piece.arrows, &layout.arrows},
                                   std::pair{&piece.legendArrows, &layout.legendArrows}})
        for (FigureArrow& arrow : *from) {
            for (PagePoint& point : arrow.outline)
                move(point, by);
            to->push_back(std::move(arrow));
        }
    for (FigureSymbol& symbol : piece.legendSymbols) {
        move(symbol.at, by);
        layout.legendSymbols.push_back(symbol);
    }
}

// What a legend entry's place is called where two entries would otherwise look alike.
const char* placeTitle(RowPlace place) {
    switch (place) {
    case RowPlace::BesideSequence:
        return "beside the strand";
    case RowPlace::Backbone:
        return "backbone";
    case RowPlace::MajorGroove:
        return "major groove";
    case RowPlace::MinorGroove:
        return "minor groove";
    }
    return "";
}

// The colour of a legend entry's symbol: its place's when it has one.
InkColour legendColour(const FigureChoices& choices, const LegendEntry& entry) {
    return symbolColour(choices, entry.code, entry.place ? static_cast<int>(*entry.place) + 1 : 0);
}

// The legend's entries in a row below the figure, starting a new row where one would reach
// past the helix band. An entry by place whose symbol would look like another entry's says
// its place.
void layOutLegend(const FigureChoices& choices, double top, double strandSizeMm,
                  FigureLayout& layout) {
    const double size = strandSizeMm * kLegendScale;
    double symbolWidth = 0.0;
    for (const SymbolKind& kind : kSymbolKinds)
        for (const PagePoint& point :
             symbolOutline(*plotSymbolShape(static_cast<char>(kind.code)), {0.0, 0.0}))
            symbolWidth = std::max(symbolWidth, 2.0 * std::abs(point.x));
    symbolWidth += layout.penWidthMm;
    const double pitch = size * kLegendLinePitch;
    double x = layout.bandLeftMm;
    double centre = top + pitch / 2.0;
    for (const LegendEntry& entry : choices.legend) {
        const InkColour colour = legendColour(choices, entry);
        bool alike = false;
        for (const LegendEntry& other : choices.legend)
            alike = alike || (&other != &entry && other.code == entry.code &&
                              legendColour(choices, other) == colour);
        std::string words = entry.place && alike
                                ? std::string(placeTitle(*entry.place)) + ": " + entry.text
                                : entry.text;
        FigureText text = textOf(FigureTextRole::LegendText, std::move(words), {0.0, 0.0},
                                 TextAnchor::Start, size);
        const double width = symbolWidth + kLegendSymbolGapMm + text.length * text.advanceMm;
        if (x > layout.bandLeftMm && x + width > layout.bandRightMm) {
            x = layout.bandLeftMm;
            centre += pitch;
        }
        const std::optional<SymbolShape> shape = plotSymbolShape(entry.code);
        if (shape)
            layout.legendSymbols.push_back(
                {*shape, {x + symbolWidth / 2.0, centre}, colour, 0, 0, 0, entry.place});
        // Capitals centred on the symbol's middle.
        text.at = {x + symbolWidth + kLegendSymbolGapMm, centre + kCapitals * size / 2.0};
        layout.texts.push_back(std::move(text));
        x += width + kLegendEntryGapMm;
    }
}

// The comment over the whole figure, in the strands' font: in the columns of the bases over a
// figure of one tier, else set in lines of a tier's width, broken at spaces, so that the tiers
// never cut it. `cells` is that width; 0 for one tier. In the plot's layout the comment of one
// tier stands no lower than the plot has it.
void layOutComment(const PlotParts& parts, int cells, const TierSizes& sizes, bool plot,
                   FigureLayout& layout) {
    if (!parts.comment)
        return;
    int length = 0;
    const std::string text = utf8Of(parts.comment->text, length);
    if (length == 0)
        return;
    const std::vector<std::string> lines =
        cells == 0 ? std::vector<std::string>{text} : wrapWords(text, cells);
    const double pitch = sizes.strandMm * kLegendLinePitch;
    const double left = columnX(1) - sizes.cellMm / 2.0;
    double baseline = extentOf(layout).minY() - kCommentGapMm - kTextDescent * sizes.strandMm -
                      pitch * static_cast<double>(lines.size() - 1);
    if (cells == 0 && plot)
        baseline = std::min(baseline, pageOfUser(parts.comment->at).y);
    for (const std::string& line : lines) {
        layout.texts.push_back({FigureTextRole::Comment, line, {left, baseline}, TextAnchor::Start,
                                sizes.strandMm, sizes.cellMm, textCells(line), std::nullopt, -1});
        baseline += pitch;
    }
}

// The line that says how the two strands' marks differ, in the legend's type from `top`,
// broken at spaces to the band's width; the bottom of its last line.
double layOutStrandKey(const FigureChoices& choices, double top, double strandSizeMm,
                       FigureLayout& layout) {
    const double size = strandSizeMm * kLegendScale;
    const std::string key =
        choices.tie == MarkTie::Leader
            ? "plain mark, solid leader: forward strand \u00b7 ringed, dashed: reverse strand"
            : "plain mark: forward strand \u00b7 ringed mark: reverse strand";
    const int cells = std::max(
        1, static_cast<int>((layout.bandRightMm - layout.bandLeftMm) / (size * kMonospaceAdvance)));
    const double pitch = size * kLegendLinePitch;
    double baseline = top + kCapitals * size;
    for (const std::string& line : wrapWords(key, cells)) {
        layout.texts.push_back(textOf(FigureTextRole::StrandKey, line, {layout.bandLeftMm, baseline},
                                      TextAnchor::Start, size));
        baseline += pitch;
    }
    return baseline - pitch + kTextDescent * size;
}

// One tier laid out where the plot has its columns.
FigureLayout layOutTier(const PlotParts& parts, const FigureChoices& choices, const Tier& tier,
                        const TierSizes& sizes, Placing placing, const FigureLayout& look) {
    FigureLayout piece = look;
    const bool strands = choices.arrangement == FigureArrangement::Strands;
    layOutMarks(parts, choices, tier, sizes, piece);
    layOutBand(parts, tier, sizes, !strands || choices.tie == MarkTie::None, piece);
    layOutLabels(parts, tier, sizes, piece);
    if (choices.firstBase)
        layOutNumbering(parts, *choices.firstBase, tier, sizes, piece);
    if (strands)
        arrangeStrands(parts, choices, sizes, placing, piece);
    layOutTies(choices, sizes, piece);
    layOutNames(parts, choices, sizes, piece);
    layOutSites(choices, tier, sizes, piece);
    if (choices.tie == MarkTie::Label)
        layOutMarkLabels(sizes, piece);
    return piece;
}

// The figure in `tiers` tiers of as many columns each as may be, one under the other, all
// starting at the first's left end.
FigureLayout layOutTiers(const PlotParts& parts, const FigureChoices& choices, int tiers,
                         Placing placing) {
    FigureLayout layout{};
    layout.ground = choices.colours == FigureColours::Screen ? kBlackInk : kWhiteInk;
    layout.ink = inkOf(choices);
    layout.penWidthMm = kPenWidthMm;
    layout.reverseBackboneInk = mixed(layout.ink, layout.ground, kReverseBackboneShare);
    layout.reverseBackboneWidthMm = kPenWidthMm * kReverseBackboneWidth;
    layout.tieWidthMm = kTieWidthMm;
    layout.dashMm = kDashMm;
    layout.ringWidthMm = kRingWidthMm;
    const TierSizes sizes{cellWidthMm() / kMonospaceAdvance, cellWidthMm(), layout.penWidthMm};
    const bool strands = choices.arrangement == FigureArrangement::Strands;

    const FigureLayout look = layout;
    int perTier = (kColumns + tiers - 1) / tiers;
    int firstColumnDrawn = 1;
    int lastColumnDrawn = kColumns;
    int bases = kColumns;
    if (choices.columns) {
        if (parts.forward) {
            const std::size_t end = parts.forward->text.find_last_not_of(' ');
            bases = end == std::string::npos ? 1 : std::min(kColumns, static_cast<int>(end) + 1);
        }
        firstColumnDrawn = std::clamp(choices.columns->first, 1, bases);
        lastColumnDrawn = std::clamp(choices.columns->last, firstColumnDrawn, bases);
        perTier = choices.columns->last - choices.columns->first + 1;
    }
    // A narrow tier keeps the band no higher than kTierBandAspect of its width, so that a column
    // of tiers still fits a page: the band is squashed towards its top line, which keeps every
    // backbone line straight and every mark on its line or in its groove.
    const double bandHeight = parts.bottomLine.from.y - parts.topLine.from.y;
    const double aspect = strands ? kStrandsTierBandAspect : kTierBandAspect;
    const double squash =
        std::min({1.0, aspect * perTier * sizes.cellMm / bandHeight, choices.bandShare});
    PlotParts squashed = parts;
    const double top = parts.topLine.from.y;
    const auto squashY = [top, squash](PagePoint& point) {
        point.y = top + (point.y - top) * squash;
    };
    squashY(squashed.bottomLine.from);
    squashY(squashed.bottomLine.to);
    for (auto* lines : {&squashed.forwardLines, &squashed.reverseLines})
        for (FigureLine& line : *lines) {
            squashY(line.from);
            squashY(line.to);
        }
    TierSizes tierSizes = sizes;
    tierSizes.bandSquash = squash;
    std::optional<double> left;
    double bottom = 0.0;
    for (int firstColumn = firstColumnDrawn; firstColumn <= lastColumnDrawn;
         firstColumn += perTier) {
        const int lastColumn = std::min(lastColumnDrawn, firstColumn + perTier - 1);
        const Tier tier{firstColumn, lastColumn, firstColumn == 1,
                        lastColumn == (choices.columns ? bases : lastColumnDrawn)};
        FigureLayout piece = layOutTier(squashed, choices, tier, tierSizes, placing, look);
        const Extent extent = extentOf(piece);
        PagePoint by{0.0, 0.0};
        if (left) {
            by.x = *left - piece.bands.front().leftMm;
            by.y = bottom + kTierGapMm - extent.minY();
        } else {
            left = piece.bands.front().leftMm;
        }
        bottom = extent.maxY() + by.y;
        appendTier(piece, by, layout);
    }
    layout.bandLeftMm = layout.bands.front().leftMm;
    layout.bandRightMm = layout.bands.front().rightMm;

    const double strandSizeMm = sizes.strandMm;
    layOutComment(parts, tiers == 1 ? 0 : perTier, sizes, !strands, layout);
    Extent extent = extentOf(layout);
    layout.name = choices.name.value_or("");
    if (choices.title || choices.name) {
        const double size = strandSizeMm * kTitleScale;
        std::string words = choices.title && choices.name ? *choices.title + " \u2014 " + *choices.name
                            : choices.title            ? *choices.title
                                                       : *choices.name;
        FigureText title =
            textOf(FigureTextRole::Title, std::move(words),
                   {layout.bandLeftMm, extent.minY() - kTitleGapMm - kTextDescent * size},
                   TextAnchor::Start, size);
        layout.texts.push_back(std::move(title));
    }
    double below = extent.maxY() + kLegendGapMm;
    // A row of a longer stretch leaves the key to its page.
    if (strands && !layout.symbols.empty() && !choices.columns)
        below = layOutStrandKey(choices, below, strandSizeMm, layout) + kLegendGapMm / 2.0;
    if (!choices.legend.empty())
        layOutLegend(choices, below, strandSizeMm, layout);
    frameFigure(layout);
    return layout;
}

double smallestTextPoints(const FigureLayout& layout) {
    double smallest = std::numeric_limits<double>::max();
    for (const FigureText& text : layout.texts)
        smallest = std::min(smallest, textPoints(layout, text));
    return smallest;
}
}  // namespace

int textCells(std::string_view utf8) {
    int cells = 0;
    for (std::size_t index = 0; index < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[index]);
        const int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t character = following == 0 ? lead : lead & (0x3F >> following);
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
    const std::optional<std::size_t> index = symbolIndex(code);
    if (index && choices.codeColours[*index])
        return *choices.codeColours[*index];
    if (row >= 1 && row <= 8)
        if (const auto& colour = choices.placeColours[static_cast<std::size_t>(rowRole(row).place)])
            return *colour;
    if (index && choices.okabeIto)
        return kOkabeItoColours[*index];
    return inkOf(choices);
}

bool hasHalo(const FigureSymbol& symbol) {
    return symbol.haloRadiusMm > 0.0 && symbol.row >= 1 &&
           rowRole(symbol.row).place != RowPlace::BesideSequence;
}

FigureBox figureBox(const FigureLayout& layout) {
    const Extent extent = extentOf(layout);
    return {extent.minX(), extent.minY(), extent.maxX(), extent.maxY()};
}

void appendFigure(FigureLayout& piece, PagePoint by, FigureLayout& into) {
    appendTier(piece, by, into);
}

void frameFigure(FigureLayout& layout) {
    const Extent extent = extentOf(layout);
    layout.origin = {extent.minX() - kFigureMarginMm, extent.minY() - kFigureMarginMm};
    layout.widthMm = extent.maxX() - extent.minX() + 2.0 * kFigureMarginMm;
    layout.heightMm = extent.maxY() - extent.minY() + 2.0 * kFigureMarginMm;
}

FigureLayout layOutFigure(const std::vector<PlotStep>& steps, const FigureChoices& choices) {
    const PlotParts parts = collectParts(steps, choices);
    if (choices.columns)
        return layOutTiers(parts, choices, 1, Placing::Marks);
    if (!choices.widthMm)
        return layOutTiers(parts, choices, 1, Placing::Marks);
    // Beside the strands the tiers are counted on sketches, and the marks placed once.
    const bool sketch = choices.arrangement == FigureArrangement::Strands;
    const auto fits = [&choices](FigureLayout& layout, double& least) {
        const double natural = smallestTextPoints(layout);
        layout.scale = *choices.widthMm / layout.widthMm;
        least = std::min(least, layout.widthMm * kLeastTextPoints / natural);
        return natural * layout.scale >= kLeastTextPoints - 1e-9;
    };
    double least = std::numeric_limits<double>::max();
    for (int tiers = 1; tiers <= kMostTiers; ++tiers) {
        FigureLayout layout =
            layOutTiers(parts, choices, tiers, sketch ? Placing::Sketch : Placing::Marks);
        if (!fits(layout, least))
            continue;
        if (!sketch)
            return layout;
        FigureLayout placed = layOutTiers(parts, choices, tiers, Placing::Marks);
        if (fits(placed, least))
            return placed;
    }
    throw FigureTooNarrow{*choices.widthMm, std::ceil(least)};
}

double textPoints(const FigureLayout& layout, const FigureText& text) {
    return text.fontSizeMm * layout.scale * kPointsPerMm;
}

}  // namespace duplora
