#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <unistd.h>

#include "console/Console.h"
#include "console/CursesTerminal.h"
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

}  // namespace

int main() {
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
