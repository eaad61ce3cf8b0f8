/*
 * Checks three conversions with tables of expected pairs: code page byte to shown character, typed
 * character to stored byte, and character to UTF-8. The first two are not full inverses, since
 * some bytes have a picture that is refused as input.
 */
#include "core/CodePage437.h"

#include <gtest/gtest.h>

namespace duplora {
namespace {

struct DisplayCase {
    int byte;
    char32_t shown;
};
// Bytes 0x00 and 0xFF show as a blank just as 0x20 does, so a shown blank does not tell which byte
// is behind it.
constexpr DisplayCase kDisplayCases[] = {
    {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x07, U'•'}, {0x08, U'◘'}, {0x0A, U'◙'},
    {0x0D, U'♪'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'},
    {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x81, U'ü'}, {0x82, U'é'}, {0x8F, U'Å'},
    {0x9B, U'¢'}, {0x9E, U'₧'}, {0x9F, U'ƒ'}, {0xA8, U'¿'}, {0xA9, U'⌐'}, {0xAF, U'»'},
    {0xB0, U'░'}, {0xB3, U'│'}, {0xBF, U'┐'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'},
    {0xDB, U'█'}, {0xDF, U'▀'}, {0xE0, U'α'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xEE, U'ε'},
    {0xEF, U'∩'}, {0xF1, U'±'}, {0xF8, U'°'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFD, U'²'},
    {0xFE, U'■'}, {0xFF, U' '},
};

TEST(CodePage437, ShowsEachByteAsThePcDoes) {
    for (const auto& c : kDisplayCases)
        EXPECT_EQ(c.shown, displayCharacterOf(static_cast<std::uint8_t>(c.byte))) << c.byte;
}

struct TypedCase {
    char32_t typed;
    int byte;  // -1: ignored
};
// U'☺' and U'⌂' are the pictures of bytes 0x01 and 0x7F, yet typing them must store nothing.
constexpr TypedCase kTypedCases[] = {
    {U'é', 0x82},
    {U'ü', 0x81},
    {U'±', 0xF1},
    {U'°', 0xF8},
    {U'A', 0x41},
    {U' ', 0x20},
    {U'~', 0x7E},
    {U'ß', 0xE1},
    {U'µ', 0xE6},
    {U'·', 0xFA},
    {U'■', 0xFE},
    {U'Ç', 0x80},
    {U'ÿ', 0x98},
    {U'Ω', 0xEA},
    {U'€', -1},
    {U'☺', -1},
    {U'▼', -1},
    {U'⌂', -1},
    // The ohm sign looks like omega but is another character; then NBSP, DEL, ESC, NUL.
    {U'\u2126', -1},
    {U'\u00A0', -1},
    {U'\x7F', -1},
    {U'\x1B', -1},
    {U'\0', -1},
    {U'😀', -1},
};

TEST(CodePage437, StoresTypedCharactersTheCodePageHas) {
    for (const auto& c : kTypedCases) {
        std::optional<std::uint8_t> byte = typedByteOf(c.typed);
        if (c.byte < 0)
            EXPECT_FALSE(byte.has_value()) << static_cast<std::uint32_t>(c.typed);
        else
            EXPECT_EQ(std::optional<std::uint8_t>(c.byte), byte)
                << static_cast<std::uint32_t>(c.typed);
    }
}

TEST(CodePage437, EveryHighByteTypedAsShownComesBack) {
    // Byte 255 is left out because it shows as a blank, and a typed blank is stored as 0x20.
    for (int byte = 128; byte <= 254; ++byte)
        EXPECT_EQ(std::optional<std::uint8_t>(byte),
                  typedByteOf(displayCharacterOf(static_cast<std::uint8_t>(byte))))
            << byte;
}

struct Utf8Case {
    char32_t character;
    const char* bytes;
};
// Worked for é, U+00E9: its bits 00011 and 101001 go behind the marks 110 and 10, which gives C3
// A9.
constexpr Utf8Case kUtf8Cases[] = {
    {U'A', "A"},
    {U'é', "\xC3\xA9"},
    {U'═', "\xE2\x95\x90"},
    {U'😀', "\xF0\x9F\x98\x80"},
};

TEST(AppendUtf8, EncodesOneToFourBytes) {
    for (const auto& c : kUtf8Cases) {
        // The text is not empty at the start, so an encoder that replaced it instead of appending
        // would fail.
        std::string text = "x";
        appendUtf8(text, c.character);
        EXPECT_EQ(std::string("x") + c.bytes, text) << static_cast<std::uint32_t>(c.character);
    }
}

}  // namespace
}  // namespace duplora
