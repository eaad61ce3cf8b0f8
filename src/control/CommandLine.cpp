/*
 * Turns the program's arguments into a request to run, show help or show the version, and builds
 * the texts that answer them. Parsing prints nothing and opens no file: a wrong command line
 * leaves as a CommandLineError, whose reason usageErrorText puts into the lines for the user. A
 * file name passes through parsing unchanged, and typedTextOfArgument converts it in a separate
 * step.
 */
#include "control/CommandLine.h"

#include "core/MessageText.h"
#include "files/FileName.h"
#include "tools/OptionReader.h"

namespace duplora {
namespace {

// Ends its own line, because the help and the usage error both put more text directly after it.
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

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    OptionReader options(arguments);
    std::vector<std::string> files;
    while (options.next()) {
        if (!options.atOperand())
            throw CommandLineError("unknown option " + quotedText(options.argument()));
        files.push_back(options.argument());
    }
    CommandLine commandLine;
    // The number of files is checked last, so two files given along with --help still bring the
    // help and not an error.
    if (options.helpAsked()) {
        commandLine.request = CommandLine::Request::Help;
    } else if (options.versionAsked()) {
        commandLine.request = CommandLine::Request::Version;
    } else if (files.size() > 1) {
        // Quotes the first file too many: for a, b and c the message names b.
        throw CommandLineError("one file at most, not also " + quotedText(files[1]));
    } else if (files.size() == 1) {
        // With no file at all, the request stays Run and file stays empty.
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

std::string typedTextOfArgument(std::string_view argument) {
    return typedFileName(argument);
}

}  // namespace duplora
