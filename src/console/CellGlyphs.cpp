/*
 * Turns the pixel picture into one character and one look for each text cell, for terminals that
 * show no pixels. Text and symbol cells are looked up directly, while cells of drawing go through
 * a chafa canvas that picks the character whose shape comes nearest to the lines. The environment
 * decides the glyph set, which in turn decides the family of line symbols and the glyph of each
 * symbol. Looks are worked out apart from the characters, in the same row by row order, and become
 * attributes according to what the terminal can show.
 */
#include "console/CellGlyphs.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include <chafa.h>

#include "core/CodePage437.h"

namespace duplora {
namespace {

// chafa matches each cell against its symbols on 8 by 8 pixels.
constexpr int kMatchSize = 8;

// One symbol with its glyph for each value of CellGlyphs; glyphOf finds the row and picks the
// column.
struct GlyphChoice {
    CellSymbol symbol;
    char32_t unicode;
    char32_t codePage437;
    char32_t ascii;
};
// Code page 437 has no open square and no open triangle: the inverse bullet and the solid
// triangle are its nearest, and neither is taken by another symbol.
constexpr GlyphChoice kGlyphs[] = {
    {CellSymbol::ClosedCircle, U'\u25CF', U'\u2022', U'@'},
    {CellSymbol::OpenCircle, U'\u25CB', U'\u25CB', U'o'},
    {CellSymbol::ClosedSquare, U'\u25A0', U'\u25A0', U'#'},
    {CellSymbol::OpenSquare, U'\u25A1', U'\u25D8', U'='},
    {CellSymbol::Triangle, U'\u25B3', U'\u25B2', U'*'},
    {CellSymbol::Caret, U'^', U'^', U'^'},
};

// The blank is a candidate in each family. Ascii adds no tag here, because cellCharactersOf adds
// its strokes one by one. The flags are gathered in an int, since C++ does not assign the result
// of | back to a plain enum.
ChafaSymbolTags tagsOf(LineSymbols lines) {
    int tags = CHAFA_SYMBOL_TAG_SPACE;
    switch (lines) {
    case LineSymbols::Quadrants:
        tags |= CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID;
        break;
    case LineSymbols::Sextants:
        tags |= CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID;
        break;
    case LineSymbols::Braille:
        tags |= CHAFA_SYMBOL_TAG_BRAILLE;
        break;
    case LineSymbols::Diagonals:
        tags |= CHAFA_SYMBOL_TAG_DIAGONAL | CHAFA_SYMBOL_TAG_BORDER;
        break;
    case LineSymbols::HalfBlocks:
        tags |= CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID;
        break;
    case LineSymbols::Ascii:
        break;
    }
    return static_cast<ChafaSymbolTags>(tags);
}

struct CanvasReleaser {
    void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};

// Each cell's 8 by 14 pixels as the 8 by 8 that chafa matches, white where any of the
// pixels a row stands for is lit, so that a line one pixel thin stays whole.
std::vector<std::uint8_t> matchPixelsOf(std::span<const std::uint8_t> drawing, int width) {
    constexpr int kCellHeight = CellContents::kCellHeight;
    const int height = kRows * kMatchSize;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        int cellTop = y / kMatchSize * kCellHeight;
        // Eight match rows share the 14 pixel rows of a cell by integer division, with neither gap
        // nor overlap: they start at 0, 1, 3, 5, 7, 8, 10 and 12. For y = 9 the cell starts at 14
        // and the match row covers pixel rows 15 and 16.
        int first = cellTop + y % kMatchSize * kCellHeight / kMatchSize;
        int last = cellTop + (y % kMatchSize + 1) * kCellHeight / kMatchSize;
        for (int x = 0; x < width; ++x) {
            bool lit = false;
            for (int sourceY = first; sourceY < last && !lit; ++sourceY)
                lit = drawing[static_cast<std::size_t>(sourceY) * width + x] != 0;
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            std::uint8_t level = lit ? 0xFF : 0x00;
            out[0] = out[1] = out[2] = level;
            out[3] = 0xFF;
        }
    }
    return rgba;
}

// The symbols whose ink is the blank of another: chafa may swap the colours of a cell, and
// the cells have no colours, so such a cell takes the other symbol. Quadrants and sextants
// are masks of their parts, braille of its eight dots.
constexpr char32_t kQuadrants[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};
// Bits run left to right, then downwards, so the left column is 1 + 4 + 16 = 21 and the right one
// 2 + 8 + 32 = 42.
constexpr int kSextantLeftHalf = 21;
constexpr int kSextantRightHalf = 42;
constexpr int kSextantFull = 63;

// The blank, the two vertical halves and the full block have characters elsewhere in Unicode, so
// the sextant block leaves them out and the offset closes up over 21 and 42. Mask 20 gives offset
// 19, mask 22 gives 20 and mask 43 gives 40.
char32_t sextantOf(int mask) {
    if (mask == 0)
        return U' ';
    if (mask == kSextantLeftHalf)
        return U'\u258C';
    if (mask == kSextantRightHalf)
        return U'\u2590';
    if (mask == kSextantFull)
        return U'\u2588';
    return U'\U0001FB00' +
           static_cast<char32_t>(mask - 1 - (mask > kSextantLeftHalf) - (mask > kSextantRightHalf));
}

// The complement is found by flipping all the bits of a mask: braille U+2801 becomes U+28FE, and
// quadrant mask 6 becomes 9. The upper and lower halves are no sextants, so in that family they
// fall through to the quadrant table. A character found in none of these sets comes back as it is.
char32_t inverseOf(char32_t symbol, LineSymbols lines) {
    if (symbol >= U'\u2800' && symbol <= U'\u28FF')
        return U'\u2800' + (0xFF ^ (symbol - U'\u2800'));
    if (lines == LineSymbols::Sextants) {
        for (int mask = 0; mask <= kSextantFull; ++mask)
            if (sextantOf(mask) == symbol)
                return sextantOf(kSextantFull ^ mask);
    }
    for (int mask = 0; mask < 16; ++mask)
        if (kQuadrants[mask] == symbol)
            return kQuadrants[15 ^ mask];
    return symbol;
}

// Row and column count from 1, as in CellContents::at. Cell (2, 3) starts at pixel row 14, pixel
// column 16.
bool cellHasInk(std::span<const std::uint8_t> drawing, int row, int column) {
    for (int y = 0; y < CellContents::kCellHeight; ++y) {
        const std::uint8_t* line =
            &drawing[static_cast<std::size_t>((row - 1) * CellContents::kCellHeight + y) *
                         CellContents::kWidth +
                     (column - 1) * CellContents::kCellWidth];
        if (std::any_of(line, line + CellContents::kCellWidth,
                        [](std::uint8_t colour) { return colour != 0; }))
            return true;
    }
    return false;
}

}  // namespace

CellGlyphs cellGlyphsFor(const std::vector<std::string>& environment, bool utf8) {
    // Tested before TERM, so a Linux console whose characters are not UTF-8 gets ASCII too.
    if (!utf8)
        return CellGlyphs::Ascii;
    for (const std::string& entry : environment)
        if (entry == "TERM=linux" || entry.starts_with("TERM=linux-"))
            return CellGlyphs::CodePage437;
    return CellGlyphs::Unicode;
}

// The PC character set has the half blocks but not the quadrants, hence the coarser family for it.
LineSymbols lineSymbolsFor(CellGlyphs glyphs) {
    switch (glyphs) {
    case CellGlyphs::Unicode:
        return LineSymbols::Quadrants;
    case CellGlyphs::CodePage437:
        return LineSymbols::HalfBlocks;
    case CellGlyphs::Ascii:
        break;
    }
    return LineSymbols::Ascii;
}

char32_t glyphOf(CellSymbol symbol, CellGlyphs glyphs) {
    for (const GlyphChoice& choice : kGlyphs) {
        if (choice.symbol != symbol)
            continue;
        switch (glyphs) {
        case CellGlyphs::Unicode:
            return choice.unicode;
        case CellGlyphs::CodePage437:
            return choice.codePage437;
        case CellGlyphs::Ascii:
            return choice.ascii;
        }
    }
    // Reached when the symbol has no row in the table, as a cell's value is a plain byte cast to
    // CellSymbol.
    return U'?';
}

std::vector<char32_t> cellCharactersOf(const IndexedImage& picture, CellGlyphs glyphs,
                                       LineSymbols lines) {

    // Starts as blanks, so a cell that nothing below fills stays a space and the result has its
    // full size even on the early return.
    std::vector<char32_t> characters(static_cast<std::size_t>(kColumns) * kRows, U' ');
    std::span<const std::uint8_t> drawing = picture.pixels;
    if (picture.cells != nullptr && !picture.cells->drawingPixels.empty())
        drawing = picture.cells->drawingPixels;
    // The loops below index the pixels with fixed sizes, so a picture of other dimensions, or with
    // too few pixels, is told as blank throughout, its text included.
    if (picture.width != CellContents::kWidth || picture.height != CellContents::kHeight ||
        drawing.size() < static_cast<std::size_t>(CellContents::kWidth) * CellContents::kHeight)
        return characters;

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, kColumns, kRows);
    chafa_canvas_config_set_cell_geometry(config, kMatchSize, kMatchSize);
    // Colours play no part in the cells, yet chafa matches shapes only where it may colour them.
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    // Preprocessing and dithering would alter the pixels before they are matched, and the shape of
    // the lines is all that counts here.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_work_factor(config, 1.0f);
    chafa_canvas_config_set_fg_color(config, 0xFFFFFF);
    chafa_canvas_config_set_bg_color(config, 0x000000);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, tagsOf(lines));
    if (lines == LineSymbols::Ascii) {
        // Letters and digits would be read as text; these read as strokes.
        for (char stroke : std::string_view("-_/\\|.,'`"))
            chafa_symbol_map_add_by_range(symbols, static_cast<gunichar>(stroke),
                                          static_cast<gunichar>(stroke));
    }
    // Each character has to fill exactly one column, or the rest of its row would shift.
    chafa_symbol_map_remove_by_tags(symbols, CHAFA_SYMBOL_TAG_WIDE);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    std::unique_ptr<ChafaCanvas, CanvasReleaser> canvas{chafa_canvas_new(config)};
    chafa_canvas_config_unref(config);

    const int width = CellContents::kWidth;
    if (canvas) {
        std::vector<std::uint8_t> rgba = matchPixelsOf(drawing, width);
        // The pixels are exactly eight per cell each way, the size the canvas was configured for,
        // so chafa has nothing to scale.
        chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                                     width, kRows * kMatchSize, width * 4);
    }
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            char32_t& character =
                characters[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
            // Without cells the default content is Drawing, which sends the whole picture through
            // chafa.
            CellContent cell =
                picture.cells != nullptr ? picture.cells->at(row, column) : CellContent{};
            switch (cell.kind) {
            case CellContent::Kind::Text:
                character = displayCharacterOf(cell.value);
                break;
            case CellContent::Kind::Symbol:
                character = glyphOf(static_cast<CellSymbol>(cell.value), glyphs);
                break;
            case CellContent::Kind::Drawing:
                // A cell without ink keeps its space. If no canvas could be made, drawing cells
                // stay blank while text and symbols are still placed.
                if (canvas && cellHasInk(drawing, row, column)) {
                    character = chafa_canvas_get_char_at(canvas.get(), column - 1, row - 1);
                    gint foreground = 0;
                    gint background = 0;
                    chafa_canvas_get_raw_colors_at(canvas.get(), column - 1, row - 1, &foreground,
                                                   &background);
                    // A background brighter than the foreground means that the lit part is the
                    // blank of the character. A lit lower half may come back as the upper half
                    // block in black on white, and is turned into the lower half block. The mask
                    // keeps the 24 colour bits alone.
                    if ((background & 0xFFFFFF) > (foreground & 0xFFFFFF))
                        character = inverseOf(character, lines);
                }
                break;
            }
        }
    }
    return characters;
}

std::vector<CellLook> cellLooksOf(const IndexedImage& picture) {
    std::vector<CellLook> looks(static_cast<std::size_t>(kColumns) * kRows, CellLook::Plain);
    if (picture.cells == nullptr)
        return looks;
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            const CellContent& cell = picture.cells->at(row, column);
            CellLook& look = looks[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
            // Backbones are compared for equality, not tested as bits: a cell with the forward
            // backbone and a helix line holds 1 + 4 = 5 and stays plain, as does one where both
            // backbones run.
            if (cell.kind == CellContent::Kind::Symbol)
                look = CellLook::Symbol;
            else if (cell.kind == CellContent::Kind::Drawing && cell.backbones == kForwardBackbone)
                look = CellLook::ForwardBackbone;
            else if (cell.kind == CellContent::Kind::Drawing && cell.backbones == kReverseBackbone)
                look = CellLook::ReverseBackbone;
        }
    return looks;
}

TerminalLooks terminalLooksFor(const std::vector<std::string>& environment, bool hasColour,
                               bool hasReverse, bool hasBold) {
    // "NO_COLOR=" alone is passed over, while any value counts, even "NO_COLOR=0". Reverse and
    // bold are dropped along with colour, so cellAttributesOf then gives each look the defaults.
    for (const std::string& entry : environment)
        if (entry.starts_with("NO_COLOR=") && entry.size() > std::string_view("NO_COLOR=").size())
            return {};
    return {hasColour, hasReverse, hasBold};
}

// Only symbols have a fallback without colour: reverse video, then bold. Backbones then look the
// same as plain cells, since their characters already show the line.
CellAttributes cellAttributesOf(CellLook look, const TerminalLooks& terminal) {
    switch (look) {
    case CellLook::Plain:
        return {};
    case CellLook::Symbol:
        if (terminal.colour)
            return {true, false, CellColour::Yellow};
        if (terminal.reverse)
            return {false, true, CellColour::Default};
        return {terminal.bold, false, CellColour::Default};
    case CellLook::ForwardBackbone:
        return {false, false, terminal.colour ? CellColour::Cyan : CellColour::Default};
    case CellLook::ReverseBackbone:
        return {false, false, terminal.colour ? CellColour::Magenta : CellColour::Default};
    }
    return {};
}

}  // namespace duplora
