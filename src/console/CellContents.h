#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/Sizes.h"

namespace duplora {

// The symbols of the screen view, as a terminal that draws the view in its character cells
// shows them: one glyph each.
enum class CellSymbol : std::uint8_t {
    ClosedCircle,
    OpenCircle,
    ClosedSquare,
    OpenSquare,
    Triangle,
    Caret,
};

// What one 8 by 14 pixel text cell of the graphics screen holds. Drawing is whatever lines
// cross it; a text cell holds a byte of the PC character set, a symbol cell the symbol whose
// centre lies in it.
struct CellContent {
    enum class Kind : std::uint8_t { Drawing, Text, Symbol };
    Kind kind = Kind::Drawing;
    // The code page 437 byte of a text cell, the CellSymbol of a symbol cell.
    std::uint8_t value = 0;
    // The lines of the helix that run through the cell: kForwardBackbone, kReverseBackbone,
    // kHelixLine (the top and bottom lines), or more than one of them.
    std::uint8_t backbones = 0;
};

inline constexpr std::uint8_t kForwardBackbone = 1;
inline constexpr std::uint8_t kReverseBackbone = 2;
inline constexpr std::uint8_t kHelixLine = 4;

// The graphics screen told cell by cell, for terminals without pixel graphics, which show
// it in their own 80 by 25 character cells. Cells of drawing show the pixels of
// drawingPixels: the lines alone, without the symbols drawn over them, whose glyphs stand
// in cells of their own.
struct CellContents {
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 14;
    static constexpr int kWidth = kColumns * kCellWidth;
    static constexpr int kHeight = kRows * kCellHeight;

    std::array<CellContent, kColumns * kRows> cells{};
    // kWidth by kHeight colours, rows from the top; empty: the picture's own pixels.
    std::vector<std::uint8_t> drawingPixels;

    // Row 1 to 25, column 1 to 80.
    CellContent& at(int row, int column) {
        return cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
    }
    const CellContent& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
    }
};

}  // namespace duplora
