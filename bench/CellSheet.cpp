// Prints the full view (a comment, both strands, every column of all eight rows holding a
// symbol) as the character cells of a terminal without pixel graphics, with the helix drawn
// in one family of line symbols, so that the families can be compared on a real terminal:
//   CellSheet quadrants|sextants|braille|diagonals|halves|ascii [bare]
// "bare" leaves out the symbols, to see the lines alone.
#include <cstdio>
#include <string>
#include <string_view>

#include "console/CellGlyphs.h"
#include "core/CodePage437.h"
#include "drawing/Picture.h"
#include "drawing/ScreenView.h"
#include "support/FullView.h"

namespace {

struct Family {
    std::string_view name;
    duplora::LineSymbols lines;
};
// clang-format off
constexpr Family kFamilies[] = {
    {"quadrants", duplora::LineSymbols::Quadrants}, {"sextants", duplora::LineSymbols::Sextants},
    {"braille", duplora::LineSymbols::Braille},     {"diagonals", duplora::LineSymbols::Diagonals},
    {"halves", duplora::LineSymbols::HalfBlocks},   {"ascii", duplora::LineSymbols::Ascii},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    for (const Family& family : kFamilies) {
        if (family.name != argv[1])
            continue;
        duplora::ViewInfo view = duplora::fullView();
        if (argc > 2 && std::string_view(argv[2]) == "bare")
            for (int row = 1; row <= duplora::kModificationRowCount; ++row)
                view.modificationRow(row).clear();
        duplora::Picture picture;
        duplora::drawScreenView(picture, view);
        auto characters =
            duplora::cellCharactersOf(picture.image(), duplora::CellGlyphs::Unicode, family.lines);
        std::string text = "\x1b[H\x1b[2J";
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column)
                duplora::appendUtf8(text, characters[static_cast<std::size_t>(row) * 80 + column]);
            if (row < 24)
                text += "\r\n";
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return 0;
    }
    return 2;
}
