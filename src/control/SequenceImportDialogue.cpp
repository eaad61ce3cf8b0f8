#include "control/SequenceImportDialogue.h"

#include <string>

#include "console/Console.h"
#include "control/FileErrorRecoveryDialogue.h"
#include "core/ViewInfo.h"
#include "files/SequenceImport.h"
#include "files/SequenceRecord.h"

namespace duplora {

namespace {

std::string readSequenceFile(Console& console, ViewInfo& view) {
    auto showNameLine = [&](const std::string& nameLine) {
        console.printText("", LineEnd::Yes);
        console.printText(nameLine, LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText("           Processing sequence.  Please wait...", LineEnd::Yes);
        console.flush();
    };
    return withFileErrorRecovery(console, view, [&] {
               return readSequenceRecord(view.sourceFileName, showNameLine);
           }).bases;
}

}  // namespace

void importSequence(Console& console, ViewInfo& view) {
    console.printText("", LineEnd::Yes);
    view.sourceFileName = console.readLine(kImportFilePrompt);
    importSequenceFile(console, view);
}

void importSequenceFile(Console& console, ViewInfo& view) {
    std::string sequence = readSequenceFile(console, view);
    for (;;) {
        console.printText("", LineEnd::Yes);
        console.printText("DUPLORA uses an 80 base pair range for viewing. Select the starting",
                          LineEnd::Yes);
        console.printText("base to use.  ", LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        int start = console.readInteger("                Begin (* 1 *)   :  ", QuestionMark::No);
        view.forwardStrand = sequenceWindow(sequence, start);
        console.printText("", LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText(view.forwardStrand, LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText("Is this the nucleotide sequence you wish to view?  Press", LineEnd::Yes);
        console.printText("'Y' to continue, any other letter to reenter start point. ",
                          LineEnd::Yes);
        unsigned char answer = console.readKey();
        if (answer == 'Y' || answer == 'y')
            return;
    }
}

}  // namespace duplora
