#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace duplora {

// A PNG decoded to 8-bit RGB through libpng, whatever its own format.
struct RgbPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // The colour at (x, y) as 0xRRGGBB.
    std::uint32_t at(int x, int y) const {
        const std::size_t index = (static_cast<std::size_t>(y) * width + x) * 3;
        return (std::uint32_t{rgb[index]} << 16) | (std::uint32_t{rgb[index + 1]} << 8) |
               rgb[index + 2];
    }
};

// Decodes PNG bytes held in memory; throws when they are not a PNG.
RgbPixels decodePng(const std::string& bytes);

}  // namespace duplora
