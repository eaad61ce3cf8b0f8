#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// Walks a tool's command line, the one way both tools read it. Operands are the arguments
// that do not begin with '-', "-" alone and everything after "--". "--help" and "-h",
// "--version" and "--" are taken on the way; the tool sees every other argument.
class OptionReader {
public:
    explicit OptionReader(std::vector<std::string> arguments);

    // Moves to the next argument for the tool; false when none is left.
    bool next();

    // The argument the reader stands on.
    const std::string& argument() const { return arguments_[current_]; }

    // Whether that argument is an operand.
    bool atOperand() const { return operand_; }

    // Whether the argument is the option name, which takes no value.
    bool flag(std::string_view name) const { return !operand_ && argument() == name; }

    // The value when the argument is the option name: the next argument, or what follows
    // '=' for a long option ("--start=5"). Raises UsageError "NAME needs WHAT" when the
    // line ends after NAME.
    std::optional<std::string> value(std::string_view name, std::string_view what = "a value");

    // Raises UsageError for an option the tool does not know.
    [[noreturn]] void refuse() const;

    bool helpAsked() const { return help_; }
    bool versionAsked() const { return version_; }

private:
    std::vector<std::string> arguments_;
    std::size_t current_ = 0;
    std::size_t following_ = 0;
    bool operand_ = false;
    bool optionsEnded_ = false;
    bool help_ = false;
    bool version_ = false;
};

// The options of a tool's help text nearest to an option it does not know (such as --reads
// for --read, --centre for --center): those one or two edits away, the nearest only, in the
// order of the alphabet; none when no option is that near.
std::vector<std::string> nearOptions(std::string_view typed, std::string_view help);

}  // namespace duplora
