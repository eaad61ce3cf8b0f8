/*
 * Checks the command line twice: by calling the parser and its text helpers directly, and by
 * running the built program as a process. Tables of cases drive most of the checks, and each
 * failure shows the arguments or the expected text of its case. The direct tests look at parsed
 * values and exception texts, the process tests at exit statuses and at what arrives on the two
 * output streams.
 */
#include "control/CommandLine.h"

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/MessageText.h"
#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

using Request = CommandLine::Request;

// The arguments come without the program's name.
struct ParseCase {
    std::vector<std::string> arguments;
    Request request;
    const char* file;  // nullptr: none
};

// After "--" a word is a file even if it looks like an option. Help wins over a version request
// before it and over a second file, which without --help is an error in kWrong.
const ParseCase kParsed[] = {
    {{}, Request::Run, nullptr},
    {{"demo.seq"}, Request::Run, "demo.seq"},
    {{"-"}, Request::Run, "-"},
    {{"--", "--help"}, Request::Run, "--help"},
    {{"--", "-x"}, Request::Run, "-x"},
    {{"--help"}, Request::Help, nullptr},
    {{"-h"}, Request::Help, nullptr},
    {{"--version"}, Request::Version, nullptr},
    {{"--version", "--help"}, Request::Help, nullptr},
    {{"a.seq", "b.seq", "--help"}, Request::Help, nullptr},
};

TEST(ParseCommandLine, FileAndRequests) {
    for (const ParseCase& c : kParsed) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(c.request, parsed.request) << shown;
        EXPECT_EQ(c.file != nullptr, parsed.file.has_value()) << shown;
        // The check above does not stop the test, so this one keeps a missing file from being
        // dereferenced.
        if (c.file != nullptr && parsed.file) {
            EXPECT_EQ(c.file, *parsed.file) << shown;
        }
    }
}

struct WrongCase {
    std::vector<std::string> arguments;
    const char* reason;
};

// The last case holds a real escape byte, which must come back as the visible text \x1B, so that
// the message cannot steer a terminal.
const WrongCase kWrong[] = {
    {{"--colour"}, "unknown option '--colour'"},
    {{"-v"}, "unknown option '-v'"},
    {{"--help=all"}, "unknown option '--help=all'"},
    {{"a.seq", "b.seq"}, "one file at most, not also 'b.seq'"},
    {{"a.seq", "--", "b.seq"}, "one file at most, not also 'b.seq'"},
    {{"--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
};

TEST(ParseCommandLine, WrongOnesSayWhy) {
    for (const WrongCase& c : kWrong) {
        try {
            parseCommandLine(c.arguments);
            // Reached only when the parser throws nothing; without it a wrongly accepted command
            // line would pass unnoticed.
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const CommandLineError& wrong) {
            EXPECT_EQ(c.reason, std::string(wrong.what()));
        }
    }
}

struct QuotedCase {
    const char* argument;
    const char* quoted;
};

// Some literals are split before "2J" because a hex escape takes every hex digit that follows:
// unsplit, \x9B would swallow the 2.
constexpr QuotedCase kQuoted[] = {
    {"plain.seq", "'plain.seq'"},
    {"s\xC3\xA9q", "'s\xC3\xA9q'"},  // UTF-8 letters stay
    {"a\tb\x7F", "'a\\tb\\x7F'"},  // C0 and DEL
    {"x\xC2\x9B"
     "2J",
     "'x\\xC2\\x9B2J'"},  // CSI as a UTF-8 character
    {"x\x9B"
     "2J",
     "'x\\x9B2J'"},                // CSI as one byte, which is no UTF-8
    {"\xE2\x82", "'\\xE2\\x82'"},  // a sequence cut short
    {"\xC0\xAF", "'\\xC0\\xAF'"},  // an overlong slash
};

TEST(QuotedText, ControlBytesAreEscaped) {
    for (const QuotedCase& c : kQuoted)
        EXPECT_EQ(c.quoted, quotedText(c.argument)) << c.quoted;
}

TEST(TypedTextOfArgument, UtfEightBecomesThePcCharacterSet) {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    std::string saved = previous ? previous : "C";
    // The conversion is tested under a UTF-8 locale. If this one is missing, the locale is
    // unchanged and the test can stop without restoring it.
    ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, "C.UTF-8"));
    EXPECT_EQ("demo.seq", typedTextOfArgument("demo.seq"));
    EXPECT_EQ("s\x82q.seq", typedTextOfArgument("s\xC3\xA9q.seq"));  // é is 130 on the PC
    EXPECT_EQ("?.seq", typedTextOfArgument("\xE2\x82\xAC.seq"));     // the euro sign is not
    // A byte that is not UTF-8 gives one question mark, as do the three bytes of the euro sign
    // together.
    EXPECT_EQ("?x", typedTextOfArgument("\xFFx"));
    // The locale belongs to the whole process, so later tests would otherwise run under the
    // changed one.
    std::setlocale(LC_CTYPE, saved.c_str());
}

// The program as a plain process, without a terminal: help, the version and the complaints
// come on their streams with their statuses; a file needs the terminal and says so.
struct ProcessCase {
    std::vector<std::string> arguments;
    int status;
    const char* out;  // the start of standard output
    const char* err;  // the start of standard error
};

// Status 2 stands for a wrong command line and 1 for a missing terminal. The file that does not
// exist gets the same complaint as the existing ones.
const ProcessCase kProcesses[] = {
    {{"--help"}, 0, "Usage: duplora [FILE]\n\nDraws a stretch", ""},
    {{"--version"}, 0, "duplora 1.0\n", ""},
    {{"--bogus"},
     2,
     "",
     "duplora: unknown option '--bogus'\nUsage: duplora [FILE]\n"
     "Try 'duplora --help' for more information.\n"},
    {{"a.seq", "b.seq"}, 2, "", "duplora: one file at most, not also 'b.seq'\n"},
    {{"demo.seq"}, 1, "", "duplora: there is no terminal to run on\n"},
    {{"nosuch.seq"}, 1, "", "duplora: there is no terminal to run on\n"},
    {{"view.DPL"}, 1, "", "duplora: there is no terminal to run on\n"},
    {{}, 1, "", "duplora: there is no terminal to run on\n"},
};

TEST(CommandLineProgram, PlainProcess) {
    TempDir folder;
    folder.write("demo.seq", "Title\r\n ..\r\n acgt\r\n");
    folder.write(
        "view.DPL",
        "\"A\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
    for (const ProcessCase& c : kProcesses) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        ProcessResult result = runProcess(DUPLORA_PROGRAM, c.arguments, folder.path().string());
        EXPECT_EQ(c.status, result.status) << shown;
        // rfind from position 0 can match only at the start, so this compares a prefix.
        EXPECT_EQ(0u, result.out.rfind(c.out, 0)) << shown << "\n" << result.out;
        EXPECT_EQ(0u, result.err.rfind(c.err, 0)) << shown << "\n" << result.err;
        // An empty prefix matches any text, so a stream expected to be silent needs this exact
        // comparison.
        if (std::string(c.out).empty()) {
            EXPECT_EQ("", result.out) << shown;
        }
        if (std::string(c.err).empty()) {
            EXPECT_EQ("", result.err) << shown;
        }
    }
}

TEST(CommandLineProgram, HelpToAFullDiskFails) {
    TempDir folder;
    // Writing to /dev/full fails as on a full disk. The shell redirects standard output alone, so
    // the complaint still arrives on standard error, and the shell passes on the program's status.
    ProcessResult result =
        runProcess("/bin/sh", {"-c", std::string(DUPLORA_PROGRAM) + " --help >/dev/full"},
                   folder.path().string());
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("duplora: cannot write to standard output\n", result.err);
}

}  // namespace
}  // namespace duplora
