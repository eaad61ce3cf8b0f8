/*
 * Runs the program under the handlers that turn its ways of ending into an Ending, and keeps the
 * unsaved view when it ends abnormally. ViewRecovery refers to the live view and uses note_ as its
 * state: unset until keep is first called, set from then on. runOnConsole calls keep before any
 * report, since a report may wait for a key.
 */
#include "control/ProgramRun.h"

#include <exception>
#include <new>
#include <utility>

#include "console/Console.h"
#include "control/FatalReport.h"
#include "control/FileErrorRecoveryDialogue.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/Error.h"
#include "files/RecoveryFile.h"

namespace duplora {

ViewRecovery::ViewRecovery(const ViewInfo& view, std::string home)
    : view_(view), home_(std::move(home)) {}

void ViewRecovery::keep() {
    if (note_)
        return;
    // Set before the attempt, so that even an exception not caught below leaves the object marked
    // as done and no second attempt follows.
    note_ = std::string();
    try {
        note_ = keepUnsavedView(view_, home_);
    } catch (const std::exception&) {
        note_ = "duplora: the unsaved view could not be kept";
    }
    // Kept once: a crash from here on has nothing more to keep.
    clearCrashRecovery();
}

void ViewRecovery::keepReadyForCrash() {
    if (!note_)
        updateCrashRecovery(view_);
}

const std::string& ViewRecovery::note() const {
    static const std::string kNothing;
    return note_ ? *note_ : kNothing;
}

Ending runOnConsole(Console& console, ViewInfo& view, const ProgramSetup& setup,
                    ViewRecovery& recovery) {
    try {
        try {
            runProgram(console, view, setup);
            return Ending::Quit;
        } catch (const std::bad_alloc&) {
            // The inner try exists for this: an exception thrown from a handler is not seen by the
            // handlers beside it, but the outer ones catch it and report it as a numbered error.
            throw Error(ErrorNumber::OutOfStringSpace);
        }
    } catch (const BreakRequested&) {
        recovery.keep();
        finishFatalReport(console, setup.fatalReport);
    } catch (const Error& error) {
        recovery.keep();
        try {
            showUnrecoverableError(console, error, setup.fatalReport);
        } catch (const Error& nested) {
            // Default settings are not interactive, so this second report asks for no key after
            // the first one has failed.
            showUnrecoverableError(console, ErrorWhileHandling(nested.number()),
                                   FatalReportSettings{});
        }
        return Ending::Unrecoverable;
    }
    return Ending::LastScreenKept;
}

}  // namespace duplora
