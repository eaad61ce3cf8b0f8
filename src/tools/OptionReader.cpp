/*
 * Walks a command line argument by argument, handing the caller operands and options while
 * handling the general switches itself, and finds options in a help text that resemble a mistyped
 * one. next() moves to an argument, and value() or refuse() then work on that same argument, so
 * next() must have returned true before either is called. value() can use up the following
 * argument too, which next() then passes over. nearOptions() keeps no state and draws its
 * candidates from the help text itself, so there is no separate list of options to maintain.
 */
#include "tools/OptionReader.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/MessageText.h"
#include "tools/ToolCommand.h"

namespace duplora {

OptionReader::OptionReader(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

bool OptionReader::next() {
    while (following_ < arguments_.size()) {
        current_ = following_++;
        const std::string& argument = arguments_[current_];
        // A lone "-" and an empty argument count as operands, as does everything after "--", even
        // if it starts with a hyphen.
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

// Empty means the current argument is not this option, so a caller can try one name after another.
// A match on the bare name moves following_ on, so asking again for the same name would take yet
// another argument.
std::optional<std::string> OptionReader::value(std::string_view name, std::string_view what) {
    if (operand_)
        return std::nullopt;
    const std::string& argument = arguments_[current_];
    if (argument == name) {
        if (following_ == arguments_.size())
            throw UsageError{std::string(name) + " needs " + std::string(what)};
        return arguments_[following_++];
    }
    // Only long names take the joined form. "--out=a=b" gives "a=b" for --out, and "--out=" gives
    // an empty text rather than no value; "--output" does not match, since "=" must follow the
    // name.
    if (name.starts_with("--") && argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    return std::nullopt;
}

void OptionReader::refuse() const {
    throw UsageError{"unknown option " + quotedText(argument()), argument()};
}

namespace {

// The options a help text names: every word that starts with "--" (or "-" and one letter)
// where a word starts, up to its first character that no option name holds.
std::set<std::string> optionsInHelp(std::string_view help) {
    std::set<std::string> names;
    for (std::size_t at = help.find('-'); at != std::string_view::npos;
         at = help.find('-', at + 1)) {
        // Passes over hyphens inside a word, as in "read-only".
        if (at > 0 && help[at - 1] != ' ' && help[at - 1] != '[' && help[at - 1] != '\n' &&
            help[at - 1] != '(' && help[at - 1] != '|')
            continue;
        std::size_t end = at + 1;
        if (end < help.size() && help[end] == '-')
            ++end;
        const std::size_t nameStart = end;
        while (end < help.size() &&
               ((help[end] >= 'a' && help[end] <= 'z') || (help[end] >= '0' && help[end] <= '9') ||
                (help[end] == '-' && end > nameStart)))
            ++end;
        const std::size_t length = end - nameStart;
        const bool longOption = nameStart == at + 2;
        if ((longOption && length >= 2) || (!longOption && length == 1))
            names.emplace(help.substr(at, end - at));
        // The search resumes at end, just past the name.
        at = end - 1;
    }
    return names;
}

// The edit distance of two texts, a swap of two neighbours counting as one edit.
std::size_t editDistance(std::string_view from, std::string_view to) {
    // cost[i][j] is the number of edits that turn the first i characters of from into the first j
    // of to.
    std::vector<std::vector<std::size_t>> cost(from.size() + 1,
                                               std::vector<std::size_t>(to.size() + 1));
    for (std::size_t i = 0; i <= from.size(); ++i)
        cost[i][0] = i;
    for (std::size_t j = 0; j <= to.size(); ++j)
        cost[0][j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i)
        for (std::size_t j = 1; j <= to.size(); ++j) {
            cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                                   cost[i - 1][j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1)});
            // Swapped neighbours: "hlep" to "help" costs 1 here, against 2 by replacing both
            // letters.
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
                cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
        }
    return cost[from.size()][to.size()];
}

}  // namespace

std::vector<std::string> nearOptions(std::string_view typed, std::string_view help) {
    // Drops a joined value, so that "--colr=red" is compared as "--colr".
    typed = typed.substr(0, typed.find('='));
    // A short name has few letters to go wrong in: none for -x or --xy, where any other short
    // option would be as near, one edit for up to four letters, else two.
    const std::size_t letters =
        typed.size() - std::min<std::size_t>(typed.find_first_not_of('-'), typed.size());
    if (letters <= 2)
        return {};
    const std::size_t allowed = letters <= 4 ? 1 : 2;
    std::vector<std::string> nearest;
    std::size_t best = allowed + 1;
    for (const std::string& name : optionsInHelp(help)) {
        // An exact match has distance 0 and would push out every other name.
        if (name == typed)
            continue;
        const std::size_t distance = editDistance(typed, name);
        // A nearer name discards those gathered so far; equally near ones are kept together, in
        // the sorted order of the set.
        if (distance < best) {
            best = distance;
            nearest.clear();
        }
        if (distance == best)
            nearest.push_back(name);
    }
    return nearest;
}

}  // namespace duplora
