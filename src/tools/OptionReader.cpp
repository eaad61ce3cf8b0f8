/*
 * Walks the arguments with two indexes: next() sets the current one and moves the following one
 * past it, and value() moves that once more when an option's value is an argument of its own. The
 * other queries on the argument read what next() left behind, so they are meaningful only after it
 * returned true.
 */
#include "tools/OptionReader.h"

#include <utility>

#include "core/MessageText.h"
#include "tools/ToolCommand.h"

namespace duplora {

OptionReader::OptionReader(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

bool OptionReader::next() {
    while (following_ < arguments_.size()) {
        current_ = following_++;
        const std::string& argument = arguments_[current_];
        operand_ = optionsEnded_ || argument.size() < 2 || argument[0] != '-';
        if (operand_)
            return true;
        if (argument == "--")
            optionsEnded_ = true;
        else if (argument == "--help" || argument == "-h")
            help_ = true;
        else if (argument == "--version")
            version_ = true;
        else
            return true;
    }
    return false;
}

std::optional<std::string> OptionReader::value(std::string_view name, std::string_view what) {
    if (operand_)
        return std::nullopt;
    const std::string& argument = arguments_[current_];
    if (argument == name) {
        if (following_ == arguments_.size())
            throw UsageError{std::string(name) + " needs " + std::string(what)};
        // Taken as it stands, even when it begins with '-' or is "--", because next() then starts
        // after it.
        return arguments_[following_++];
    }
    // "--start=5" gives "5" and "--start=" gives an empty value, while "--starting=5" is no match
    // for "--start".
    if (name.starts_with("--") && argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    return std::nullopt;
}

void OptionReader::refuse() const {
    throw UsageError{"unknown option " + quotedText(argument())};
}

}  // namespace duplora
