#pragma once
#include <string>
#include <utility>

#include "console/Console.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "sequences/SequenceName.h"

namespace duplora {

// An error raised while another was being handled: the fatal report then goes without the
// "Unrecoverable error--" line.
class ErrorWhileHandling : public Error {
public:
    explicit ErrorWhileHandling(int number) : Error(number) {}
};

// Whether the file-error dialogue takes this error: 52, 53 and 64.
bool isRecoverableFileError(int number);

// The dialogue after a failed open: "File NAME not found." (or, for a record the file does
// not hold, the line that says so) and a new sourceFileName read with readField.
void askForSourceFileAgain(Console& console, ViewInfo& view, const std::string& missing = {});

// Runs the operation (an open of sourceFileName, read afresh each time); while it fails with
// 52, 53 or 64, asks for the name again and runs it again. Other errors pass on to main.
template <class Operation>
auto withFileErrorRecovery(Console& console, ViewInfo& view, Operation&& operation)
    -> decltype(operation()) {
    for (;;) {
        std::string missing;
        try {
            return operation();
        } catch (const RecordNotFound& notFound) {
            missing = notFound.line();
        } catch (const Error& error) {
            if (!isRecoverableFileError(error.number()))
                throw;
        }
        try {
            askForSourceFileAgain(console, view, missing);
        } catch (const ErrorWhileHandling&) {
            throw;
        } catch (const Error& nested) {
            throw ErrorWhileHandling(nested.number());
        }
    }
}

// After an output action failed (save, plot): the error's message on the screen and a key
// awaited (keys typed before are dropped), so that the user goes back to the Options Menu
// with the view kept.
void reportActionFailure(Console& console, const Error& error);

}  // namespace duplora
