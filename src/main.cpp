#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>
#include <langinfo.h>
#include <unistd.h>

#include "console/Console.h"
#include "console/CursesTerminal.h"
#include "control/CommandLine.h"
#include "control/FatalReport.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "files/FileErrorRecovery.h"

namespace {

using namespace duplora;

enum class Ending { Quit, LastScreenKept };

// Runs the program on the console; what it shows last decides how the terminal is left.
Ending runOnConsole(Console& console, ViewInfo& view, const ProgramSetup& setup) {
    try {
        try {
            runProgram(console, view, setup);
            return Ending::Quit;
        } catch (const std::bad_alloc&) {
            throw Error(ErrorNumber::OutOfStringSpace);
        }
    } catch (const BreakRequested&) {
        finishFatalReport(console, setup.fatalReport);
    } catch (const Error& error) {
        try {
            showUnrecoverableError(console, error, setup.fatalReport);
        } catch (const Error& nested) {
            showUnrecoverableError(console, ErrorWhileHandling(nested.number()), FatalReportSettings{});
        }
    }
    return Ending::LastScreenKept;
}

// Prints help or the version; the terminal is not touched. Gives the exit status.
int answerCommandLine(const CommandLine& commandLine) {
    std::cout << (commandLine.request == CommandLine::Request::Help ? helpText()
                                                                    : versionText(DUPLORA_VERSION));
    std::cout.flush();
    if (!std::cout) {
        std::cerr << kProgramName << ": cannot write to standard output\n";
        return 1;
    }
    return kCommandLineAnswered;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine commandLine;
    try {
        commandLine = parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const CommandLineError& wrong) {
        std::cerr << usageErrorText(wrong);
        return kCommandLineWrong;
    }
    if (commandLine.request != CommandLine::Request::Run)
        return answerCommandLine(commandLine);
    // The file name is in the user's encoding; the terminal then settles its own. Without a
    // locale (LANG unset, or C) names are taken as UTF-8, as the terminal's keys are.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::optional<std::string> startFile;
    if (commandLine.file)
        startFile = typedTextOfArgument(*commandLine.file);

    std::optional<CursesTerminal> terminal;
    try {
        terminal.emplace();
    } catch (const NoTerminal& failure) {
        std::fprintf(stderr, "duplora: %s\n", failure.what());
        return 1;
    }
    ViewInfo view;
    Console console{*terminal};
    ProgramSetup setup;
    setup.startFile = startFile;
    setup.fatalReport.interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    try {
        Ending ending = runOnConsole(console, view, setup);
        terminal->close(ending == Ending::Quit ? CursesTerminal::Farewell::ClearScreen
                                               : CursesTerminal::Farewell::KeepLastScreen);
    } catch (const TerminalClosed& closed) {
        terminal->close(CursesTerminal::Farewell::KeepLastScreen);
        std::signal(closed.signalNumber(), SIG_DFL);
        std::raise(closed.signalNumber());
    }
    return 0;
}
