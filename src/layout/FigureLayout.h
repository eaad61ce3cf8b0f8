#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Symbols.h"
#include "core/ViewInfo.h"
#include "drawing/PlotDrawing.h"
#include "plots/FigureColours.h"
#include "plots/PlotPage.h"

namespace duplora {

// The figure form of a view: the plot's own drawing steps, laid out for a paper. Every
// position is the plot's, in millimetres on the plot's A4 page (PlotPage.h), so that the
// figure's helix and symbols sit exactly where the plot has them; the figure's page is a
// window onto that page, the box of what is drawn plus a margin. Onto the plot the figure
// adds strand ends, numbering, a legend and colour; it drops the source label, takes a
// title only when asked for one, and trims the backbone lines to the helix band.

// An sRGB colour.
struct InkColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const InkColour&) const = default;
};

inline constexpr InkColour kBlackInk{0x00, 0x00, 0x00};
inline constexpr InkColour kWhiteInk{0xFF, 0xFF, 0xFF};

// The colours of Okabe and Ito, safe for colour-blind readers, by the names --colour takes.
struct NamedInk {
    std::string_view name;
    InkColour colour;
};
inline constexpr std::array<NamedInk, 8> kOkabeItoInks = {{
    {"black", {0x00, 0x00, 0x00}},
    {"orange", {0xE6, 0x9F, 0x00}},
    {"sky-blue", {0x56, 0xB4, 0xE9}},
    {"bluish-green", {0x00, 0x9E, 0x73}},
    {"yellow", {0xF0, 0xE4, 0x42}},
    {"blue", {0x00, 0x72, 0xB2}},
    {"vermillion", {0xD5, 0x5E, 0x00}},
    {"reddish-purple", {0xCC, 0x79, 0xA7}},
}};

// The Okabe-Ito colour of that name; black for a name that is none.
constexpr InkColour okabeItoInk(std::string_view name) {
    for (const NamedInk& ink : kOkabeItoInks)
        if (ink.name == name)
            return ink.colour;
    return kBlackInk;
}

// One line of the legend: a symbol code, the place it stands for when the code means one
// thing in one place and another elsewhere, and what it means (UTF-8).
struct LegendEntry {
    char code;
    std::string text;
    std::optional<RowPlace> place;
};

// What ties each mark in the helix band to its base, so that a reader can tell the base of a
// mark that the helix puts a column or two aside: a thin light line from the mark to its
// base's column at the band's top edge, a line under the base's letter in the mark's colour,
// a small position number beside the mark, or nothing (the plot's own look).
enum class MarkTie { Leader, Underline, Label, None };

// Where the two strands' texts stand. Strands: the forward strand's directly above the helix
// band and the reverse strand's directly below it, each mark of the band near its own strand's
// edge and tied to its base on that strand's row; the grooves are named along their slant
// inside the band. Plot: both above the band as the plot has them, every mark where the plot
// puts it and tied to the band's top edge.
enum class FigureArrangement { Strands, Plot };

// A site the marks of a view come from (an enzyme's, a motif's, a PAM, a reagent's target
// run): its name, the strand that reads it, and the columns it covers in the window.
struct FigureSite {
    std::string name;
    Strand strand = Strand::Forward;
    int firstColumn = 1;
    int lastColumn = 1;
};

// What put a mark in a cell of a modification row: a marks file, a site, the reads.
struct FigureMarkSource {
    int row;
    int column;
    std::string source;
};

// The smallest size a text of the figure may have on the page, in points: a journal's rule.
inline constexpr double kLeastTextPoints = 6.0;

// What the figure shows beyond the plot's drawing, as the command line gives it.
struct FigureChoices {
    // The number of the window's first base; ticks and numbers every ten bases when given.
    std::optional<long long> firstBase;
    std::vector<LegendEntry> legend;
    // Colours by symbol code and by place; a code's colour goes before its place's.
    std::array<std::optional<InkColour>, 6> codeColours;
    std::array<std::optional<InkColour>, kRowPlaceCount> placeColours;
    // The Okabe-Ito colours for the codes that have none of their own.
    bool okabeIto = false;
    // A title above the figure (UTF-8); none when not given.
    std::optional<std::string> title;
    // The name of what the figure shows, such as the gene of a BED line (UTF-8): it titles the
    // figure, after the title when both are given, and names its page in a book.
    std::optional<std::string> name;
    FigureColours colours = FigureColours::Paper;
    MarkTie tie = MarkTie::Leader;
    FigureArrangement arrangement = FigureArrangement::Strands;
    // The sites behind the marks, each named once beside its run; none when not known (a view
    // file keeps no sites).
    std::vector<FigureSite> sites;
    // What put each mark, where known.
    std::vector<FigureMarkSource> markSources;
    // The width of the page in millimetres: the figure is scaled to it, and set in tiers of
    // fewer bases each when one row of 80 would put a text below kLeastTextPoints. None: the
    // plot's own scale (80 bases span 250 mm).
    std::optional<double> widthMm;
    // For the rows of a long stretch, which share one look: only the columns first to last
    // (from 1), as one tier at the plot's scale, their strands' ends labelled where they are
    // the window's; and the helix band's height against the plot's (a compact band below 1).
    // The band goes no further than the bases do, so that a stretch's last window of fewer
    // than 80 bases makes a short row.
    struct Columns {
        int first;
        int last;
    };
    std::optional<Columns> columns;
    double bandShare = 1.0;
};

// The Okabe-Ito colours for the six codes in the order of kSymbolKinds, C c S s t ^: blue
// and sky blue for the circles, vermillion and orange for the squares, bluish green,
// reddish purple.
inline constexpr std::array<InkColour, kSymbolKinds.size()> kOkabeItoColours = {
    okabeItoInk("blue"),   okabeItoInk("sky-blue"),     okabeItoInk("vermillion"),
    okabeItoInk("orange"), okabeItoInk("bluish-green"), okabeItoInk("reddish-purple"),
};

// The ink of the figure: black on paper, white in the screen's colours.
InkColour inkOf(const FigureChoices& choices);
// The colour a symbol of row `row` with `code` is drawn in: the code's own, else its place's,
// else the palette's, else the ink. The legend (row 0) takes no place's colour.
InkColour symbolColour(const FigureChoices& choices, char code, int row);

// Texts are set in one monospace family: its characters advance kMonospaceAdvance of the font
// size, reach kTextAscent above the baseline and kTextDescent below (DejaVu Sans Mono; other
// monospace fonts come within a few per cent).
inline constexpr double kMonospaceAdvance = 1233.0 / 2048.0;
inline constexpr double kTextAscent = 0.76;
inline constexpr double kTextDescent = 0.24;
inline constexpr const char* kFigureFontFamily = "DejaVu Sans Mono";
inline constexpr const char* kFigureFontFallbacks =
    "'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, 'Courier New', monospace";

enum class TextAnchor { Start, Middle, End };

// What a text of the figure is; also its class in an SVG.
enum class FigureTextRole {
    Title,
    Comment,
    ForwardStrand,
    ReverseStrand,
    ForwardFivePrime,
    ForwardThreePrime,
    ReverseThreePrime,
    ReverseFivePrime,
    BaseNumber,
    LegendText,
    // The names of the two backbones beside the band, and of the grooves below it.
    ForwardBackboneName,
    ReverseBackboneName,
    MajorGrooveName,
    MinorGrooveName,
    // A mark's position beside it (MarkTie::Label).
    MarkLabel,
    // A site's name beside its run, and the line that says how the strands' marks differ.
    SiteName,
    StrandKey,
    // In a figure of rows: the reference numbers at a row's ends, a feature's name, and the
    // page's number ("1 of 5").
    RowNumber,
    FeatureName,
    PageNumber,
};

// The cells of a monospace line that UTF-8 text takes: two for each wide character of the
// East Asian scripts (and for emoji), none for a combining mark, one for any other.
int textCells(std::string_view utf8);

// One line of text: UTF-8, its baseline at `at`, each cell advancing `advanceMm` (the font
// size times kMonospaceAdvance) from the anchor.
struct FigureText {
    FigureTextRole role;
    std::string text;
    PagePoint at;
    TextAnchor anchor = TextAnchor::Start;
    double fontSizeMm;
    double advanceMm;
    // The cells the text takes (textCells).
    int length;
    // Drawn in the figure's ink when none.
    std::optional<InkColour> colour;
    // The mark a MarkLabel belongs to, as an index into FigureLayout::symbols.
    int mark = -1;
};

struct FigureLine {
    PagePoint from;
    PagePoint to;
};

// A symbol of a modification row, or of the legend (row 0), centred at `at`.
struct FigureSymbol {
    SymbolShape shape;
    PagePoint at;
    InkColour colour;
    int row;
    int column;
    // The number of the mark's base: the reference number when the first base's number is
    // given, else its column.
    long long position = 0;
    // The legend entry's own place, for an entry by place.
    std::optional<RowPlace> place;
    // The strand of a mark of the view (the legend's symbols: forward).
    Strand strand = Strand::Forward;
    // A disc of the ground of this radius under the symbol, so that it stands off the lines it
    // sits on; 0 for none.
    double haloRadiusMm = 0.0;
    // A ring of this colour at the halo's edge: a reverse strand's mark.
    std::optional<InkColour> ring = std::nullopt;
    // What put the mark (a marks file, a site, the reads); empty when not known.
    std::string source{};
};

// A line that ties mark `mark` (an index into FigureLayout::symbols) to its base: a leader
// from the mark to the base's column, or a line under the base's letter.
struct FigureTie {
    FigureLine line;
    InkColour colour;
    int mark;
    // A reverse strand's leader is dashed.
    bool dashed = false;
};

// An annotated interval drawn between rows as an arrow in its strand's direction (a bar for
// no strand): its outline, closed, and what a script reading the figure needs of it. Cut at a
// row's end, it goes on in the next row without a head at the cut.
struct FigureArrow {
    std::vector<PagePoint> outline;
    InkColour colour;
    long long first;
    long long last;
    char strand;
    std::string kind;
    std::string name;
    // Whether the feature goes on before this piece's left end or after its right end, on
    // the row before or after.
    bool continuedLeft = false;
    bool continuedRight = false;
};

struct FigureLayout {
    // What the figure shows by name (FigureChoices::name); empty when it has none.
    std::string name;
    // The figure's page on the plot's page: its top left corner and size. Everything is laid
    // out in the plot's millimetres; the page is that, times `scale`, on paper.
    PagePoint origin;
    double widthMm;
    double heightMm;
    double scale = 1.0;
    InkColour ground;
    InkColour ink;
    double penWidthMm;
    // The helix band of each tier: its x range (backbone lines are cut to it), and the lines
    // along its top and bottom. A figure has one tier unless a narrow width splits it.
    struct Band {
        double leftMm;
        double rightMm;
        FigureLine topLine;
        FigureLine bottomLine;
    };
    std::vector<Band> bands;
    // The first band's x range, where the title and the legend start and end.
    double bandLeftMm;
    double bandRightMm;
    std::vector<FigureLine> forwardBackbones;
    std::vector<FigureLine> reverseBackbones;
    // The backbones are told apart by their stroke: the forward one in the ink, the reverse
    // one lighter and wider, as the strand behind.
    InkColour reverseBackboneInk;
    double reverseBackboneWidthMm;
    // Leaders or underlines, thin and light, drawn under the helix.
    std::vector<FigureTie> ties;
    double tieWidthMm;
    // The dashes of a dashed tie: ink, then gap.
    double dashMm;
    // The width of a reverse strand's ring round its marks.
    double ringWidthMm;
    // The runs of the named sites, a line each beside its bases, in the ink.
    std::vector<FigureLine> siteRuns;
    // Ticks above the base of every tenth number.
    std::vector<FigureLine> ticks;
    std::vector<FigureText> texts;
    // The symbols in the rows' order, row by row.
    std::vector<FigureSymbol> symbols;
    // The legend's symbols; the texts are among `texts` as LegendText, in the same order.
    std::vector<FigureSymbol> legendSymbols;
    // Features of a figure of rows, and the kinds their colours mean, with their legend texts
    // among `texts` as LegendText after the symbols'.
    std::vector<FigureArrow> arrows;
    std::vector<FigureArrow> legendArrows;
};

// The margin around what is drawn.
inline constexpr double kFigureMarginMm = 3.0;

// Lays the figure out from the plot's steps of a view (describePlot). Raises FigureTooNarrow
// when choices.widthMm leaves a text below kLeastTextPoints in any number of tiers.
FigureLayout layOutFigure(const std::vector<PlotStep>& steps, const FigureChoices& choices);

// A width too narrow for the figure's texts, with the least width that holds them, in whole
// millimetres.
struct FigureTooNarrow {
    double askedMm;
    double leastMm;
};

// The smallest box around what a layout draws, in its millimetres.
struct FigureBox {
    double left;
    double top;
    double right;
    double bottom;
};
FigureBox figureBox(const FigureLayout& layout);

// Moves everything of `piece` by `by` and adds it to `into`, the marks its texts and ties
// name counted on from those `into` holds.
void appendFigure(FigureLayout& piece, PagePoint by, FigureLayout& into);

// Sets the figure's page to its box plus the margin.
void frameFigure(FigureLayout& layout);

// The size of a figure's text on paper, in points.
double textPoints(const FigureLayout& layout, const FigureText& text);

// Whether a symbol is drawn on a disc of the ground: a mark of the helix band that has a halo.
// Beside the strands no line runs under a mark, and a halo would cut into its neighbours.
bool hasHalo(const FigureSymbol& symbol);


}  // namespace duplora
