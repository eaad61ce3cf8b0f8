#include "control/CommandLine.h"

#include <cstdio>
#include <cwchar>

#include "console/CodePage437.h"

namespace duplora {
namespace {

constexpr std::string_view kUsage = "Usage: duplora [FILE]\n";

constexpr std::string_view kHelpBody =
    "\n"
    "Draws a stretch of double-stranded DNA as a double helix in the terminal and\n"
    "marks strand-specific modifications on it, all from the keyboard. It wants a\n"
    "terminal of at least 80 by 25 characters.\n"
    "\n"
    "Without FILE the program starts at its first screen: 1 imports a sequence\n"
    "file, 2 loads a view file saved earlier. With FILE it starts as if that file\n"
    "had been chosen and typed there, whatever its extension: a view file (its\n"
    "first character other than a space is a double quote, and it holds ten records\n"
    "and nothing more) is loaded and the Options Menu follows; any other file is\n"
    "imported as a sequence and its 80-base window is chosen next. A name that\n"
    "cannot be opened is asked for again.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the program ends, after an unrecoverable error too; 1 when\n"
    "there is no terminal to run on; 2 for a wrong command line. The screens, keys,\n"
    "symbol codes, files and environment: man duplora.\n";

// The length of a well-formed UTF-8 sequence at the start of text and the character it
// encodes; a length of 0 when the first byte begins none.
struct Utf8Character {
    std::size_t length = 0;
    char32_t value = 0;
};

Utf8Character firstUtf8Character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {1, lead};
    const std::size_t following = lead >= 0xF0 && lead < 0xF5   ? 3
                                  : lead >= 0xE0 && lead < 0xF0 ? 2
                                  : lead >= 0xC2 && lead < 0xE0 ? 1
                                                                : 0;
    if (following == 0 || text.size() <= following)
        return {};
    char32_t value = lead & (0x3F >> following);
    for (std::size_t index = 1; index <= following; ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if ((byte & 0xC0) != 0x80)
            return {};
        value = (value << 6) | (byte & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[following] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    return {following + 1, value};
}

bool isControlCharacter(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

void appendEscaped(std::string& text, std::string_view bytes) {
    for (char byte : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
        text += escaped;
    }
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine commandLine;
    bool optionsEnded = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (optionsEnded || argument.size() < 2 || argument[0] != '-')
            files.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            help = true;
        else if (argument == "--version")
            version = true;
        else
            throw CommandLineError("unknown option " + quotedArgument(argument));
    }
    if (help) {
        commandLine.request = CommandLine::Request::Help;
    } else if (version) {
        commandLine.request = CommandLine::Request::Version;
    } else if (files.size() > 1) {
        throw CommandLineError("one file at most, not also " + quotedArgument(files[1]));
    } else if (files.size() == 1) {
        commandLine.file = files[0];
    }
    return commandLine;
}

std::string helpText() {
    return std::string(kUsage) + std::string(kHelpBody);
}

std::string versionText(std::string_view version) {
    return std::string(kProgramName) + " " + std::string(version) + "\n";
}

std::string usageErrorText(const CommandLineError& error) {
    return std::string(kProgramName) + ": " + error.what() + "\n" + std::string(kUsage) +
           "Try 'duplora --help' for more information.\n";
}

std::string quotedArgument(std::string_view argument) {
    std::string text = "'";
    while (!argument.empty()) {
        Utf8Character character = firstUtf8Character(argument);
        if (character.length == 0) {
            appendEscaped(text, argument.substr(0, 1));
            argument.remove_prefix(1);
            continue;
        }
        if (isControlCharacter(character.value))
            appendEscaped(text, argument.substr(0, character.length));
        else
            text += argument.substr(0, character.length);
        argument.remove_prefix(character.length);
    }
    return text + "'";
}

std::string typedTextOfArgument(std::string_view argument) {
    std::string text;
    std::mbstate_t state{};
    while (!argument.empty()) {
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, argument.data(), argument.size(), &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
            length == 0) {
            text += '?';
            argument.remove_prefix(1);
            state = std::mbstate_t{};
            continue;
        }
        std::optional<std::uint8_t> byte = typedByteOf(static_cast<char32_t>(character));
        text += byte ? static_cast<char>(*byte) : '?';
        argument.remove_prefix(length);
    }
    return text;
}

}  // namespace duplora
