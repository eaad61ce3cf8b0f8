// Turns 8 by 14 PC screen fonts (PSF version 1 or 2, uncompressed, with a Unicode table) into
// a C++ header holding one glyph for each byte of code page 437, so that the program draws
// text in the graphics picture without reading font files at run time.
//
//   MakeConsoleFont OUTPUT.h FONT.psf [MORE.psf ...]
//
// A byte takes the glyph of the first font that has its character, else of the first font
// that has a look-alike character, else a block element is built from its definition, else
// the first font's replacement glyph (U+FFFD), else a hollow box. The header's comments name
// every byte that did not come straight from the first font.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 14;
using Glyph = std::array<std::uint8_t, kHeight>;

// The character of each byte of code page 437 as the PC screen shows it: bytes 1 to 31 and
// 127 are pictures, not control codes; byte 0 is blank.
constexpr char32_t kCodePage437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters that look alike closely enough to stand in for one another.
struct LookAlike {
    char32_t wanted;
    char32_t instead;
};
constexpr LookAlike kLookAlikes[] = {
    {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x25BA, 0x25B8}, {0x25C4, 0x25C2}, {0x2219, 0x00B7},
    {0x2302, 0x0394}, {0x00DF, 0x03B2}, {0x03A9, 0x2126}, {0x00B5, 0x03BC},
};

struct Font {
    std::string name;
    std::vector<Glyph> glyphs;
    std::map<char32_t, std::size_t> glyphOf;
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "MakeConsoleFont: " << message << "\n";
    std::exit(1);
}

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    if (at + 4 > bytes.size())
        fail("truncated header");
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The code points of one UTF-8 text, or nothing when it is not valid.
std::optional<std::vector<char32_t>> decodeUtf8(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

void readGlyphs(Font& font, const std::string& bytes, std::size_t offset, std::size_t count,
                std::size_t glyphSize) {
    if (offset + count * glyphSize > bytes.size())
        fail(font.name + ": truncated glyphs");
    for (std::size_t g = 0; g < count; ++g) {
        Glyph glyph{};
        for (int row = 0; row < kHeight; ++row)
            glyph[row] = static_cast<unsigned char>(bytes[offset + g * glyphSize + row]);
        font.glyphs.push_back(glyph);
    }
}

// Only single characters count; sequences (a letter with combining marks) are skipped.
void addMapping(Font& font, char32_t point, std::size_t glyph) {
    font.glyphOf.emplace(point, glyph);
}

Font readPsf1(const std::string& name, const std::string& bytes) {
    Font font{name, {}, {}};
    const unsigned mode = static_cast<unsigned char>(bytes[2]);
    const unsigned glyphSize = static_cast<unsigned char>(bytes[3]);
    if (glyphSize != kHeight)
        fail(name + ": glyphs are not 14 rows high");
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    readGlyphs(font, bytes, 4, count, glyphSize);
    if (!(mode & 0x06))
        fail(name + ": no Unicode table");
    std::size_t at = 4 + count * glyphSize;
    for (std::size_t g = 0; g < count; ++g) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > bytes.size())
                fail(name + ": truncated Unicode table");
            char32_t value = static_cast<unsigned char>(bytes[at]) |
                             static_cast<unsigned char>(bytes[at + 1]) << 8;
            at += 2;
            if (value == 0xFFFF)
                break;
            if (value == 0xFFFE)
                inSequence = true;
            else if (!inSequence)
                addMapping(font, value, g);
        }
    }
    return font;
}

Font readPsf2(const std::string& name, const std::string& bytes) {
    Font font{name, {}, {}};
    const std::uint32_t headerSize = littleEndian32(bytes, 8);
    const std::uint32_t flags = littleEndian32(bytes, 12);
    const std::uint32_t count = littleEndian32(bytes, 16);
    const std::uint32_t glyphSize = littleEndian32(bytes, 20);
    const std::uint32_t height = littleEndian32(bytes, 24);
    const std::uint32_t width = littleEndian32(bytes, 28);
    if (height != kHeight || width != kWidth || glyphSize != kHeight)
        fail(name + ": glyphs are not 8 by 14");
    readGlyphs(font, bytes, headerSize, count, glyphSize);
    if (!(flags & 1))
        fail(name + ": no Unicode table");
    std::size_t at = headerSize + std::size_t{count} * glyphSize;
    for (std::size_t g = 0; g < count; ++g) {
        std::size_t end = bytes.find('\xFF', at);
        if (end == std::string::npos)
            fail(name + ": truncated Unicode table");
        std::string entry = bytes.substr(at, end - at);
        entry = entry.substr(0, entry.find('\xFE'));
        std::optional<std::vector<char32_t>> points = decodeUtf8(entry);
        if (!points)
            fail(name + ": bad UTF-8 in the Unicode table");
        for (char32_t point : *points)
            addMapping(font, point, g);
        at = end + 1;
    }
    return font;
}

Font readFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (bytes.size() >= 4 && bytes[0] == '\x36' && bytes[1] == '\x04')
        return readPsf1(name, bytes);
    if (bytes.size() >= 32 && bytes.compare(0, 4, "\x72\xB5\x4A\x86") == 0)
        return readPsf2(name, bytes);
    fail(path + " is not a PSF font");
}

std::optional<Glyph> glyphFor(const std::vector<Font>& fonts, char32_t point, std::string& source) {
    for (const Font& font : fonts) {
        auto found = font.glyphOf.find(point);
        if (found != font.glyphOf.end()) {
            source = font.name;
            return font.glyphs[found->second];
        }
    }
    return std::nullopt;
}

Glyph filledRows(int first, int last, std::uint8_t bits) {
    Glyph glyph{};
    for (int row = first; row <= last; ++row)
        glyph[row] = bits;
    return glyph;
}

// Block elements are defined by the part of the cell they cover, so a font that lacks them
// can have them made exactly; the dark shade is the light shade inverted.
std::optional<Glyph> builtBlock(const std::vector<Font>& fonts, char32_t point) {
    switch (point) {
    case 0x2580:
        return filledRows(0, kHeight / 2 - 1, 0xFF);
    case 0x2584:
        return filledRows(kHeight / 2, kHeight - 1, 0xFF);
    case 0x2588:
        return filledRows(0, kHeight - 1, 0xFF);
    case 0x258C:
        return filledRows(0, kHeight - 1, 0xF0);
    case 0x2590:
        return filledRows(0, kHeight - 1, 0x0F);
    case 0x2593: {
        std::string source;
        std::optional<Glyph> light = glyphFor(fonts, 0x2591, source);
        if (!light)
            return std::nullopt;
        for (std::uint8_t& row : *light)
            row = static_cast<std::uint8_t>(~row);
        return light;
    }
    default:
        return std::nullopt;
    }
}

Glyph hollowBox() {
    Glyph glyph = filledRows(2, kHeight - 3, 0x82);
    glyph[2] = glyph[kHeight - 3] = 0xFE;
    return glyph;
}

std::string hex(char32_t point) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        fail("usage: MakeConsoleFont OUTPUT.h FONT.psf [MORE.psf ...]");
    std::vector<Font> fonts;
    for (int i = 2; i < argc; ++i)
        fonts.push_back(readFont(argv[i]));

    std::array<Glyph, 256> table{};
    std::vector<std::string> notes;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t point = kCodePage437[byte];
        if (point == 0)
            continue;  // blank
        std::string source;
        std::optional<Glyph> glyph = glyphFor(fonts, point, source);
        std::string note;
        if (glyph && source != fonts.front().name)
            note = "from " + source;
        for (const LookAlike& alike : kLookAlikes) {
            if (glyph)
                break;
            if (alike.wanted == point && (glyph = glyphFor(fonts, alike.instead, source)))
                note = "look-alike " + hex(alike.instead) + " from " + source;
        }
        if (!glyph && (glyph = builtBlock(fonts, point)))
            note = "block element built from its definition";
        if (!glyph && (glyph = glyphFor({fonts.front()}, 0xFFFD, source)))
            note = "replacement glyph U+FFFD";
        if (!glyph) {
            glyph = hollowBox();
            note = "hollow box";
        }
        table[byte] = *glyph;
        if (!note.empty())
            notes.push_back("byte " + std::to_string(byte) + " (" + hex(point) + "): " + note);
    }

    std::ostringstream out;
    out << "// Made by MakeConsoleFont from";
    for (const Font& font : fonts)
        out << " " << font.name;
    out << "; do not edit.\n";
    for (const std::string& note : notes)
        out << "// " << note << "\n";
    out << "#pragma once\n#include <cstdint>\n\nnamespace duplora {\n\n"
           "// The 8 by 14 glyph of each code page 437 byte: 14 rows from the top, bit 7 the\n"
           "// leftmost pixel.\n"
           "inline constexpr std::uint8_t kConsoleFont[256][14] = {\n";
    for (int byte = 0; byte < 256; ++byte) {
        out << "    {";
        for (int row = 0; row < kHeight; ++row) {
            char cell[8];
            std::snprintf(cell, sizeof cell, "0x%02X", table[byte][row]);
            out << cell << (row + 1 < kHeight ? ", " : "");
        }
        out << "},\n";
    }
    out << "};\n\n}  // namespace duplora\n";

    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file)
        fail(std::string("cannot write ") + argv[1]);
    return 0;
}
