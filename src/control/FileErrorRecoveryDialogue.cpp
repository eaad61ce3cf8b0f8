/*
 * Carries the dialogues for file errors that the user can answer. isRecoverableFileError selects
 * the errors that withFileErrorRecovery retries, and askForSourceFileAgain supplies the name for
 * the next attempt through the view. reportActionFailure serves actions that are given up instead:
 * it shows the message and waits for a key.
 */
#include "control/FileErrorRecoveryDialogue.h"

#include "core/Text.h"
#include "files/FileName.h"
#include "files/ReplacingFile.h"

namespace duplora {

bool isRecoverableFileError(int number) {
    return number == static_cast<int>(ErrorNumber::BadFileNameOrNumber) ||
           number == static_cast<int>(ErrorNumber::FileNotFound) ||
           number == static_cast<int>(ErrorNumber::BadFileName);
}

void askForSourceFileAgain(Console& console, ViewInfo& view, const std::string& missing) {
    console.printText("", LineEnd::Yes);
    // An empty text means that the file itself could not be opened, so the line is built from the
    // name; otherwise the caller's line explains what the file lacks.
    if (missing.empty()) {
        console.printText("File ");
        console.printText(upperCase(view.sourceFileName));
        console.printText(" not found.", LineEnd::Yes);
    } else {
        console.printText(missing, LineEnd::Yes);
    }
    console.printText("", LineEnd::Yes);
    console.printText("If the file is in another path, be sure to include the full pathname,",
                      LineEnd::Yes);
    view.sourceFileName =
        console.readField("check the spelling, and reenter the file to use: ", QuestionMark::No);
}

void reportActionFailure(Console& console, const Error& error) {
    console.printText("", LineEnd::Yes);
    console.printText(std::string(errorMessage(error.number())), LineEnd::Yes);
    // Only this error type carries a link name, hence the test of the type and not of the number;
    // the extra line follows the general message.
    if (const auto* link = dynamic_cast<const ForeignLink*>(&error))
        console.printText(" " + typedFileName(link->link()) +
                              " is another user's link in a shared folder: it is not followed.",
                          LineEnd::Yes);
    console.printText(" Press any key to return to the Options Menu.");
    // Keys typed while the action was busy (a plotter's long wait, say) would take the
    // message away before it could be read.
    console.discardKeys();
    console.waitKey();
}

}  // namespace duplora
