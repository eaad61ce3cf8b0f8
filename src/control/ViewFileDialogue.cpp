/*
 * Carries out the two console dialogues that write the view to a file and fill it from one. Saving
 * turns the view into bytes, replaces the file with them and remembers them in the view; an Error
 * along the way is reported here and goes no further. Loading is split in two: loadViewFile only
 * puts the typed name in view.sourceFileName, and loadNamedViewFile reads whatever name stands
 * there, so a caller that sets the name itself can skip the question.
 */
#include "control/ViewFileDialogue.h"

#include <string>
#include <string_view>
#include <utility>

#include "console/Console.h"
#include "control/FileErrorRecoveryDialogue.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "files/FileAccess.h"
#include "sequences/OutputFileName.h"
#include "files/ReplacingFile.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

constexpr std::string_view kSaveExplanation[] = {
    "DUPLORA will save the current view information to a file.  Please, enter a",
    "name (eight letters or less) for the file.  The extension '.DPL' is appended",
    "to the name.  By including a file extension in the name, the .DPL default",
    "will not be used.  If more than eight characters are entered, without an",
    "extension, DUPLORA will use only the first eight. Press <ENTER> for default.",
};

}  // namespace

void saveViewFile(Console& console, ViewInfo& view) {
    console.clearScreen();
    console.printText("", LineEnd::Yes);
    for (std::string_view line : kSaveExplanation)
        console.printText(line, LineEnd::Yes);
    // Both are declared outside the try block because the closing messages need them after it.
    std::string name;
    BackupOutcome backup = BackupOutcome::AsAsked;
    try {
        std::string defaultName = defaultViewFileName(view);
        console.printText("File name: (* " + defaultName + " *)");
        std::string typed = console.readField("", QuestionMark::Yes);
        // An empty answer takes the default name exactly as it was shown; only a typed name goes
        // through outputFileName.
        name = typed.empty() ? defaultName
                             : outputFileName(typed, viewOutputStem(view), "DPL");
        std::string bytes = viewFileBytes(view);
        // The default name makes replacing a day's work easy: the old view stays as NAME~.
        backup = replaceFile(name, bytes, NameForm::Typed, Backup::Kept);
        // Set only once replaceFile has returned, so a failed save leaves the earlier savedBytes
        // in place.
        view.savedBytes = std::move(bytes);
    } catch (const Error& error) {
        reportActionFailure(console, error);
        return;
    }
    console.printText("", LineEnd::Yes);
    // The name as it is on the disk, where case matters.
    console.printText(" The file, " + name + ", has been saved.", LineEnd::Yes);
    if (backup == BackupOutcome::AnotherUsersLeft)
        console.printText(" " + name + "~ belongs to another user: no backup was made.",
                          LineEnd::Yes);
    console.printText(" Press any key to return to the Options Menu.");
    console.waitKey();
}

void loadViewFile(Console& console, ViewInfo& view) {
    console.printText("", LineEnd::Yes);
    view.sourceFileName = console.readField(kLoadFilePrompt, QuestionMark::No);
    loadNamedViewFile(console, view);
}

void loadNamedViewFile(Console& console, ViewInfo& view) {
    // The name is read from the view on each call, so a retry opens the name the view holds by
    // then.
    ViewRecords records = withFileErrorRecovery(console, view, [&view] {
        InputFile file(view.sourceFileName);
        FileByteSource source(file);
        ViewRecordReader reader(source);
        return readViewRecords(reader);
    });
    // Reached only when the records were read completely; an error thrown while reading leaves the
    // strands as they were.
    storeViewRecords(records, view);
    view.sourceIsViewFile = true;
}

}  // namespace duplora
