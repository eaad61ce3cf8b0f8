#include "tools/OptionReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// What a tool that knows --flag, --value and -v sees of a command line, one word per argument:
// "file:NAME", "flag", "value:VALUE", "v:VALUE"; then "help" and "version" when asked.
std::vector<std::string> seen(const std::vector<std::string>& arguments) {
    OptionReader options(arguments);
    std::vector<std::string> words;
    while (options.next()) {
        if (options.atOperand())
            words.push_back("file:" + options.argument());
        else if (options.flag("--flag"))
            words.push_back("flag");
        else if (auto value = options.value("--value"))
            words.push_back("value:" + *value);
        else if (auto shortValue = options.value("-v"))
            words.push_back("v:" + *shortValue);
        else
            options.refuse();
    }
    if (options.helpAsked())
        words.push_back("help");
    if (options.versionAsked())
        words.push_back("version");
    return words;
}

struct ReadCase {
    std::vector<std::string> arguments;
    std::vector<std::string> seen;
};

const ReadCase kReadCases[] = {
    {{"a", "--flag", "b"}, {"file:a", "flag", "file:b"}},
    {{"--value", "5", "--value=6", "--value="}, {"value:5", "value:6", "value:"}},
    // A value is taken as it stands, even when it looks like an option.
    {{"--value", "--flag", "-v", "-x"}, {"value:--flag", "v:-x"}},
    {{"-", "--", "--flag", "-h", "--"}, {"file:-", "file:--flag", "file:-h", "file:--"}},
    {{"-h", "x", "--version", "--help"}, {"file:x", "help", "version"}},
    {{"--value=a=b"}, {"value:a=b"}},
};

TEST(OptionReader, OperandsOptionsAndValuesInTheirOrder) {
    for (const auto& c : kReadCases)
        EXPECT_EQ(c.seen, seen(c.arguments)) << testing::PrintToString(c.arguments);
}

struct RefusedCase {
    std::vector<std::string> arguments;
    std::string reason;
};

const RefusedCase kRefusedCases[] = {
    {{"--value"}, "--value needs a value"},
    {{"a", "-v"}, "-v needs a value"},
    // Only a long option takes its value after '='.
    {{"-v=3"}, "unknown option '-v=3'"},
    {{"--flag=1"}, "unknown option '--flag=1'"},
    {{"--val=1"}, "unknown option '--val=1'"},
    {{"--valuex"}, "unknown option '--valuex'"},
    {{"--\x1B[2J"}, "unknown option '--\\x1B[2J'"},
};

TEST(OptionReader, RefusesWhatNoOptionTakes) {
    for (const auto& c : kRefusedCases) {
        try {
            seen(c.arguments);
            ADD_FAILURE() << c.reason;
        } catch (const UsageError& usage) {
            EXPECT_EQ(c.reason, usage.reason);
        }
    }
}

// A help text's options as both tools lay them out: in the usage lines, in brackets, and at
// the start of each option's line.
constexpr const char* kHelpWithOptions =
    "Usage: tool SEQUENCE [--start N] (--marks FILE|--reads FILE) -o VIEW\n"
    "  --reads FILE       a BAM or CRAM file\n"
    "  --reagent NAME     a reagent; not--hidden, a-word or e-mail\n"
    "  --reference FASTA  the reference\n"
    "  --high PERCENT     closed circle\n"
    "  --low PERCENT      open circle\n"
    "  --min-coverage N   coverage\n"
    "  -o FILE, -j N      output, threads\n"
    "  [--centre]         centred\n";

TEST(NearOptions, TheNearestOptionsOfTheHelp) {
    struct Case {
        const char* typed;
        std::vector<std::string> near;
    };
    const Case cases[] = {
        {"--read", {"--reads"}},
        {"--read=calls.bam", {"--reads"}},
        {"--center", {"--centre"}},
        {"--hihg", {"--high"}},
        {"--lwo", {"--low"}},
        {"--min-covrage", {"--min-coverage"}},
        {"--mark", {"--marks"}},
        {"--strat", {"--start"}},
        // One edit from --high, two from --low: only the nearest is offered.
        {"--hgh", {"--high"}},
        {"--xyzzy", {}},
        // A single letter, or two, is as near to every other short option.
        {"-x", {}},
        {"--ow", {}},
        // Words of the text that are no options are never offered.
        {"--hidden", {}},
        {"-word", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.near, nearOptions(c.typed, kHelpWithOptions)) << c.typed;
}

}  // namespace
}  // namespace duplora
