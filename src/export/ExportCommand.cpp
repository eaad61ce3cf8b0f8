#include "export/ExportCommand.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "console/CodePage437.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "export/ExportedView.h"
#include "export/FigureExport.h"
#include "files/ReplacedFile.h"

namespace duplora {
namespace {

constexpr std::string_view kHelp =
    "Usage: duplora-export VIEW.DPL OUTPUT [--label NAME] [--screen-colours]\n"
    "\n"
    "Writes the view kept in a DUPLORA view file as a figure. The extension of OUTPUT,\n"
    "in either case, picks the form:\n"
    "  .svg .pdf  the plot drawn as vectors on an A4 landscape page\n"
    "  .png       the screen view, 1280 by 960 pixels (4:3)\n"
    "  .hpg       the plot file, as the program's plot writer makes it\n"
    "\n"
    "Options:\n"
    "  --label NAME      print NAME as the plot's first label in place of\n"
    "                    \"DUPLORA: of file VIEW.DPL\" (.svg .pdf .hpg)\n"
    "  --screen-colours  white on black as on the screen, in place of black on\n"
    "                    white (.svg .pdf .png)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when the figure is written, 1 when the view file cannot be read or\n"
    "the figure cannot be written, 2 for a wrong command line. The output file is\n"
    "replaced whole or not at all.\n";

constexpr char kUnknownCharacter = '?';

struct ExportRequest {
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
    FigureOptions options;
};

// A command line that makes no sense, with the reason.
struct UsageError {
    std::string reason;
};

// A name in a message: in single quotes, control bytes written as \xNN so that a name cannot
// steer the terminal.
std::string quotedName(std::string_view name) {
    std::string text = "'";
    for (char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 32 || byte == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += character;
        }
    }
    return text + "'";
}

// The next character of UTF-8 text, or nothing for a byte that does not begin a well-formed
// sequence.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80)
        return lead;
    int following = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (following < 0 || lead >= 0xF5)
        return std::nullopt;
    char32_t character = lead & (0x3F >> following);
    for (int count = 0; count < following; ++count, ++index) {
        if (index >= text.size())
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(text[index]);
        if ((byte & 0xC0) != 0x80)
            return std::nullopt;
        character = (character << 6) | (byte & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (character < kSmallest[following] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    return character;
}

// The PC byte of the next character of UTF-8 text, if it has one.
std::optional<std::uint8_t> nextPcByte(std::string_view text, std::size_t& index) {
    std::optional<char32_t> character = nextCharacter(text, index);
    return character ? typedByteOf(*character) : std::nullopt;
}

// As pcTextOf, with a question mark for each character that has no place.
std::string pcTextOrMarks(std::string_view utf8) {
    std::string text;
    for (std::size_t index = 0; index < utf8.size();) {
        std::optional<std::uint8_t> byte = nextPcByte(utf8, index);
        text += byte ? static_cast<char>(*byte) : kUnknownCharacter;
    }
    return text;
}

void takeLabel(const std::string& name, ExportRequest& request) {
    std::optional<std::string> text = pcTextOf(name);
    if (!text)
        throw UsageError{"the label " + quotedName(name) +
                         " has a character that the PC character set of the plot lacks"};
    request.options.label = *text;
}

ExportRequest parseArguments(const std::vector<std::string>& arguments) {
    ExportRequest request;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            request.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            request.help = true;
        } else if (argument == "--version") {
            request.version = true;
        } else if (argument == "--screen-colours") {
            request.options.colours = FigureColours::Screen;
        } else if (argument == "--label") {
            if (index + 1 == arguments.size())
                throw UsageError{"--label needs a NAME"};
            takeLabel(arguments[++index], request);
        } else if (argument.rfind("--label=", 0) == 0) {
            takeLabel(argument.substr(8), request);
        } else {
            throw UsageError{"unknown option " + quotedName(argument)};
        }
    }
    if (request.help || request.version)
        return request;
    if (request.files.size() < 2)
        throw UsageError{request.files.empty() ? "a view file and an output file are needed"
                                               : "an output file is needed after the view file"};
    if (request.files.size() > 2)
        throw UsageError{"one view file and one output file, not " + quotedName(request.files[2])};
    return request;
}

std::string errorText(const Error& error) {
    return std::string(errorMessage(error.number())) + " (error " +
           std::to_string(error.number()) + ")";
}

bool isDirectory(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::is_directory(name, ignored);
}

// A device, a pipe or a socket, which the program does not read from.
bool isSpecialFile(const std::string& name) {
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(name, failed);
    return !failed && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

// What the numbered error means for the view file, where the number alone says little.
std::string readFailureText(const std::string& name, const Error& error) {
    std::string text = errorText(error);
    if (error.code() == ErrorNumber::InputPastEndOfFile)
        text += ": it ends before the tenth record of a view file";
    else if (error.code() == ErrorNumber::PathFileAccessError && isDirectory(name))
        text += ": it is a directory";
    else if (error.code() == ErrorNumber::PathFileAccessError && isSpecialFile(name))
        text += ": it is not a plain file";
    return text;
}

std::string writeFailureText(const std::string& name, const Error& error) {
    std::string text = errorText(error);
    if (error.code() == ErrorNumber::PathFileAccessError && isDirectory(name))
        text += ": it is a directory";
    return text;
}

int exportFigure(const ExportRequest& request, std::ostream& err) {
    const std::string& viewName = request.files[0];
    const std::string& outputName = request.files[1];
    const std::string prefix = std::string(kExportProgramName) + ": ";

    std::optional<FigureForm> form = figureFormOf(outputName);
    if (!form) {
        err << prefix << "cannot tell the form of " << quotedName(outputName)
            << " from its extension: use .svg, .pdf, .png or .hpg\n";
        return kExportUsageError;
    }

    ViewInfo view;
    try {
        view = readExportedView(viewName);
    } catch (const Error& error) {
        err << prefix << "cannot read the view file " << quotedName(viewName) << ": "
            << readFailureText(viewName, error) << "\n";
        return kExportFailed;
    } catch (const NotAViewFile& notView) {
        err << prefix << "cannot read the view file " << quotedName(viewName)
            << ": it is not a view file: " << notView.what() << "\n";
        return kExportFailed;
    }
    view.sourceFileName = pcTextOrMarks(viewName);

    std::string bytes;
    try {
        bytes = figureBytes(view, *form, request.options);
    } catch (const Error& error) {
        err << prefix << "cannot draw the figure for " << quotedName(outputName) << ": "
            << errorText(error) << "\n";
        return kExportFailed;
    }
    try {
        replaceFile(outputName, bytes);
    } catch (const Error& error) {
        err << prefix << "cannot write " << quotedName(outputName) << ": "
            << writeFailureText(outputName, error) << "\n";
        return kExportFailed;
    }
    return kExportSucceeded;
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

int runExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    ExportRequest request;
    try {
        request = parseArguments(arguments);
    } catch (const UsageError& usage) {
        err << kExportProgramName << ": " << usage.reason << "\n"
            << "Try '" << kExportProgramName << " --help' for more information.\n";
        return kExportUsageError;
    }
    if (request.help) {
        out << kHelp;
        return kExportSucceeded;
    }
    if (request.version) {
        out << kExportProgramName << " " << kExportVersion << "\n";
        return kExportSucceeded;
    }
    return exportFigure(request, err);
}

}  // namespace duplora
