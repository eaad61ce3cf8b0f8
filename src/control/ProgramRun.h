#pragma once
#include <optional>
#include <string>

#include "console/Terminal.h"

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
    // Takes the view's bytes ready for a crash's recovery file, until keep has been called.
    void keepReadyForCrash();
    // The line for standard error; empty when nothing was to be kept.
    const std::string& note() const;

private:
    const ViewInfo& view_;
    std::string home_;
    std::optional<std::string> note_;
};

// The terminal as the console sees it: before every screen shown and every wait for a key,
// that is after every change the user makes and before the user sees it made, the view's
// bytes are taken ready for a crash.
class CrashReadyTerminal : public Terminal {
public:
    CrashReadyTerminal(Terminal& terminal, ViewRecovery& recovery)
        : terminal_(terminal), recovery_(recovery) {}

    void show(const CellGrid& grid, CellPos cursor, bool cursorVisible) override {
        recovery_.keepReadyForCrash();
        terminal_.show(grid, cursor, cursorVisible);
    }
    void showPicture(const IndexedImage& picture) override { terminal_.showPicture(picture); }
    std::optional<KeyCode> nextKey(bool wait) override {
        recovery_.keepReadyForCrash();
        return terminal_.nextKey(wait);
    }
    void checkClosed() override { terminal_.checkClosed(); }

private:
    Terminal& terminal_;
    ViewRecovery& recovery_;
};

// Runs the program on the console until Quit, Ctrl+C or an unrecoverable error, which gets
// the fatal report. Ctrl+C and the error keep the unsaved view before the report waits for
// a key, so that a hang-up during that wait loses nothing. TerminalClosed passes on to the
// caller, which keeps the view itself.
Ending runOnConsole(Console& console, ViewInfo& view, const ProgramSetup& setup,
                    ViewRecovery& recovery);

}  // namespace duplora
