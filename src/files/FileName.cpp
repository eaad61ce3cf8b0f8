/*
 * Converts file names between the program's code page 437 bytes and the encoding of the user's
 * locale. UTF-8 is the middle step both ways: a typed name becomes UTF-8 and then, if the codeset
 * is another, goes through iconv; a system name takes the same road backwards. Towards the system
 * a character that cannot be converted is an error, since the name must reach the right file;
 * towards the program it becomes "?".
 */
#include "files/FileName.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <langinfo.h>

#include "core/CodePage437.h"
#include "core/Error.h"

namespace duplora {
namespace {

constexpr std::string_view kUtf8 = "UTF-8";
constexpr char kUnknownCharacter = '?';

// Compares without case, hyphens and underscores, so that "utf8", "UTF-8" and "utf_8" all match.
bool isUtf8(std::string_view codeset) {
    std::string plain;
    for (char character : codeset) {
        if (character == '-' || character == '_')
            continue;
        plain += static_cast<char>(character >= 'a' && character <= 'z' ? character - 'a' + 'A'
                                                                        : character);
    }
    return plain == "UTF8";
}

// The C locale's codeset goes by these names; its file names are bytes, and the system's own
// tools write them as UTF-8.
bool isAscii(std::string_view codeset) {
    return codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII" ||
           codeset.empty();
}

class Converter {
public:
    // iconv_open takes the target first, then the source. When it fails the constructor throws, so
    // the destructor never hands the failed handle to iconv_close.
    Converter(std::string_view to, std::string_view from)
        : handle_(::iconv_open(std::string(to).c_str(), std::string(from).c_str())) {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw Error(ErrorNumber::BadFileName);
    }
    ~Converter() { ::iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text; a character the target lacks, or bytes that do not decode, either
    // raise error 64 or, with a replacement, give that replacement and the rest goes on.
    std::string convert(std::string_view text, std::optional<char> replacement) {
        std::string result;
        std::string input(text);
        char* in = input.data();
        std::size_t inLeft = input.size();
        char buffer[256];
        // Each turn converts as much as the 256 bytes of buffer hold; iconv moves in and inLeft
        // past what it has used, so the next turn carries on from there.
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t done = ::iconv(handle_, &in, &inLeft, &out, &outLeft);
            result.append(buffer, static_cast<std::size_t>(out - buffer));
            if (done != static_cast<std::size_t>(-1))
                continue;
            // A full buffer is no failure: its bytes are already in the result.
            if (errno == E2BIG)
                continue;
            if (!replacement)
                throw Error(ErrorNumber::BadFileName);
            // Only the one byte at the stop is given up, so a broken sequence of several bytes may
            // leave several replacements. The call with null pointers then puts the converter back
            // in its initial state before the rest.
            result += *replacement;
            ++in;
            --inLeft;
            ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return result;
    }

private:
    iconv_t handle_;
};

// A typed name in UTF-8: bytes 128 to 255 as the letters code page 437 puts there (255 is
// the PC's no-break space).
std::string utf8OfTyped(std::string_view typedName) {
    std::string text;
    for (char character : typedName) {
        // Where char is signed, bytes from 128 up would be negative and pass as ASCII below. Byte
        // 0x82, for one, is U+00E9 and becomes the two bytes C3 A9.
        const auto byte = static_cast<std::uint8_t>(character);
        if (byte < 0x80)
            text += character;
        else
            appendUtf8(text, byte == 0xFF ? U'\u00A0' : displayCharacterOf(byte));
    }
    return text;
}

std::string typedOfUtf8(std::string_view utf8) {
    std::string text;
    for (std::size_t index = 0; index < utf8.size();) {
        std::optional<char32_t> character = nextUtf8Character(utf8, index);
        if (!character) {
            text += kUnknownCharacter;
        } else if (*character < 0x80) {
            text += static_cast<char>(*character);
        } else if (*character == U'\u00A0') {
            // Mirrors the special case of byte 255 in utf8OfTyped, so that such a name comes back
            // as it was typed.
            text += static_cast<char>(0xFF);
        } else {
            std::optional<std::uint8_t> byte = typedByteOf(*character);
            text += byte ? static_cast<char>(*byte) : kUnknownCharacter;
        }
    }
    return text;
}

}  // namespace

std::string fileNameCodeset() {
    std::string codeset = ::nl_langinfo(CODESET);
    return isAscii(codeset) ? std::string(kUtf8) : codeset;
}

std::string systemFileName(std::string_view typedName, std::string_view codeset) {
    std::string utf8 = utf8OfTyped(typedName);
    // Each byte above 127 takes at least two bytes in UTF-8, so equal sizes mean the name is all
    // ASCII and is returned without iconv.
    if (isUtf8(codeset) || isAscii(codeset) || utf8.size() == typedName.size())
        return utf8;
    return Converter(codeset, kUtf8).convert(utf8, std::nullopt);
}

std::string systemFileName(std::string_view typedName) {
    return systemFileName(typedName, fileNameCodeset());
}

std::string typedFileName(std::string_view systemName, std::string_view codeset) {
    if (isUtf8(codeset) || isAscii(codeset))
        return typedOfUtf8(systemName);
    return typedOfUtf8(Converter(kUtf8, codeset).convert(systemName, kUnknownCharacter));
}

std::string typedFileName(std::string_view systemName) {
    return typedFileName(systemName, fileNameCodeset());
}

std::string systemFileName(const std::string& name, NameForm form) {
    return form == NameForm::Typed ? systemFileName(std::string_view(name)) : name;
}

}  // namespace duplora
