#pragma once
#include <string>
#include <vector>

#include "console/PictureCells.h"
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

}  // namespace duplora
