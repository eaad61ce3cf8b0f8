/*
 * Checks the font table by properties rather than by its exact bytes: which glyphs are blank, that
 * printable ones differ, and how block elements fill the cell. A glyph is 14 bytes, one for each
 * pixel row from the top, with the leftmost pixel in the high bit.
 */
#include "drawing/ConsoleFont8x14.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

namespace duplora {
namespace {

// Copies the rows into a std::array, which compares by content and so can be kept in a set.
std::array<std::uint8_t, 14> glyph(int byte) {
    std::array<std::uint8_t, 14> rows{};
    std::copy(kConsoleFont[byte], kConsoleFont[byte] + 14, rows.begin());
    return rows;
}

bool blank(int byte) {
    const auto rows = glyph(byte);
    return std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(ConsoleFont, EveryByteButTheBlanksHasAGlyph) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool shouldBeBlank = byte == 0 || byte == ' ' || byte == 255;
        EXPECT_EQ(shouldBeBlank, blank(byte)) << "byte " << byte;
    }
}

// The insertion fails when an equal glyph is already in the set, so the byte reported is the later
// one of the pair.
TEST(ConsoleFont, PrintableAsciiGlyphsDiffer) {
    std::set<std::array<std::uint8_t, 14>> seen;
    for (int byte = 33; byte <= 126; ++byte)
        EXPECT_TRUE(seen.insert(glyph(byte)).second) << "byte " << byte;
}

struct BlockCase {
    int byte;
    std::uint8_t topRow;
    std::uint8_t bottomRow;
};
// Block elements cover a known part of the cell, whatever font they come from.
constexpr BlockCase kBlocks[] = {
    {219, 0xFF, 0xFF},  // full block
    {220, 0x00, 0xFF},  // lower half
    {223, 0xFF, 0x00},  // upper half
    {221, 0xF0, 0xF0},  // left half
    {222, 0x0F, 0x0F},  // right half
};

TEST(ConsoleFont, BlockElementsCoverTheirPartOfTheCell) {
    for (const auto& c : kBlocks) {
        EXPECT_EQ(c.topRow, kConsoleFont[c.byte][0]) << "byte " << c.byte;
        EXPECT_EQ(c.bottomRow, kConsoleFont[c.byte][13]) << "byte " << c.byte;
    }
}

}  // namespace
}  // namespace duplora
