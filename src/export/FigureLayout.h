#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Symbols.h"
#include "drawing/PlotDrawing.h"
#include "export/FigureColours.h"
#include "export/PlotPage.h"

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

// One line of the legend: a symbol code and what it means (UTF-8).
struct LegendEntry {
    char code;
    std::string text;
};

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
    FigureColours colours = FigureColours::Paper;
};

// The Okabe-Ito colours for the six codes in the order of kSymbolKinds, C c S s t ^: blue
// and sky blue for the circles, vermillion and orange for the squares, bluish green,
// reddish purple.
inline constexpr std::array<InkColour, kSymbolKinds.size()> kOkabeItoColours = {
    okabeItoInk("blue"),         okabeItoInk("sky-blue"),
    okabeItoInk("vermillion"),   okabeItoInk("orange"),
    okabeItoInk("bluish-green"), okabeItoInk("reddish-purple"),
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
};

struct FigureLayout {
    // The figure's page on the plot's page: its top left corner and size.
    PagePoint origin;
    double widthMm;
    double heightMm;
    InkColour ground;
    InkColour ink;
    double penWidthMm;
    // The helix band's x range; backbone lines are cut to it.
    double bandLeftMm;
    double bandRightMm;
    FigureLine topLine;
    FigureLine bottomLine;
    std::vector<FigureLine> forwardBackbones;
    std::vector<FigureLine> reverseBackbones;
    // Ticks above the base of every tenth number.
    std::vector<FigureLine> ticks;
    std::vector<FigureText> texts;
    // The symbols in the rows' order, row by row.
    std::vector<FigureSymbol> symbols;
    // The legend's symbols; the texts are among `texts` as LegendText, in the same order.
    std::vector<FigureSymbol> legendSymbols;
};

// The margin around what is drawn.
inline constexpr double kFigureMarginMm = 3.0;

// Lays the figure out from the plot's steps of a view (describePlot).
FigureLayout layOutFigure(const std::vector<PlotStep>& steps, const FigureChoices& choices);

// The page points a symbol's outline passes through: for a circle its box, else the corners.
std::vector<PagePoint> symbolOutline(const SymbolShape& shape, PagePoint at);

}  // namespace duplora
