#include "tools/ToolCommand.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "export/ExportCommand.h"
#include "builder/BuildCommand.h"
#include "support/TempDir.h"
#include "tools/OptionReader.h"

namespace duplora {
namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// A tool that takes names and fails as told by the first: "usage", "failure", "nowhere",
// "quiet" (status 2 without a pointer to help); any other name succeeds and says so on out.
ToolRun runTestTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> names;
    const ToolCommand command{
        "test-tool", "Usage: test-tool NAME\n",
        [&names](OptionReader& options) {
            if (!options.atOperand())
                options.refuse();
            names.push_back(options.argument());
        },
        [&names](std::ostream& out, std::ostream&) {
            if (names.empty() || names[0] == "usage")
                throw UsageError{"a name is needed"};
            if (names[0] == "failure")
                throw ToolFailure{"cannot read 'failure'", "File not found (error 53)"};
            if (names[0] == "nowhere")
                throw ToolFailure{"", "nothing to do"};
            if (names[0] == "quiet")
                throw ToolFailure{"cannot tell", "why", kToolUsageError};
            out << "done\n";
        }};
    std::ostringstream out;
    std::ostringstream err;
    const int status = runToolCommand(command, arguments, out, err);
    return {status, out.str(), err.str()};
}

struct RunCase {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
};

const RunCase kRunCases[] = {
    {{"x"}, 0, "done\n", ""},
    {{"usage"},
     2,
     "",
     "test-tool: a name is needed\nTry 'test-tool --help' for more information.\n"},
    {{"-z"},
     2,
     "",
     "test-tool: unknown option '-z'\nTry 'test-tool --help' for more information.\n"},
    {{"failure"}, 1, "", "test-tool: cannot read 'failure': File not found (error 53)\n"},
    {{"nowhere"}, 1, "", "test-tool: nothing to do\n"},
    {{"quiet"}, 2, "", "test-tool: cannot tell: why\n"},
    // Help and the version answer before the work is checked; help comes first.
    {{"usage", "--help", "--version"}, 0, "Usage: test-tool NAME\n", ""},
    {{"--version"}, 0, "test-tool 1.0\n", ""},
    // A wrong option still counts when help is asked after it.
    {{"-z", "--help"},
     2,
     "",
     "test-tool: unknown option '-z'\nTry 'test-tool --help' for more information.\n"},
};

TEST(RunToolCommand, HelpVersionWorkAndEachFailure) {
    for (const auto& c : kRunCases) {
        const ToolRun run = runTestTool(c.arguments);
        EXPECT_EQ(c.status, run.status) << c.err;
        EXPECT_EQ(c.out, run.out) << c.err;
        EXPECT_EQ(c.err, run.err);
    }
}

// Names that are not UTF-8 reach the terminal escaped, the same in both tools: a name such
// as bad\xFF\xE9 would otherwise put its raw bytes on the terminal.
TEST(RunToolCommand, BothToolsEscapeANameThatIsNotUtf8) {
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    std::ostringstream out;
    std::ostringstream exportErr;
    EXPECT_EQ(1, runExportCommand({"bad\xFF\xE9.dpl", "x.svg"}, out, exportErr));
    EXPECT_EQ("duplora-export: cannot read the view file 'bad\\xFF\\xE9.dpl': File not found\n",
              exportErr.str());
    std::ostringstream buildErr;
    EXPECT_EQ(1, runBuildCommand({"bad\xFF\xE9.seq", "-o", "x.dpl"}, out, buildErr));
    EXPECT_EQ("duplora-build: cannot read the sequence 'bad\\xFF\\xE9.seq': its name has a "
              "character that the PC character set lacks\n",
              buildErr.str());
    std::ostringstream usageErr;
    EXPECT_EQ(2, runExportCommand({"view.dpl", "x.svg", "--legend", "C=\xC3(\xA9"}, out, usageErr));
    EXPECT_EQ("duplora-export: --legend 'C=\\xC3(\\xA9' has a control character or a byte that "
              "is not UTF-8\n"
              "Try 'duplora-export --help' for more information.\n",
              usageErr.str());
    EXPECT_EQ("", out.str());
}

// Nothing of a line reaches the descriptor before its newline, and then all of it at once;
// the rest goes at the end.
TEST(LineAtATime, ALineGoesWhenItEnds) {
    int ends[2];
    ASSERT_EQ(0, ::pipe2(ends, O_NONBLOCK));
    char got[256];
    {
        LineAtATime lines(ends[1]);
        std::ostream err(&lines);
        err << "duplora-build: " << "'marks.bed'" << ": " << 53 << " lines read";
        EXPECT_EQ(-1, ::read(ends[0], got, sizeof got));
        err << "\nduplora-build: wrote" << " the view";
        const ssize_t first = ::read(ends[0], got, sizeof got);
        EXPECT_EQ("duplora-build: 'marks.bed': 53 lines read\n",
                  std::string(got, first > 0 ? static_cast<std::size_t>(first) : 0));
    }
    const ssize_t rest = ::read(ends[0], got, sizeof got);
    EXPECT_EQ("duplora-build: wrote the view", std::string(got, rest > 0 ? static_cast<std::size_t>(rest) : 0));
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace duplora
