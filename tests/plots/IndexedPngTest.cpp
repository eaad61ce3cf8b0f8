/*
 * Encodes a tiny picture of palette indices as PNG, then decodes it and compares each pixel with a
 * table of expected colours. The cases vary the palette and the layout, which repeats columns and
 * spreads rows. A last test reads the header bytes directly, because decoded colours do not tell
 * how the pixels were stored.
 */
#include "plots/IndexedPng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "figure/PngPixels.h"

namespace duplora {
namespace {

// Colours are written as 0xRRGGBB, the form in which the decoded pixels are compared.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kYellow = 0xFFFF55;

// Three pixels on each of two rows: black, white, blue over yellow, black, white.
const std::vector<std::uint8_t> kSmall{0, 15, 1, 14, 0, 15};
// Defined after kSmall, which has to be initialised first; within a file that follows the order of
// definition.
const IndexedImage kSmallImage{3, 2, kSmall};

struct LayoutCase {
    const char* name;
    // Holds the repeats of each column, then the rows of the output, where 0 keeps the rows of the
    // picture.
    PngLayout layout;
    const PngPalette* palette;
    int width;
    int height;
    std::vector<std::vector<std::uint32_t>> rows;
};

// The paper palette swaps black and white and leaves blue and yellow alone. At four bits a pixel,
// the width of 9 takes five bytes a row with half of the last one spare.
const LayoutCase kLayoutCases[] = {
    {"as it is",
     {1, 0},
     &kScreenPalette,
     3,
     2,
     {{kBlack, kWhite, kBlue}, {kYellow, kBlack, kWhite}}},
    {"paper colours",
     {1, 0},
     &kPaperPalette,
     3,
     2,
     {{kWhite, kBlack, kBlue}, {kYellow, kWhite, kBlack}}},
    // Row y of five shows picture row floor(y * 2 / 5): 0, 0, 0, 1, 1.
    {"columns twice, rows spread over five",
     {2, 5},
     &kScreenPalette,
     6,
     5,
     {{kBlack, kBlack, kWhite, kWhite, kBlue, kBlue},
      {kBlack, kBlack, kWhite, kWhite, kBlue, kBlue},
      {kBlack, kBlack, kWhite, kWhite, kBlue, kBlue},
      {kYellow, kYellow, kBlack, kBlack, kWhite, kWhite},
      {kYellow, kYellow, kBlack, kBlack, kWhite, kWhite}}},
    // An odd width leaves the last byte of each row half used.
    {"columns three times",
     {3, 2},
     &kScreenPalette,
     9,
     2,
     {{kBlack, kBlack, kBlack, kWhite, kWhite, kWhite, kBlue, kBlue, kBlue},
      {kYellow, kYellow, kYellow, kBlack, kBlack, kBlack, kWhite, kWhite, kWhite}}},
};

TEST(EncodePicturePng, RepeatsWholePixelsAndMapsThePalette) {
    for (const auto& c : kLayoutCases) {
        const RgbPixels png = decodePng(encodePicturePng(kSmallImage, *c.palette, c.layout));
        // The sizes are asserted first because the loops index both the table and the image by
        // them.
        ASSERT_EQ(c.width, png.width) << c.name;
        ASSERT_EQ(c.height, png.height) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(c.rows[y][x], png.at(x, y)) << c.name << " at " << x << "," << y;
    }
}

TEST(EncodePicturePng, IsAFourBitPaletteImage) {
    const std::string png = encodePicturePng(kSmallImage, kScreenPalette, {1, 0});
    // The signature takes 8 bytes and the IHDR chunk 25, so the bytes read below exist. Depth sits
    // at 24, after 8 of signature, 4 of length, 4 of type and 8 of width and height.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string("\x89PNG\r\n\x1A\n", 8), png.substr(0, 8));
    // IHDR: bit depth 4, colour type 3 (palette).
    EXPECT_EQ(std::string("IHDR"), png.substr(12, 4));
    EXPECT_EQ(4, png[24]);
    EXPECT_EQ(3, png[25]);
}

}  // namespace
}  // namespace duplora
