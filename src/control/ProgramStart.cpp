/*
 * Takes the program from its first screen to the Options Menu. The view is filled either from the
 * start file, whose kind picks the reader, or from the file the user names after choosing 1 or 2.
 * Both ways meet in runProgram, which derives the reverse strand and records the view's bytes
 * before the menu can change anything.
 */
#include "control/ProgramStart.h"

#include <string>
#include <string_view>

#include "console/Console.h"
#include "control/OptionsMenu.h"
#include "control/ProgramSetup.h"
#include "control/SequenceImportDialogue.h"
#include "control/ViewFileDialogue.h"
#include "core/ViewInfo.h"
#include "files/StartFileKind.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

void showStartScreen(Console& console) {
    console.clearScreen();
    console.locate(5);
    console.printText("                                  DUPLORA", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("The input sequence can be from a GCG formatted sequence file, or from a  ",
                      LineEnd::Yes);
    console.printText("file previously saved with DUPLORA.", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("Options:  1) GCG Sequence file.", LineEnd::Yes);
    console.printText("          2) DUPLORA file.", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("Choose:   (1  or  2) ");
}

// A question of a reader, answered with the name as if it had been typed.
void showTypedAnswer(Console& console, std::string_view prompt, const std::string& name) {
    console.printText("", LineEnd::Yes);
    console.printText(std::string(prompt) + name, LineEnd::Yes);
}

}  // namespace

char runStartScreen(Console& console) {
    showStartScreen(console);
    for (;;) {
        // Other keys are ignored without a message, and the screen is not drawn again.
        unsigned char key = console.readKey();
        if (key == '1' || key == '2')
            return static_cast<char>(key);
    }
}

void openStartFile(Console& console, ViewInfo& view, const std::string& name) {
    showStartScreen(console);
    // The name has to be in the view before either reader runs, because they take it from there
    // and ask nothing first.
    view.sourceFileName = name;
    if (startFileKindOf(name) == StartFileKind::ViewFile) {
        showTypedAnswer(console, kLoadFilePrompt, name);
        loadNamedViewFile(console, view);
    } else {
        showTypedAnswer(console, kImportFilePrompt, name);
        importSequenceFile(console, view);
    }
}

void runProgram(Console& console, ViewInfo& view, const ProgramSetup& setup) {
    if (setup.startFile) {
        openStartFile(console, view, *setup.startFile);
    } else if (runStartScreen(console) == '1') {
        importSequence(console, view);
    } else {
        loadViewFile(console, view);
    }
    // Done after every way of opening, so the reverse strand always follows from the forward
    // strand just read.
    view.reverseStrand = complementStrand(view.forwardStrand);
    // Taken once both strands are in place and before the first edit, so the bytes describe the
    // view as it was opened.
    view.savedBytes = viewFileBytes(view);
    runOptionsMenu(console, view, setup);
}

}  // namespace duplora
