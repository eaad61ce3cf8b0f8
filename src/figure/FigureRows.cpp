#include "figure/FigureRows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "core/Sizes.h"
#include "figure/FigureCairo.h"
#include "figure/FigureHtml.h"
#include "figure/FigureSvg.h"
#include "plots/PlotPage.h"
#include "render/FigureRenderer.h"

namespace duplora {
namespace {

// Gaps in millimetres of the plot's page, as the figure's own are.
constexpr double kRowGapMm = 4.0;
constexpr double kNumberGapMm = 1.5;
constexpr double kStrandEndMm = 1.2;
constexpr double kLaneGapMm = 1.0;
constexpr double kBarHeightMm = 1.6;
constexpr double kHeadLengthMm = 1.8;
constexpr double kHeadHalfHeightMm = 1.4;
constexpr double kNameGapMm = 0.5;
constexpr double kNameAfterMm = 2.0;
constexpr double kLegendGapMm = 4.0;
constexpr double kLegendArrowMm = 6.0;
constexpr double kTitleGapMm = 2.5;
// Sizes against the strands' font.
constexpr double kNumberScale = 0.8;
constexpr double kNameScale = 0.75;
constexpr double kTitleScale = 1.15;
// The height of capitals against the font size.
constexpr double kCapitals = 0.729;
// The most rows a window is cut into for a narrow width: ten bases each.
constexpr int kMostRowsPerWindow = 8;

// The colours of feature kinds in the order the kinds first come: Okabe and Ito's, less black
// and the yellow that white paper hides.
constexpr std::string_view kKindInks[] = {"orange",     "sky-blue",       "bluish-green",
                                          "vermillion", "reddish-purple", "blue"};

// One row: its figure, where its strand starts and how wide a base is, and the reference
// numbers of its first and last base.
struct Row {
    FigureLayout layout;
    long long first = 0;
    long long last = 0;
    double strandLeftMm = 0.0;
    double cellMm = 0.0;
    double strandSizeMm = 0.0;
    double baselineMm = 0.0;
};

bool isRole(const FigureText& text, std::initializer_list<FigureTextRole> roles) {
    return std::find(roles.begin(), roles.end(), text.role) != roles.end();
}

FigureText plainText(FigureTextRole role, std::string text, PagePoint at, TextAnchor anchor,
                     double sizeMm) {
    const int length = textCells(text);
    return {role,   std::move(text), at, anchor, sizeMm, sizeMm * kMonospaceAdvance,
            length, std::nullopt,    -1};
}

double textLeftMm(const FigureText& text) {
    const double width = text.length * text.advanceMm;
    return text.anchor == TextAnchor::Start    ? text.at.x
           : text.anchor == TextAnchor::Middle ? text.at.x - width / 2.0
                                               : text.at.x - width;
}

// The figure of columns first to last of window `window`, with only the labels its place in
// the stretch calls for and its numbers at its ends.
Row layOutRow(const RowsStretch& stretch, const FigureOptions& options, std::size_t window,
              int first, int last, int rowColumns, bool firstRow, bool lastRow) {
    FigureOptions rowOptions = options;
    FigureChoices& choices = rowOptions.figure;
    choices.firstBase = stretch.firstBase + static_cast<long long>(window) * kColumns;
    choices.legend.clear();
    choices.title.reset();
    choices.widthMm.reset();
    choices.columns = FigureChoices::Columns{first, last};
    // A narrow row keeps its band lower still, down to half the share of a whole window's.
    choices.bandShare = kRowsBandShare * std::max(0.5, static_cast<double>(rowColumns) / kColumns);
    ViewInfo view = stretch.views[window];
    Row row;
    row.layout = viewFigureLayout(view, rowOptions);
    std::vector<FigureText>& texts = row.layout.texts;
    std::erase_if(texts, [firstRow, lastRow](const FigureText& text) {
        return text.role == FigureTextRole::Comment ||
               (!firstRow &&
                isRole(text,
                       {FigureTextRole::ForwardFivePrime, FigureTextRole::ReverseThreePrime,
                        FigureTextRole::ForwardBackboneName, FigureTextRole::ReverseBackboneName,
                        FigureTextRole::MajorGrooveName, FigureTextRole::MinorGrooveName})) ||
               (!lastRow && isRole(text, {FigureTextRole::ForwardThreePrime,
                                          FigureTextRole::ReverseFivePrime}));
    });
    int length = 0;
    for (const FigureText& text : texts)
        if (text.role == FigureTextRole::ForwardStrand) {
            row.strandLeftMm = text.at.x;
            row.cellMm = text.advanceMm;
            row.strandSizeMm = text.fontSizeMm;
            row.baselineMm = text.at.y;
            length = text.length;
        }
    row.first = *choices.firstBase + first - 1;
    row.last = row.first + std::max(length, 1) - 1;
    // The numbers stand clear of where the strands' ends are labelled, on every row alike.
    const double clear = kStrandEndMm + 2.0 * row.cellMm + kNumberGapMm;
    const double size = row.strandSizeMm * kNumberScale;
    texts.push_back(plainText(FigureTextRole::RowNumber, std::to_string(row.first),
                              {row.strandLeftMm - clear, row.baselineMm}, TextAnchor::End, size));
    // On the right, clear of any name the row sets beside its end on the number's line too.
    const double top = row.baselineMm - kTextAscent * size;
    const double bottom = row.baselineMm + kTextDescent * size;
    const double strandRight = row.strandLeftMm + length * row.cellMm;
    double right = strandRight + clear;
    for (const FigureText& text : texts) {
        const double left = textLeftMm(text);
        if (left >= strandRight && text.at.y - kTextAscent * text.fontSizeMm < bottom &&
            text.at.y + kTextDescent * text.fontSizeMm > top)
            right = std::max(right, left + text.length * text.advanceMm + kNumberGapMm);
    }
    texts.push_back(plainText(FigureTextRole::RowNumber, std::to_string(row.last),
                              {right, row.baselineMm}, TextAnchor::Start, size));
    return row;
}

// Every row of the stretch, each window cut into rowsPerWindow equal parts.
std::vector<Row> layOutAllRows(const RowsStretch& stretch, const FigureOptions& options,
                               int rowsPerWindow, std::size_t windows) {
    const int perRow = (kColumns + rowsPerWindow - 1) / rowsPerWindow;
    std::vector<Row> rows;
    for (std::size_t window = 0; window < windows; ++window) {
        const std::string& bases = stretch.views[window].forwardStrand;
        const std::size_t end = bases.find_last_not_of(' ');
        const int columns = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
        for (int first = 1; first <= columns; first += perRow) {
            const int last = std::min(columns, first + perRow - 1);
            rows.push_back(layOutRow(stretch, options, window, first, last, perRow, rows.empty(),
                                     window + 1 == stretch.views.size() && last == columns));
        }
    }
    return rows;
}

double leastTextMm(const std::vector<Row>& rows) {
    double least = std::numeric_limits<double>::max();
    for (const Row& row : rows)
        for (const FigureText& text : row.layout.texts)
            least = std::min(least, text.fontSizeMm);
    return least;
}

// The width the rows take one under the other with their strands' first bases lined up (a
// band grows past its bases where a mark would stand outside it).
double rowsWidthMm(const std::vector<Row>& rows) {
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    const double anchor = rows.front().strandLeftMm;
    for (const Row& row : rows) {
        const FigureBox box = figureBox(row.layout);
        const double shift = anchor - row.strandLeftMm;
        left = std::min(left, box.left + shift);
        right = std::max(right, box.right + shift);
    }
    return right - left + 2.0 * kFigureMarginMm;
}

// A piece of a feature on one row, in the row's millimetres.
struct FeaturePiece {
    const RowFeature* feature;
    double leftMm;
    double rightMm;
    bool continuedLeft;
    bool continuedRight;
    InkColour colour;
    // The lane under the row, from 0, and how far right the piece and its name reach.
    int lane = 0;
    double reachMm = 0.0;
};

std::vector<PagePoint> arrowOutline(double left, double right, double middle, char strand,
                                    bool headLeft, bool headRight) {
    const double half = kBarHeightMm / 2.0;
    const double head = std::min(kHeadLengthMm, (right - left) * 0.8);
    std::vector<PagePoint> outline;
    if (strand == '-' && headLeft) {
        outline = {{left, middle},
                   {left + head, middle - kHeadHalfHeightMm},
                   {left + head, middle - half}};
    } else {
        outline = {{left, middle - half}};
    }
    if (strand == '+' && headRight) {
        outline.insert(outline.end(), {{right - head, middle - half},
                                       {right - head, middle - kHeadHalfHeightMm},
                                       {right, middle},
                                       {right - head, middle + kHeadHalfHeightMm},
                                       {right - head, middle + half}});
    } else {
        outline.insert(outline.end(), {{right, middle - half}, {right, middle + half}});
    }
    if (strand == '-' && headLeft)
        outline.insert(outline.end(),
                       {{left + head, middle + half}, {left + head, middle + kHeadHalfHeightMm}});
    else
        outline.push_back({left, middle + half});
    return outline;
}

// What a feature's name says on each of its pieces: the way it runs too, for the pieces that
// show neither of its ends.
std::string pieceName(const RowFeature& feature) {
    if (feature.strand == '+')
        return feature.name.empty() ? "\u2192" : feature.name + " \u2192";
    if (feature.strand == '-')
        return feature.name.empty() ? "\u2190" : "\u2190 " + feature.name;
    return feature.name;
}

// The features' pieces under a row, in lanes so that neither bars nor names meet, drawn into
// the row's figure. Gives the height the lanes take.
double layOutFeatures(Row& row, const RowsStretch& stretch,
                      const std::map<std::string, InkColour>& kindColours) {
    std::vector<FeaturePiece> pieces;
    const double nameSize = row.strandSizeMm * kNameScale;
    for (const RowFeature& feature : stretch.features) {
        if (feature.last < row.first || feature.first > row.last)
            continue;
        const long long from = std::max(feature.first, row.first);
        const long long to = std::min(feature.last, row.last);
        FeaturePiece piece{
            &feature, row.strandLeftMm + static_cast<double>(from - row.first) * row.cellMm,
            row.strandLeftMm + static_cast<double>(to - row.first + 1) * row.cellMm,
            feature.first<row.first, feature.last> row.last, kindColours.at(feature.kind)};
        piece.reachMm = std::max(piece.rightMm, piece.leftMm + textCells(pieceName(feature)) *
                                                                   nameSize * kMonospaceAdvance) +
                        kNameAfterMm;
        pieces.push_back(piece);
    }
    if (pieces.empty())
        return 0.0;
    std::stable_sort(
        pieces.begin(), pieces.end(),
        [](const FeaturePiece& a, const FeaturePiece& b) { return a.leftMm < b.leftMm; });
    std::vector<double> laneEnds;
    for (FeaturePiece& piece : pieces) {
        std::size_t lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > piece.leftMm)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.push_back(0.0);
        laneEnds[lane] = piece.reachMm;
        piece.lane = static_cast<int>(lane);
    }
    const double top = figureBox(row.layout).bottom + kLaneGapMm;
    const double laneHeight =
        2.0 * kHeadHalfHeightMm + kNameGapMm + (kCapitals + kTextDescent) * nameSize + kLaneGapMm;
    for (const FeaturePiece& piece : pieces) {
        const RowFeature& feature = *piece.feature;
        const double middle = top + piece.lane * laneHeight + kHeadHalfHeightMm;
        row.layout.arrows.push_back(
            {arrowOutline(piece.leftMm, piece.rightMm, middle, feature.strand, !piece.continuedLeft,
                          !piece.continuedRight),
             piece.colour, feature.first, feature.last, feature.strand, feature.kind, feature.name,
             piece.continuedLeft, piece.continuedRight});
        FigureText name = plainText(
            FigureTextRole::FeatureName, pieceName(feature),
            {piece.leftMm, middle + kHeadHalfHeightMm + kNameGapMm + kCapitals * nameSize},
            TextAnchor::Start, nameSize);
        row.layout.texts.push_back(std::move(name));
    }
    return static_cast<double>(laneEnds.size()) * laneHeight + kLaneGapMm;
}

std::map<std::string, InkColour> kindColoursOf(const std::vector<RowFeature>& features,
                                               std::vector<std::string>& kinds) {
    std::map<std::string, InkColour> colours;
    for (const RowFeature& feature : features)
        if (!colours.contains(feature.kind)) {
            colours.emplace(feature.kind,
                            okabeItoInk(kKindInks[kinds.size() % std::size(kKindInks)]));
            kinds.push_back(feature.kind);
        }
    return colours;
}

// The legend below the rows from `top`: the symbols' entries as a window's figure lays them
// out, then a small arrow of each feature kind's colour with its name, in rows no wider than
// the band.
FigureLayout layOutRowsLegend(const RowsStretch& stretch, const FigureOptions& options,
                              const std::vector<std::string>& kinds,
                              const std::map<std::string, InkColour>& kindColours,
                              const Row& firstRow) {
    FigureLayout legend{};
    const FigureLayout::Band& band = firstRow.layout.bands.front();
    double top = 0.0;
    if (!options.figure.legend.empty()) {
        FigureOptions withLegend = options;
        withLegend.figure.title.reset();
        withLegend.figure.widthMm.reset();
        withLegend.figure.columns.reset();
        ViewInfo view = stretch.views.front();
        FigureLayout whole = viewFigureLayout(view, withLegend);
        double lowest = std::numeric_limits<double>::max();
        for (const FigureSymbol& symbol : whole.legendSymbols)
            lowest = std::min(lowest, symbol.at.y);
        for (FigureText& text : whole.texts)
            if (text.role == FigureTextRole::LegendText)
                legend.texts.push_back(std::move(text));
        legend.legendSymbols = std::move(whole.legendSymbols);
        const FigureBox box = figureBox(legend);
        for (FigureSymbol& symbol : legend.legendSymbols)
            symbol.at = {symbol.at.x - whole.bandLeftMm + band.leftMm, symbol.at.y - box.top};
        for (FigureText& text : legend.texts)
            text.at = {text.at.x - whole.bandLeftMm + band.leftMm, text.at.y - box.top};
        top = box.bottom - box.top + kLaneGapMm;
    }
    const double size = firstRow.strandSizeMm * kNumberScale;
    const double pitch = size * 1.5;
    double x = band.leftMm;
    double centre = top + pitch / 2.0;
    for (const std::string& kind : kinds) {
        FigureText text =
            plainText(FigureTextRole::LegendText, kind, {0.0, 0.0}, TextAnchor::Start, size);
        const double width = kLegendArrowMm + kNumberGapMm + text.length * text.advanceMm;
        if (x > band.leftMm && x + width > band.rightMm) {
            x = band.leftMm;
            centre += pitch;
        }
        legend.legendArrows.push_back({arrowOutline(x, x + kLegendArrowMm, centre, '+', true, true),
                                       kindColours.at(kind), 0, 0, '+', kind, kind, false, false});
        text.at = {x + kLegendArrowMm + kNumberGapMm, centre + kCapitals * size / 2.0};
        legend.texts.push_back(std::move(text));
        x += width + kLegendArrowMm;
    }
    return legend;
}

// The rows at the fewest to a window that keep every text at kLeastTextPoints or more at
// the width asked for, and the scale that gives that width; a window to a row at the plot's
// scale when no width is asked for.
std::vector<Row> chooseRows(const RowsStretch& stretch, const FigureOptions& options,
                            double& scale) {
    scale = 1.0;
    const std::optional<double> width = options.figure.widthMm;
    if (!width)
        return layOutAllRows(stretch, options, 1, stretch.views.size());
    double least = std::numeric_limits<double>::max();
    for (int rowsPerWindow = 1; rowsPerWindow <= kMostRowsPerWindow; ++rowsPerWindow) {
        // The first window tells soon whether the whole can do.
        for (std::size_t windows : {std::size_t{1}, stretch.views.size()}) {
            std::vector<Row> rows = layOutAllRows(stretch, options, rowsPerWindow, windows);
            scale = *width / rowsWidthMm(rows);
            const double points = leastTextMm(rows) * scale * kPointsPerMm;
            if (points < kLeastTextPoints - 1e-9) {
                least = std::min(least, *width * kLeastTextPoints / points);
                break;
            }
            if (windows == stretch.views.size())
                return rows;
        }
    }
    throw FigureTooNarrow{*width, std::ceil(least)};
}

}  // namespace

std::vector<FigureLayout> layOutRows(const RowsStretch& stretch, const FigureOptions& options,
                                     RowsPaging paging) {
    double scale = 1.0;
    std::vector<Row> rows = chooseRows(stretch, options, scale);
    std::vector<std::string> kinds;
    const std::map<std::string, InkColour> kindColours = kindColoursOf(stretch.features, kinds);
    std::vector<double> laneHeights;
    for (Row& row : rows)
        laneHeights.push_back(layOutFeatures(row, stretch, kindColours));
    const FigureLayout legend =
        layOutRowsLegend(stretch, options, kinds, kindColours, rows.front());
    const bool hasLegend = !legend.texts.empty();
    const double legendHeight = hasLegend ? figureBox(legend).bottom - figureBox(legend).top : 0.0;
    const double strandSize = rows.front().strandSizeMm;
    const double titleHeight =
        options.figure.title || paging == RowsPaging::Pages
            ? strandSize * kTitleScale * (kCapitals + kTextDescent) + kTitleGapMm
            : 0.0;

    // Rows to each page: as many as its height holds, at least one.
    std::vector<std::vector<std::size_t>> pages(1);
    const double room = kRowsPageHeightMm / scale - 2.0 * kFigureMarginMm - titleHeight -
                        (hasLegend ? legendHeight + kLegendGapMm : 0.0);
    double used = 0.0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const FigureBox box = figureBox(rows[index].layout);
        const double height = box.bottom - box.top + laneHeights[index] + kRowGapMm;
        if (paging == RowsPaging::Pages && !pages.back().empty() &&
            used + height > room + kRowGapMm) {
            pages.emplace_back();
            used = 0.0;
        }
        pages.back().push_back(index);
        used += height;
    }

    const double anchor = rows.front().strandLeftMm;
    const double widthMm = rowsWidthMm(rows);
    std::vector<FigureLayout> layouts;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        FigureLayout layout = rows.front().layout;
        layout.bands.clear();
        layout.forwardBackbones.clear();
        layout.reverseBackbones.clear();
        layout.ties.clear();
        layout.ticks.clear();
        layout.texts.clear();
        layout.symbols.clear();
        layout.legendSymbols.clear();
        layout.arrows.clear();
        layout.legendArrows.clear();
        double cursor = 0.0;
        double right = std::numeric_limits<double>::lowest();
        const double titleBaseline = strandSize * kTitleScale * kCapitals;
        if (titleHeight > 0.0)
            cursor = titleHeight;
        for (std::size_t index : pages[page]) {
            Row& row = rows[index];
            const FigureBox box = figureBox(row.layout);
            const PagePoint by{anchor - row.strandLeftMm, cursor - box.top};
            right = std::max(right, box.right + by.x);
            cursor += box.bottom - box.top + laneHeights[index] + kRowGapMm;
            appendFigure(row.layout, by, layout);
        }
        if (hasLegend) {
            FigureLayout pageLegend = legend;
            appendFigure(pageLegend, {0.0, cursor + kLegendGapMm - kRowGapMm}, layout);
        }
        if (options.figure.title)
            layout.texts.push_back(plainText(FigureTextRole::Title, *options.figure.title,
                                             {anchor, titleBaseline}, TextAnchor::Start,
                                             strandSize * kTitleScale));
        if (pages.size() > 1)
            layout.texts.push_back(
                plainText(FigureTextRole::PageNumber,
                          std::to_string(page + 1) + " of " + std::to_string(pages.size()),
                          {right, titleBaseline}, TextAnchor::End, strandSize * kNumberScale));
        frameFigure(layout);
        // Every page as wide as the widest row, so that the rows of all pages line up.
        layout.widthMm = std::max(layout.widthMm, widthMm);
        layout.scale = scale;
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

std::string rowsFigureBytes(const RowsStretch& stretch, FigureForm form,
                            const FigureOptions& options) {
    if (form == FigureForm::Pdf) {
        std::string bytes;
        const std::unique_ptr<BookRenderer> book = figureRenderer().book(
            [&bytes](std::string_view written) { bytes.append(written); });
        const std::vector<FigureLayout> pages = layOutRows(stretch, options, RowsPaging::Pages);
        for (std::size_t page = 0; page < pages.size(); ++page)
            book->addPage(pages[page],
                          std::to_string(page + 1) + " of " + std::to_string(pages.size()));
        book->finish();
        return bytes;
    }
    const FigureLayout layout = layOutRows(stretch, options, RowsPaging::OnePage).front();
    if (form == FigureForm::Html) {
        ReportWindow window;
        window.name = options.figure.title.value_or("");
        window.firstPosition = stretch.firstBase;
        long long bases = 0;
        for (const ViewInfo& view : stretch.views)
            bases += static_cast<long long>(view.forwardStrand.size());
        window.lastPosition = stretch.firstBase + std::max(bases, 1LL) - 1;
        window.layout = layout;
        return figureHtml(window);
    }
    if (form == FigureForm::Svg)
        return figureSvg(layout);
    return figureRenderer().figurePng(layout, options.dotsPerInch);
}

}  // namespace duplora
