#pragma once
#include <chrono>

#include "core/Error.h"

namespace duplora {

class Console;

// Whether the fatal report waits for a key: both standard input and output are terminals.
struct FatalReportSettings {
    bool interactive = false;
    std::chrono::milliseconds pause{700};
};

// "Unrecoverable error--" with the number (unless the error came while handling another),
// then the fatal report. The caller ends the program with status 0.
void showUnrecoverableError(Console& console, const Error& error,
                            const FatalReportSettings& settings);

// The close of the fatal report, also after Ctrl+C: "Hit any key to return to system", a
// pause, typeahead dropped and one key awaited, when the program runs interactively.
void finishFatalReport(Console& console, const FatalReportSettings& settings);

}  // namespace duplora
