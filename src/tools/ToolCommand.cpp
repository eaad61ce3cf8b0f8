#include "tools/ToolCommand.h"

#include <iostream>
#include <new>
#include <ostream>

#include "core/MessageText.h"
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
    try {
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        const int status = run(arguments, std::cout, std::cerr);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << name << ": cannot write to standard output\n";
            return kToolFailed;
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << name << ": out of memory\n";
        return kToolFailed;
    }
}

}  // namespace duplora
