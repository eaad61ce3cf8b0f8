#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "console/Terminal.h"

namespace duplora {

// An RGB colour of a PNG palette.
struct PngColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The colours of the 16 picture indices.
using PngPalette = std::array<PngColour, 16>;

// The PC's EGA colours, as the graphics screen shows them: white ink on black.
inline constexpr PngPalette kScreenPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The same colours for paper: black and white change places, so the white ink of the
// screen prints black on a white ground.
inline constexpr PngPalette kPaperPalette{{
    {0xFF, 0xFF, 0xFF},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0x00, 0x00, 0x00},
}};

// How picture pixels become PNG pixels: every pixel is repeated columnRepeat times along its
// row, and the PNG has `height` rows, of which row y shows picture row
// floor(y * picture height / height). With more rows than the picture, each picture row is
// thus repeated a whole number of times, some once more than others, and no pixel is ever
// blended with a neighbour. A height of 0 keeps the picture's.
struct PngLayout {
    int columnRepeat = 1;
    int height = 0;
};

// A whole PNG file in memory: the picture's 16-colour indices as a 4-bit palette image.
// Raises error 14 when libpng cannot get the memory it needs.
std::string encodePicturePng(const IndexedImage& picture, const PngPalette& palette,
                             PngLayout layout);

}  // namespace duplora
