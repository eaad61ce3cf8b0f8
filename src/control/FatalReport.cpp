/*
 * Prints the last report of a run that an error ended, then waits for a key when someone is at the
 * terminal. showUnrecoverableError writes the number and message and hands over to
 * finishFatalReport, which can also be called alone to close a run that has no error to show.
 * Neither ends the program.
 */
#include "control/FatalReport.h"

#include <cstdio>
#include <string>
#include <thread>

#include "console/Console.h"
#include "control/FileErrorRecoveryDialogue.h"

namespace duplora {

void showUnrecoverableError(Console& console, const Error& error,
                            const FatalReportSettings& settings) {
    if (!dynamic_cast<const ErrorWhileHandling*>(&error)) {
        console.printText("Unrecoverable error--");
        console.printInteger(error.number(), LineEnd::Yes);
    }
    char address[16];
    // The low 16 bits of the error number become the second half: 53 gives "0E2C:0035", nine
    // characters and the terminating null, well within the 16 bytes.
    std::snprintf(address, sizeof address, "%04X:%04X", 0x0E2Cu,
                  static_cast<unsigned>(error.number()) & 0xFFFFu);
    console.printText("", LineEnd::Yes);
    console.printText(std::string(errorMessage(error.number())) + " in line 0 of module DUPLORA " +
                          " at address " + address,
                      LineEnd::Yes);
    finishFatalReport(console, settings);
}

void finishFatalReport(Console& console, const FatalReportSettings& settings) {
    if (settings.interactive) {
        console.printText("", LineEnd::Yes);
        console.printText("Hit any key to return to system");
        console.flush();
        std::this_thread::sleep_for(settings.pause);
        // Dropping keys after the pause also discards those typed during it, so only a fresh key
        // ends the wait.
        console.discardKeys();
        console.readAnyKey();
        console.printText("", LineEnd::Yes);
    }
    console.flush();
}

}  // namespace duplora
