#include "control/SequenceImportDialogue.h"

#include <optional>
#include <string>

#include "console/Console.h"
#include "control/FileErrorRecoveryDialogue.h"
#include "core/CodePage437.h"
#include "core/Error.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "sequences/SequenceName.h"
#include "sequences/SequenceRecord.h"

namespace duplora {
namespace {

SequenceRecord openSequenceFile(Console& console, ViewInfo& view) {
    // Passed to the reader as a callback, so the name line can appear while the open is still in
    // progress; the flush puts the wait message on the screen before the remaining work.
    auto showNameLine = [&](const std::string& nameLine) {
        console.printText("", LineEnd::Yes);
        console.printText(nameLine, LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText("           Processing sequence.  Please wait...", LineEnd::Yes);
        console.flush();
    };
    // The lambda captures by reference and reads sourceFileName on each call, so a retry opens the
    // name just typed and not the one that failed.
    return withFileErrorRecovery(
        console, view, [&] { return openSequenceRecord(view.sourceFileName, showNameLine); });
}

std::string startPrompt(const SequenceRecord& record) {
    return "                Begin (* " + positionText(record.firstPosition) + " *)   :  ";
}

// Below a refused answer, as "Redo from start" stands: an empty row, then the line.
void printRange(Console& console, const SequenceRecord& record) {
    console.printText("", LineEnd::Yes);
    console.printText("Choose a first base from " + positionText(record.firstPosition) + " to " +
                          positionText(record.lastPosition) + ".",
                      LineEnd::Yes);
}

// A GCG base number, read as the import always has: a number of -32768 to 32767, an empty
// answer or 0 the first base.
std::int64_t readGcgStart(Console& console, const SequenceRecord& record) {
    for (;;) {
        int start = console.readInteger(startPrompt(record), QuestionMark::No);
        // A sequence without a base gives the empty window at any start.
        if (start >= 0 || record.positionCount() <= 0)
            return start <= 0 ? 1 : start;
        printRange(console, record);
    }
}

std::int64_t readReferenceStart(Console& console, const SequenceRecord& record) {
    for (;;) {
        std::string answer = console.readLine(startPrompt(record));
        // An empty optional means the answer was not a position; that is told apart from a
        // position outside the record, which gets the range line instead.
        std::optional<std::int64_t> start = typedPosition(answer);
        if (!start) {
            console.printText("", LineEnd::Yes);
            console.printText("Redo from start", LineEnd::Yes);
            continue;
        }
        // The answer's text is tested, not its value, so a typed 0 is not mistaken for an empty
        // answer and still has to lie in the record's range.
        if (answer.find_first_not_of(" \t") == std::string::npos)
            return record.firstPosition;
        // A record without a base gives the empty window at any start.
        if (record.positionCount() <= 0 ||
            (*start >= record.firstPosition && *start <= record.lastPosition))
            return *start;
        printRange(console, record);
    }
}

}  // namespace

// A window of a reference record starts with where it lies, as duplora-build writes it, so
// that the view, its plot and its figure say which stretch of the genome they show; the screen
// view then has no empty comment to put its column ruler in. A GCG file keeps an empty
// comment: its base numbers are the ruler's.
std::string windowComment(const SequenceRecord& record, std::int64_t start,
                          const std::string& bases) {
    if (record.format == SequenceFormat::Gcg || bases.empty() || record.recordName.empty())
        return {};
    const auto last = start + static_cast<std::int64_t>(bases.size()) - 1;
    return pcTextOrQuestionMarks(referenceLocation(record.recordName, start, last))
        .substr(0, kColumns);
}

// The two formats differ in what they accept: GCG starts go through readInteger and count from 1,
// while the others are parsed as 64-bit positions and checked against the record's own first and
// last.
std::int64_t readWindowStart(Console& console, const SequenceRecord& record) {
    if (record.format == SequenceFormat::Gcg)
        return readGcgStart(console, record);
    return readReferenceStart(console, record);
}

void importSequence(Console& console, ViewInfo& view) {
    console.printText("", LineEnd::Yes);
    view.sourceFileName = console.readLine(kImportFilePrompt);
    importSequenceFile(console, view);
}

void importSequenceFile(Console& console, ViewInfo& view) {
    SequenceRecord record = openSequenceFile(console, view);
    for (;;) {
        console.printText("", LineEnd::Yes);
        console.printText("DUPLORA uses an 80 base pair range for viewing. Select the starting",
                          LineEnd::Yes);
        // A GCG file keeps its lines as they always were; a record of a reference file says
        // which positions it holds, since they need not start at 1 or end near it.
        console.printText(record.format == SequenceFormat::Gcg
                              ? std::string("base to use.  ")
                              : "base to use, from " + positionText(record.firstPosition) +
                                    " to " + positionText(record.lastPosition) + ".  ",
                          LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        std::int64_t start = readWindowStart(console, record);
        view.forwardStrand = record.readBases(start, kColumns);
        if (record.format != SequenceFormat::Gcg) {
            view.windowRecord = record.recordName;
            view.windowFirstPosition = start;
        }
        console.printText("", LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText(view.forwardStrand, LineEnd::Yes);
        console.printText("", LineEnd::Yes);
        console.printText("Is this the nucleotide sequence you wish to view?  Press", LineEnd::Yes);
        console.printText("'Y' to continue, any other letter to reenter start point. ",
                          LineEnd::Yes);
        unsigned char answer = console.readKey();
        if (answer == 'Y' || answer == 'y') {
            view.commentLine = windowComment(record, start, view.forwardStrand);
            return;
        }
    }
}

}  // namespace duplora
