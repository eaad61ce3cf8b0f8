#pragma once
#include <functional>
#include <iosfwd>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duplora {

class OptionReader;

// Exit statuses of both command-line tools: the work done (or help shown); a file that could
// not be read or written; a command line that makes no sense.
inline constexpr int kToolSucceeded = 0;
inline constexpr int kToolFailed = 1;
inline constexpr int kToolUsageError = 2;

// A command line that makes no sense, with the reason. Shown with a pointer to --help.
struct UsageError {
    explicit UsageError(std::string reason, std::string unknownOption = {})
        : reason(std::move(reason)), unknownOption(std::move(unknownOption)) {}
    std::string reason;
    // The option the tool does not know, as typed, for a "did you mean" from its help.
    std::string unknownOption;
};

// A run that cannot go on: where it stood, such as "cannot read the view file 'a.dpl'" or
// "'marks.bed', line 3" (empty when the reason says it all), and why. Names in both are
// escaped already.
struct ToolFailure {
    std::string where;
    std::string reason;
    int status = kToolFailed;
};

// One command-line tool: its name and help, and its two halves. takeArgument takes the
// argument the reader stands on (and any value of it) or refuses it; work checks the request
// as a whole and does it. Either raises UsageError or ToolFailure.
struct ToolCommand {
    std::string_view name;
    std::string_view help;
    std::function<void(OptionReader& options)> takeArgument;
    std::function<void(std::ostream& out, std::ostream& err)> work;
};

// Runs the tool on the arguments after the program's name: --help and --version go to out
// (the version is the project's), every complaint to err as one line that starts with the
// tool's name. Gives the exit status.
int runToolCommand(const ToolCommand& command, const std::vector<std::string>& arguments,
                   std::ostream& out, std::ostream& err);

// Text for a descriptor a line at a time: each line goes in one write when its newline
// comes, the rest of a line at sync or at the end. A tool's messages so reach standard error
// whole, not cut at every << as through the unbuffered std::cerr, so that the lines of tools
// run side by side into one log (xargs -P, a cluster's jobs) never run into one another, and
// a message costs one system call. Threads may write to it without a race, but a line put
// together by several writes may then take pieces of another thread's.
class LineAtATime : public std::streambuf {
public:
    explicit LineAtATime(int fd) : fd_(fd) {}
    ~LineAtATime() override;

protected:
    int overflow(int character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes the pending text up to its last newline, or all of it; false when a write fails.
    bool send(bool all);

    int fd_;
    std::mutex mutex_;
    std::string pending_;
};

// The whole of a tool's main: the arguments of the process to run (a command such as
// runExportCommand), standard output and standard error (a line at a time) as its out and err. A lack of memory
// or an output that cannot be written fails with a message naming the tool.
int runToolMain(int argc, char** argv, std::string_view name,
                int (*run)(const std::vector<std::string>& arguments, std::ostream& out,
                           std::ostream& err));

}  // namespace duplora
