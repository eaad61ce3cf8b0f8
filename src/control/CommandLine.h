#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

inline constexpr std::string_view kProgramName = "duplora";

// Exit statuses of the command line itself: help or version shown, a wrong command line.
// Once the program runs it ends with 0, also after an unrecoverable error.
inline constexpr int kCommandLineAnswered = 0;
inline constexpr int kCommandLineWrong = 2;

// What the arguments after the program's name ask for.
struct CommandLine {
    enum class Request { Run, Help, Version };
    Request request = Request::Run;
    // The file to start with, in the bytes the shell gave.
    std::optional<std::string> file;
};

// A command line that makes no sense; what() says why, its argument escaped.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// duplora [FILE], --help, --version; "--" ends the options, so "--" then "-x" names a file.
// --help and --version win over everything else. Raises CommandLineError for an unknown
// option or a second file.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string helpText();

// The line --version prints.
std::string versionText(std::string_view version);

// The lines printed on standard error for a wrong command line: the reason, the usage and
// where to read more.
std::string usageErrorText(const CommandLineError& error);

// A file name from the command line, in the user's locale encoding, turned into the bytes a
// user typing it at the program's prompts would have given (code page 437); a character the
// PC character set lacks, or a byte the locale cannot decode, becomes "?".
std::string typedTextOfArgument(std::string_view argument);

}  // namespace duplora
