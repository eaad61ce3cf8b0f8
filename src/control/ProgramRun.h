#pragma once
#include <optional>
#include <string>

namespace duplora {

class Console;
struct ProgramSetup;
struct ViewInfo;

// How the run ended: Quit clears the screen; after Ctrl+C or an unrecoverable error the
// last screen, with its report, stays.
enum class Ending { Quit, LastScreenKept, Unrecoverable };

// The exit status of a run that an unrecoverable error ended; every other run ends with 0.
inline constexpr int kUnrecoverableExitStatus = 1;

// The unsaved view kept at most once, on the first way out that is not Quit, and the line
// that says so on standard error once the terminal is restored.
class ViewRecovery {
public:
    // home: where the view goes when the current folder takes no new file ("" for nowhere).
    ViewRecovery(const ViewInfo& view, std::string home);

    // Writes the recovery file if the view holds unsaved changes; later calls do nothing.
    void keep();
    // The line for standard error; empty when nothing was to be kept.
    const std::string& note() const;

private:
    const ViewInfo& view_;
    std::string home_;
    std::optional<std::string> note_;
};

// Runs the program on the console until Quit, Ctrl+C or an unrecoverable error, which gets
// the fatal report. Ctrl+C and the error keep the unsaved view before the report waits for
// a key, so that a hang-up during that wait loses nothing. TerminalClosed passes on to the
// caller, which keeps the view itself.
Ending runOnConsole(Console& console, ViewInfo& view, const ProgramSetup& setup,
                    ViewRecovery& recovery);

}  // namespace duplora
