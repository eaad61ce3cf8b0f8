#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/CellContents.h"
#include "console/Terminal.h"

namespace duplora {

// The glyphs a terminal has beyond the PC character set of its texts: all of Unicode; only
// those of code page 437 (the Linux console, whose fonts hold 256 or 512 glyphs); or, in a
// terminal of an 8-bit character set such as Latin-1, only ASCII.
enum class CellGlyphs { Unicode, CodePage437, Ascii };

// The glyphs for the terminal of this environment ("NAME=value" entries), whose characters
// are UTF-8 or not.
CellGlyphs cellGlyphsFor(const std::vector<std::string>& environment, bool utf8);

// The family of libchafa symbols that draws the helix lines in cells.
enum class LineSymbols { Quadrants, Sextants, Braille, Diagonals, HalfBlocks, Ascii };

// The family the program draws lines with where the terminal has these glyphs.
LineSymbols lineSymbolsFor(CellGlyphs glyphs);

// The one glyph that stands for a symbol.
char32_t glyphOf(CellSymbol symbol, CellGlyphs glyphs);

// The picture in the 80 by 25 character cells, rows from the top: a text cell as its
// character of the PC set, a symbol cell as its glyph, any other cell as the symbol of the
// family that best matches the lines in it, a blank where none runs. A picture without
// cells is told as drawing throughout.
std::vector<char32_t> cellCharactersOf(const IndexedImage& picture, CellGlyphs glyphs,
                                       LineSymbols lines);

// What sets a cell of the picture apart beside its character: a symbol, or a backbone line of
// one strand alone (not where it meets a helix line); anything else is plain.
enum class CellLook : std::uint8_t { Plain, Symbol, ForwardBackbone, ReverseBackbone };

// The look of each of the 80 by 25 cells, rows from the top. A picture without cells is plain.
std::vector<CellLook> cellLooksOf(const IndexedImage& picture);

// What a terminal can show a cell with, as its description says, and whether the user wants
// it: NO_COLOR set to anything but the empty text asks for none of it.
struct TerminalLooks {
    bool colour = false;
    bool reverse = false;
    bool bold = false;
};

// The looks of the terminal of this environment ("NAME=value" entries), given what its
// description has.
TerminalLooks terminalLooksFor(const std::vector<std::string>& environment, bool hasColour,
                               bool hasReverse, bool hasBold);

// The colours a cell may take, beside the terminal's own.
enum class CellColour : std::uint8_t { Default, Yellow, Cyan, Magenta };

struct CellAttributes {
    bool bold = false;
    bool reverse = false;
    CellColour colour = CellColour::Default;
    bool operator==(const CellAttributes&) const = default;
};

// How a cell of a look is shown: a symbol in bold yellow where the terminal has colours, in
// reverse video where it has that, else in bold, so that it stands out from the lines; the
// forward strand's backbone in cyan and the reverse one's in magenta where there are colours.
CellAttributes cellAttributesOf(CellLook look, const TerminalLooks& terminal);

}  // namespace duplora
