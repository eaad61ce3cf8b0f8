/*
 * Runs the program from command line to exit status. Help, version and usage errors are answered
 * before the terminal is opened; otherwise the terminal, the view and its recovery are set up in
 * turn and handed to the console run. Whichever way the run ends, the terminal is closed before
 * the recovery note is printed.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/Console.h"
#include "control/CommandLine.h"
#include "control/PlotDialogue.h"
#include "control/ProgramRun.h"
#include "control/ProgramSetup.h"
#include "core/ViewInfo.h"
#include "sequences/Htslib.h"
#include "files/RecoveryFile.h"
#include "terminal/CursesTerminal.h"

namespace {

using namespace duplora;

void sayOnStandardError(const std::string& line) {
    if (!line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Prints help or the version; the terminal is not touched. Gives the exit status.
int answerCommandLine(const CommandLine& commandLine) {
    std::cout << (commandLine.request == CommandLine::Request::Help ? helpText()
                                                                    : versionText(DUPLORA_VERSION));
    std::cout.flush();
    // Output is buffered, so a full disk or closed pipe may show only after the flush.
    if (!std::cout) {
        std::cerr << kProgramName << ": cannot write to standard output\n";
        return 1;
    }
    return kCommandLineAnswered;
}

}  // namespace

int main(int argc, char** argv) {
    quietHtslibLog();
    CommandLine commandLine;
    try {
        commandLine =
            parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const CommandLineError& wrong) {
        std::cerr << usageErrorText(wrong);
        return kCommandLineWrong;
    }
    if (commandLine.request != CommandLine::Request::Run)
        return answerCommandLine(commandLine);
    // The file name is in the user's encoding, the one the terminal then takes as well.
    takeLocaleCharacters();
    std::optional<std::string> startFile;
    if (commandLine.file)
        startFile = typedTextOfArgument(*commandLine.file);

    // Held in an optional so that it can be built inside the try block and still outlive it.
    std::optional<CursesTerminal> terminal;
    try {
        terminal.emplace();
    } catch (const NoTerminal& failure) {
        std::fprintf(stderr, "duplora: %s\n", failure.what());
        return 1;
    }
    ViewInfo view;
    const char* home = std::getenv("HOME");
    // A std::string cannot be made from a null pointer, so an unset HOME becomes an empty string.
    // The view is declared before the recovery that is given it, and so is destroyed after it.
    ViewRecovery recovery(view, home != nullptr ? home : "");
    prepareCrashRecovery(home != nullptr ? home : "");
    CursesTerminal::keepOnCrash(keepViewOnCrash);
    CrashReadyTerminal crashReady(*terminal, recovery);
    Console console{crashReady};
    ProgramSetup setup;
    setup.startFile = startFile;
    // Both ends must be terminals: with either input or output redirected, the report is not
    // interactive.
    setup.fatalReport.interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    setup.plot.serialDevices =
        serialDevicesFrom(std::getenv("DUPLORA_COM1"), std::getenv("DUPLORA_COM2"));
    try {
        Ending ending = runOnConsole(console, view, setup, recovery);
        terminal->close(ending == Ending::Quit ? CursesTerminal::Farewell::ClearScreen
                                               : CursesTerminal::Farewell::KeepLastScreen);
        sayOnStandardError(recovery.note());
        if (ending == Ending::Unrecoverable)
            return kUnrecoverableExitStatus;
    } catch (const TerminalClosed& closed) {
        // The view is kept first, as the signal raised below may end the process at once.
        recovery.keep();
        terminal->close(CursesTerminal::Farewell::KeepLastScreen);
        sayOnStandardError(recovery.note());
        // With the default action restored, raising the signal again ends the process by that
        // signal, so a parent shell sees the true cause instead of status 0.
        std::signal(closed.signalNumber(), SIG_DFL);
        std::raise(closed.signalNumber());
    }
    return 0;
}
