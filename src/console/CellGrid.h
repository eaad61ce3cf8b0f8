#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/Sizes.h"

namespace duplora {

// Colours of a cell as on the PC: foreground in the low four bits, background in the high.
struct Colours {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    friend bool operator==(const Colours&, const Colours&) = default;
};

constexpr Colours kNormalColours{7, 0};
constexpr Colours kReverseColours{0, 7};

// One character cell: a byte of the PC character set and its colours.
struct Cell {
    std::uint8_t byte = ' ';
    Colours colours = kNormalColours;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A row and column on the text screen, both counted from 1.
struct CellPos {
    int row = 1;
    int column = 1;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

// The 80 by 25 text screen.
class CellGrid {
public:
    Cell& at(int row, int column);
    const Cell& at(int row, int column) const;
    // The bytes of one row, trailing spaces removed.
    std::string rowText(int row) const;
    // Blanks every cell in normal colours.
    void clear();
    // Moves rows 2 to 24 up by one and blanks row 24; row 25 stays.
    void scrollUp();

    friend bool operator==(const CellGrid&, const CellGrid&) = default;

private:
    std::array<Cell, kRows * kColumns> cells_{};
};

}  // namespace duplora
