#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duplora {

// The character the user's terminal shows for a byte of the PC character set: the glyphs of
// the PC for the control bytes 1 to 31 and 127, code page 437 above 127. Byte 0 and byte 255
// look blank on the PC and are shown as a space.
char32_t displayCharacterOf(std::uint8_t byte);

// The byte stored for a character typed in the user's terminal: printable ASCII as itself,
// the characters of code page 437 as bytes 128 to 254. A character the PC set lacks, and the
// glyphs that stand for control bytes, give none.
std::optional<std::uint8_t> typedByteOf(char32_t character);

// Appends the UTF-8 encoding of a character.
void appendUtf8(std::string& text, char32_t character);

// The character whose UTF-8 encoding starts at index, which moves past it; nothing for a
// byte that does not begin a well-formed sequence (index then stands after the bytes taken).
std::optional<char32_t> nextUtf8Character(std::string_view text, std::size_t& index);

// UTF-8 text (a command-line argument) in the PC character set of view files and plot labels;
// nothing when a character has no place in it (a control character, a letter the PC lacks,
// a byte that is not UTF-8).
std::optional<std::string> pcTextOf(std::string_view utf8);

// As pcTextOf, with a question mark for each character that has no place.
std::string pcTextOrQuestionMarks(std::string_view utf8);

}  // namespace duplora
