/*
 * Prepares text for messages: escaped or quoted bytes, the wording of an error, and a count with
 * its noun in the singular or plural.
 */
#include "core/MessageText.h"

#include <cstdio>
#include <optional>

#include "core/CodePage437.h"
#include "core/Error.h"

namespace duplora {
namespace {

// Covers DEL and the range 0x80 to 0x9F as well as the codes below 0x20.
bool isControlCharacter(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

void appendHex(std::string& text, std::string_view bytes) {
    for (char byte : bytes) {
        char code[8];
        // Without the cast a negative char would be widened with its sign, and 0xE9 would print as
        // \xFFFFFFE9 instead of \xE9.
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(byte));
        text += code;
    }
}

}  // namespace

std::string escapedText(std::string_view text) {
    std::string escaped;
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t start = index;
        std::optional<char32_t> character = nextUtf8Character(text, index);
        // A byte that begins no well-formed character is escaped alone; what follows it is
        // judged afresh.
        if (!character)
            index = start + 1;
        const std::string_view bytes = text.substr(start, index - start);
        // An empty optional never equals a tab, so a malformed byte falls through to the hex
        // branch.
        if (character == U'\t')
            escaped += "\\t";
        else if (!character || isControlCharacter(*character))
            appendHex(escaped, bytes);
        else
            escaped += bytes;
    }
    return escaped;
}

std::string quotedText(std::string_view text) {
    return "'" + escapedText(text) + "'";
}

std::string errorText(const Error& error) {
    return std::string(errorMessage(error.number()));
}

std::string counted(long count, std::string_view one, std::string_view many) {
    // Only exactly 1 takes the singular; 0 takes the plural.
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace duplora
