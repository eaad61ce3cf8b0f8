#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/CellGlyphs.h"
#include "core/CodePage437.h"
#include "core/ViewInfo.h"
#include "drawing/Picture.h"
#include "drawing/ScreenView.h"

namespace duplora {
namespace {

// The row of the cell picture as UTF-8, trailing blanks trimmed.
std::string rowOf(const std::vector<char32_t>& characters, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
        appendUtf8(text, characters[static_cast<std::size_t>(row - 1) * 80 + (column - 1)]);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<char32_t> cellsOf(ViewInfo& view, CellGlyphs glyphs = CellGlyphs::Unicode) {
    Picture picture;
    drawScreenView(picture, view);
    return cellCharactersOf(picture.image(), glyphs, lineSymbolsFor(glyphs));
}

char32_t at(const std::vector<char32_t>& characters, int row, int column) {
    return characters[static_cast<std::size_t>(row - 1) * 80 + (column - 1)];
}

// A comment of 90 characters runs on into row 3, where row 1's symbols stand: a symbol takes
// its cell from the text, the text keeps the cells around it.
TEST(CellView, SymbolWinsTheCellOfTextItStandsOn) {
    ViewInfo view;
    view.commentLine = std::string(80, '-') + "0123456789";
    view.forwardStrand = "GATTACA";
    view.reverseStrand = "CTAATGT";
    view.modificationRow(1) = "   S";
    std::vector<char32_t> cells = cellsOf(view);
    EXPECT_EQ(std::string(80, '-'), rowOf(cells, 2));
    EXPECT_EQ("012\u25A0"
              "456789",
              rowOf(cells, 3));
    EXPECT_EQ("GATTACA", rowOf(cells, 4));
    EXPECT_EQ("CTAATGT", rowOf(cells, 5));
}

// Text scrolled up with the screen keeps its cells: the picture's pixels and its cells move
// together.
TEST(CellView, ScrolledTextMovesWithItsCells) {
    Picture picture;
    picture.drawText(3, 1, "Scrolled", Picture::kWhite);
    picture.drawText(25, 1, "Stays", Picture::kWhite);
    picture.scrollTextRows();
    std::vector<char32_t> cells =
        cellCharactersOf(picture.image(), CellGlyphs::Unicode, LineSymbols::Quadrants);
    EXPECT_EQ("Scrolled", rowOf(cells, 2));
    EXPECT_EQ("", rowOf(cells, 3));
    EXPECT_EQ("Stays", rowOf(cells, 25));
}

// The helix fills rows 8 to 20: the top and bottom lines ink every cell of rows 8 and 20,
// the backbone lines leave gaps between them, and nothing stands above or below.
TEST(CellView, HelixCellsAreInkedWhereTheLinesRun) {
    ViewInfo view;
    view.commentLine = " ";
    for (CellGlyphs glyphs : {CellGlyphs::Unicode, CellGlyphs::CodePage437, CellGlyphs::Ascii}) {
        std::vector<char32_t> cells = cellsOf(view, glyphs);
        for (int column = 1; column <= 80; ++column) {
            EXPECT_NE(U' ', at(cells, 8, column)) << "top line, column " << column;
            EXPECT_NE(U' ', at(cells, 20, column)) << "bottom line, column " << column;
        }
        for (int row : {1, 3, 6, 7, 21, 25})
            EXPECT_EQ("", rowOf(cells, row)) << "row " << row;
        // Row 14 (pixel rows 182 to 195): forward line 0 crosses x 43 to 50, reverse line 1
        // x 94 to 101; between them, columns 8 to 11 (x 56 to 87) stay blank.
        EXPECT_NE(U' ', at(cells, 14, 6));
        EXPECT_NE(U' ', at(cells, 14, 13));
        for (int column = 8; column <= 11; ++column)
            EXPECT_EQ(U' ', at(cells, 14, column)) << "column " << column;
    }
}

// Each glyph set gives six different glyphs; those for the Linux console are all in its
// code page 437 font.
TEST(CellView, EachSymbolHasAGlyphOfItsOwn) {
    const CellSymbol symbols[] = {CellSymbol::ClosedCircle, CellSymbol::OpenCircle,
                                  CellSymbol::ClosedSquare, CellSymbol::OpenSquare,
                                  CellSymbol::Triangle,     CellSymbol::Caret};
    for (CellGlyphs glyphs : {CellGlyphs::Unicode, CellGlyphs::CodePage437, CellGlyphs::Ascii}) {
        std::set<char32_t> seen;
        for (CellSymbol symbol : symbols) {
            char32_t glyph = glyphOf(symbol, glyphs);
            EXPECT_TRUE(seen.insert(glyph).second) << static_cast<int>(glyph);
            if (glyphs == CellGlyphs::Ascii) {
                EXPECT_LT(glyph, 0x80u);
            }
            if (glyphs != CellGlyphs::CodePage437)
                continue;
            bool inFont = false;
            for (int byte = 1; byte < 255; ++byte)
                inFont = inFont || displayCharacterOf(static_cast<std::uint8_t>(byte)) == glyph;
            EXPECT_TRUE(inFont) << static_cast<int>(glyph);
        }
    }
}

struct GlyphsCase {
    std::vector<std::string> environment;
    bool utf8;
    CellGlyphs glyphs;
};
const GlyphsCase kGlyphsCases[] = {
    {{"TERM=xterm-256color"}, true, CellGlyphs::Unicode},
    {{"TERM=tmux-256color"}, true, CellGlyphs::Unicode},
    {{"TERM=linux"}, true, CellGlyphs::CodePage437},
    {{"TERM=linux-16color"}, true, CellGlyphs::CodePage437},
    {{"TERM=xterm-256color"}, false, CellGlyphs::Ascii},
    {{"TERM=linux"}, false, CellGlyphs::Ascii},
};

TEST(CellGlyphsFor, FollowsTheConsoleAndTheCharacterSet) {
    for (const auto& c : kGlyphsCases)
        EXPECT_EQ(c.glyphs, cellGlyphsFor(c.environment, c.utf8))
            << c.environment[0] << (c.utf8 ? " UTF-8" : " 8-bit");
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

CellLook lookAt(const std::vector<CellLook>& looks, int row, int column) {
    return looks[static_cast<std::size_t>(row - 1) * 80 + (column - 1)];
}

// A symbol's cell stands out, and so does a cell that one strand's backbone alone runs
// through; the texts, the helix lines' own cells and the blanks do not.
TEST(CellLooks, SymbolsAndEachStrandsBackboneAreToldApart) {
    ViewInfo view;
    view.commentLine = "comment";
    view.forwardStrand = "GATTACA";
    view.reverseStrand = "CTAATGT";
    view.modificationRow(2) = " C";
    Picture picture;
    drawScreenView(picture, view);
    const std::vector<CellLook> looks = cellLooksOf(picture.image());
    // Row 2, column 2 draws its circle centred in cell (9, 2).
    EXPECT_EQ(CellLook::Symbol, lookAt(looks, 9, 2));
    // Row 16 of the cells crosses reverse backbone 0 in column 4, forward backbone 0 in 8.
    EXPECT_EQ(CellLook::ReverseBackbone, lookAt(looks, 16, 4));
    EXPECT_EQ(CellLook::ForwardBackbone, lookAt(looks, 16, 8));
    EXPECT_EQ(CellLook::Plain, lookAt(looks, 16, 6));
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(CellLook::Plain, lookAt(looks, 2, column)) << column;
        EXPECT_EQ(CellLook::Plain, lookAt(looks, 4, column)) << column;
    }
    int symbols = 0;
    for (CellLook look : looks)
        symbols += look == CellLook::Symbol;
    EXPECT_EQ(1, symbols);
    EXPECT_EQ(std::vector<CellLook>(80 * 25, CellLook::Plain), cellLooksOf(IndexedImage{}));
}

struct TerminalLooksCase {
    std::vector<std::string> environment;
    bool colour;
    bool reverse;
    bool bold;
    TerminalLooks looks;
};

const TerminalLooksCase kTerminalLooks[] = {
    {{"TERM=xterm-256color"}, true, true, true, {true, true, true}},
    {{"TERM=xterm-256color", "NO_COLOR=1"}, true, true, true, {false, false, false}},
    {{"NO_COLOR="}, true, false, true, {true, false, true}},
    {{"NO_COLORS=1"}, false, true, false, {false, true, false}},
};

TEST(TerminalLooksFor, FollowsTheTerminalUnlessNoColourIsSet) {
    for (const auto& c : kTerminalLooks) {
        const TerminalLooks looks = terminalLooksFor(c.environment, c.colour, c.reverse, c.bold);
        EXPECT_EQ(c.looks.colour, looks.colour) << c.environment.back();
        EXPECT_EQ(c.looks.reverse, looks.reverse) << c.environment.back();
        EXPECT_EQ(c.looks.bold, looks.bold) << c.environment.back();
    }
}

struct AttributesCase {
    CellLook look;
    TerminalLooks terminal;
    CellAttributes attributes;
};

const AttributesCase kAttributes[] = {
    {CellLook::Symbol, {true, true, true}, {true, false, CellColour::Yellow}},
    {CellLook::Symbol, {false, true, true}, {false, true, CellColour::Default}},
    {CellLook::Symbol, {false, false, true}, {true, false, CellColour::Default}},
    {CellLook::Symbol, {}, {}},
    {CellLook::ForwardBackbone, {true, true, true}, {false, false, CellColour::Cyan}},
    {CellLook::ReverseBackbone, {true, true, true}, {false, false, CellColour::Magenta}},
    {CellLook::ForwardBackbone, {false, true, true}, {}},
    {CellLook::ReverseBackbone, {false, true, true}, {}},
    {CellLook::Plain, {true, true, true}, {}},
};

TEST(CellAttributesOf, ColourElseReverseElseBold) {
    for (const auto& c : kAttributes)
        EXPECT_TRUE(c.attributes == cellAttributesOf(c.look, c.terminal))
            << static_cast<int>(c.look) << " " << c.terminal.colour << c.terminal.reverse
            << c.terminal.bold;
}

}  // namespace
}  // namespace duplora
