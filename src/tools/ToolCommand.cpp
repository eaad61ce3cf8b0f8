/*
 * Carries a tool from the process's arguments to its exit status and turns what it throws into
 * messages. runToolMain builds the argument list and the error stream and calls the given run
 * function; runToolCommand feeds the arguments to takeArgument, then shows help or the version or
 * calls work, and maps UsageError and ToolFailure to a complaint and a status. LineAtATime gathers
 * text in pending_ under mutex_ until a newline or a sync sends it.
 */
#include "tools/ToolCommand.h"

#include <iostream>
#include <new>
#include <ostream>

#include "core/MessageText.h"
#include "core/WriteAll.h"
#include "tools/OptionReader.h"

namespace duplora {
namespace {

void sayUsageError(const ToolCommand& command, const UsageError& usage, std::ostream& err) {
    err << command.name << ": " << usage.reason;
    if (!usage.unknownOption.empty()) {
        const std::vector<std::string> near = nearOptions(usage.unknownOption, command.help);
        for (std::size_t index = 0; index < near.size(); ++index)
            err << (index == 0 ? "; did you mean " : " or ") << quotedText(near[index]);
        if (!near.empty())
            err << "?";
    }
    err << "\n"
        << "Try '" << command.name << " --help' for more information.\n";
}

}  // namespace

LineAtATime::~LineAtATime() {
    std::lock_guard<std::mutex> hold(mutex_);
    // A last line without its newline is still pending and would be lost here; a destructor has no
    // result, so that of the write is dropped.
    send(true);
}

// Needs mutex_ held by the caller: a std::mutex must not be locked twice by one thread, so send
// does not lock it.
bool LineAtATime::send(bool all) {
    // Without a newline rfind gives npos, and npos + 1 wraps to 0: nothing to send yet. For
    // "ab\ncd" it is 2 + 1 = 3, so "ab\n" goes and "cd" waits.
    const std::size_t end = all ? pending_.size() : pending_.rfind('\n') + 1;
    if (end == 0)
        return true;
    const int failure = writeAll(fd_, std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
    return failure == 0;
}

int LineAtATime::overflow(int character) {
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(character) : traits_type::eof();
    const char text = traits_type::to_char_type(character);
    return xsputn(&text, 1) == 1 ? character : traits_type::eof();
}

std::streamsize LineAtATime::xsputn(const char* text, std::streamsize count) {
    std::lock_guard<std::mutex> hold(mutex_);
    pending_.append(text, static_cast<std::size_t>(count));
    if (std::string_view(text, static_cast<std::size_t>(count)).find('\n') == std::string_view::npos)
        return count;
    return send(false) ? count : 0;
}

int LineAtATime::sync() {
    std::lock_guard<std::mutex> hold(mutex_);
    return send(true) ? 0 : -1;
}

int runToolCommand(const ToolCommand& command, const std::vector<std::string>& arguments,
                   std::ostream& out, std::ostream& err) {
    OptionReader options(arguments);
    try {
        while (options.next())
            command.takeArgument(options);
        if (options.helpAsked()) {
            out << command.help;
            return kToolSucceeded;
        }
        if (options.versionAsked()) {
            out << command.name << " " << DUPLORA_VERSION << "\n";
            return kToolSucceeded;
        }
        command.work(out, err);
        return kToolSucceeded;
    } catch (const UsageError& usage) {
        sayUsageError(command, usage, err);
        return kToolUsageError;
    } catch (const ToolFailure& failure) {
        err << command.name << ": ";
        if (!failure.where.empty())
            err << failure.where << ": ";
        err << failure.reason << "\n";
        return failure.status;
    }
}

int runToolMain(int argc, char** argv, std::string_view name,
                int (*run)(const std::vector<std::string>& arguments, std::ostream& out,
                           std::ostream& err)) {
    LineAtATime errorLines(2);
    std::ostream err(&errorLines);
    try {
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        const int status = run(arguments, std::cout, err);
        // Text may still sit in the buffer, so the stream's state tells of a failed write only
        // after the flush; such a failure replaces even a status of 0.
        std::cout.flush();
        if (!std::cout) {
            err << name << ": cannot write to standard output\n";
            return kToolFailed;
        }
        return status;
    } catch (const std::bad_alloc&) {
        err << name << ": out of memory\n";
        return kToolFailed;
    }
}

}  // namespace duplora
