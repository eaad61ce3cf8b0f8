#include "control/ProgramStart.h"

#include "console/Console.h"
#include "control/OptionsMenu.h"
#include "control/ProgramSetup.h"
#include "core/ViewInfo.h"
#include "files/SequenceImport.h"
#include "files/ViewFile.h"

namespace duplora {

char runStartScreen(Console& console) {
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
    for (;;) {
        unsigned char key = console.readKey();
        if (key == '1' || key == '2')
            return static_cast<char>(key);
    }
}

void runProgram(Console& console, ViewInfo& view, const ProgramSetup& setup) {
    char source = runStartScreen(console);
    if (source == '1')
        importSequence(console, view);
    else
        loadViewFile(console, view);
    view.reverseStrand = complementStrand(view.forwardStrand);
    runOptionsMenu(console, view, setup);
}

}  // namespace duplora
