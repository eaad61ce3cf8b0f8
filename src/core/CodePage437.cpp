/*
 * Translates between the PC's one-byte characters, Unicode code points and UTF-8. Two tables give
 * the character for a byte, and a third, sorted from one of them, serves the search in the other
 * direction. Whole texts go through nextPcByte, which decodes one UTF-8 character and looks up its
 * byte; pcTextOf and pcTextOrQuestionMarks differ only in what they do when that yields nothing.
 */
#include "core/CodePage437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace duplora {
namespace {

// Bytes 0 to 31: what the PC shows for them on its text screen.
constexpr char32_t kLowGlyphs[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Bytes 128 to 255. The last is the PC's no-break space, shown as a plain space.
constexpr char32_t kHighCharacters[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' ',
};

constexpr char32_t kHouse = U'⌂';

// Characters 128 to 254 sorted by code point, for the typed characters.
using TypedPair = std::pair<char32_t, std::uint8_t>;
// Built at compile time from kHighCharacters, so the two cannot drift apart. Byte 255 is left out
// because its entry is a plain space, which typing must give as byte 32.
constexpr std::array<TypedPair, 127> kTypedBytes = [] {
    std::array<TypedPair, 127> pairs{};
    for (int index = 0; index < 127; ++index)
        pairs[index] = {kHighCharacters[index], static_cast<std::uint8_t>(128 + index)};
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}();

}  // namespace

char32_t displayCharacterOf(std::uint8_t byte) {
    if (byte < 32)
        return kLowGlyphs[byte];
    if (byte == 127)
        return kHouse;
    if (byte < 128)
        return byte;
    return kHighCharacters[byte - 128];
}

std::optional<std::uint8_t> typedByteOf(char32_t character) {
    if (character >= 32 && character < 127)
        return static_cast<std::uint8_t>(character);
    // Pairs compare by character first, and 0 is below every stored byte, so the search lands on
    // the character's own pair if there is one. For U'é' that is {0xE9, 130}.
    auto found = std::lower_bound(kTypedBytes.begin(), kTypedBytes.end(), TypedPair{character, 0});
    if (found == kTypedBytes.end() || found->first != character)
        return std::nullopt;
    return found->second;
}

// Each following byte carries six bits under the mark 0x80, and the lead byte holds the rest.
// U+00E9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& text, char32_t character) {
    auto put = [&text](char32_t bits) { text += static_cast<char>(bits); };
    if (character < 0x80) {
        put(character);
    } else if (character < 0x800) {
        put(0xC0 | (character >> 6));
        put(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        put(0xE0 | (character >> 12));
        put(0x80 | ((character >> 6) & 0x3F));
        put(0x80 | (character & 0x3F));
    } else {
        put(0xF0 | (character >> 18));
        put(0x80 | ((character >> 12) & 0x3F));
        put(0x80 | ((character >> 6) & 0x3F));
        put(0x80 | (character & 0x3F));
    }
}

// The caller must make sure that index is below text.size(), since the first byte is read
// unchecked.
std::optional<char32_t> nextUtf8Character(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80)
        return lead;
    // The number of bytes after the lead. 0x80 to 0xC1 give -1: they are continuation bytes, or
    // leads that could only start an overlong form. 0xF5 and above come out as 2 here, so the next
    // line has to refuse them separately.
    int following = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (following < 0 || lead >= 0xF5)
        return std::nullopt;
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes.
    char32_t character = lead & (0x3F >> following);
    for (int count = 0; count < following; ++count, ++index) {
        if (index >= text.size())
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(text[index]);
        // The offending byte is not consumed, so the next call can begin with it.
        if ((byte & 0xC0) != 0x80)
            return std::nullopt;
        character = (character << 6) | (byte & 0x3F);
    }
    // The smallest code point that needs each length, indexed by following. 0xE0 0x80 0x80 decodes
    // to 0, below 0x800, and is refused as overlong; surrogates and values past 0x10FFFF are
    // refused too.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (character < kSmallest[following] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    return character;
}

namespace {

// The PC byte of the next character of UTF-8 text, if it has one.
std::optional<std::uint8_t> nextPcByte(std::string_view text, std::size_t& index) {
    std::optional<char32_t> character = nextUtf8Character(text, index);
    return character ? typedByteOf(*character) : std::nullopt;
}

}  // namespace

std::optional<std::string> pcTextOf(std::string_view utf8) {
    std::string text;
    for (std::size_t index = 0; index < utf8.size();) {
        std::optional<std::uint8_t> byte = nextPcByte(utf8, index);
        if (!byte)
            return std::nullopt;
        text += static_cast<char>(*byte);
    }
    return text;
}

std::string pcTextOrQuestionMarks(std::string_view utf8) {
    std::string text;
    for (std::size_t index = 0; index < utf8.size();) {
        std::optional<std::uint8_t> byte = nextPcByte(utf8, index);
        // One question mark stands for all the bytes a failed step took: 0xE2 0x82 followed by 'A'
        // gives "?A".
        text += byte ? static_cast<char>(*byte) : '?';
    }
    return text;
}

}  // namespace duplora
