/*
 * Holds the screen side of error handling: which file errors may be retried, the question for
 * another name, the fatal report and the message after a failed action. askForSourceFileAgain only
 * stores the new name in the view, so the caller has to try the open again. The two report
 * functions work as a pair, the first ending in the second, while reportActionFailure returns to a
 * program that goes on.
 */
#include "control/FileErrorRecovery.h"

#include <cstdio>
#include <thread>

#include "control/Text.h"

namespace duplora {

bool isRecoverableFileError(int number) {
    return number == static_cast<int>(ErrorNumber::BadFileNameOrNumber) ||
           number == static_cast<int>(ErrorNumber::FileNotFound) ||
           number == static_cast<int>(ErrorNumber::BadFileName);
}

void askForSourceFileAgain(Console& console, ViewInfo& view) {
    console.printText("", LineEnd::Yes);
    console.printText("File ");
    console.printText(upperCase(view.sourceFileName));
    console.printText(" not found.", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("If the file is in another path, be sure to include the full pathname,",
                      LineEnd::Yes);
    // The answer replaces the old name unchecked; a wrong one shows up only when the file is next
    // opened.
    view.sourceFileName =
        console.readField("check the spelling, and reenter the file to use: ", QuestionMark::No);
}

void showUnrecoverableError(Console& console, const Error& error,
                            const FatalReportSettings& settings) {
    // The pointer form of dynamic_cast gives null for other error types instead of throwing, so an
    // ordinary error gets the number line and a nested one skips it.
    if (!dynamic_cast<const ErrorWhileHandling*>(&error)) {
        console.printText("Unrecoverable error--");
        console.printInteger(error.number(), LineEnd::Yes);
    }
    char address[16];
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
        // Without this flush the prompt could stay unseen while the thread sleeps.
        console.flush();
        std::this_thread::sleep_for(settings.pause);
        console.discardKeys();
        console.readKey();
        console.printText("", LineEnd::Yes);
    }
    // Stands outside the condition so that a run with redirected input or output also gets its
    // report written out.
    console.flush();
}

void reportActionFailure(Console& console, const Error& error) {
    console.printText("", LineEnd::Yes);
    console.printText(std::string(errorMessage(error.number())), LineEnd::Yes);
    console.printText(" Press any key to return to the Options Menu.");
    // Keys typed while the action was busy (a plotter's long wait, say) would take the
    // message away before it could be read.
    console.discardKeys();
    console.waitKey();
}

}  // namespace duplora
