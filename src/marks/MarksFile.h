#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "marks/MarkedRows.h"
#include "marks/MarksFileFailure.h"
#include "marks/MarksLine.h"
#include "marks/MethylCalls.h"

namespace duplora {

// Where the view's window lies in the reference: the sequence's name (empty for a GCG file,
// whose marks are matched by base numbers alone) and the positions it covers.
struct MarksWindow {
    std::string sequenceName;
    long firstPosition = 1;
    int length = 0;
    // The reference around the window, which bedMethyl calls are checked against; empty: no
    // check, and strand "." is taken as the C of a CpG.
    ReferenceBases reference;
};

// How a marks file was read and what its marks gave.
struct MarksFileReport {
    std::string name;
    MarksForm form = MarksForm::Table;
    // Read through its tabix index (only the window's lines), else streamed whole.
    bool indexed = false;
    // No line held data, so the form is unknown.
    bool empty = true;
    // The lines are the counts of a reads file's calls.
    bool fromReads = false;
    // The settings it was read with, which name what the counts mean.
    MarksSettings settings;
    MarksCount count;
};

// Reads the marks of one file into the rows. The form is recognised from the first line
// that holds data; a compressed file with an index beside it (NAME.tbi or NAME.csi) is read
// through htslib's tabix interface, only the lines about the window; any other file is
// streamed. Raises MarksFileFailure for a bad line, an unusable file or bedMethyl calls that
// do not match the reference, Error for a file that cannot be opened or read.
MarksFileReport readMarksFile(const std::string& name, const MarksSettings& settings,
                              const MarksWindow& window, MarkedRows& rows);

// Reads marks from lines held in memory, as a streamed file of that content would be read.
MarksFileReport readMarksText(const std::string& name, std::string_view text,
                              const MarksSettings& settings, const MarksWindow& window,
                              MarkedRows& rows);

// A line of a marks file kept for the windows: its number in the file, its text, and the
// positions it covers.
struct KeptMarksLine {
    long number = 0;
    std::string text;
    long firstPosition = 0;
    long lastPosition = 0;
};

// The kept lines of one sequence, for finding those that reach a window: their indices
// sorted by first position, each with the furthest last position of the lines below it in
// a balanced tree laid over that order (the middle of each range its root).
struct KeptSequenceLines {
    std::vector<std::size_t> byFirst;
    std::vector<long> furthest;
};

// A streamed marks file read once for many windows.
struct WindowMarksLines {
    // The file's form; linesRead counts every line, otherSequenceLines those on a sequence
    // that no window is on.
    MarksFileReport report;
    // The data lines that reach a window or lie within two bases of one (a call beside a
    // window may mark it), each kept once however many windows it reaches, in the file's order.
    std::vector<KeptMarksLine> lines;
    std::map<std::string, KeptSequenceLines, std::less<>> bySequence;

    // The kept lines that reach the window or lie within two bases of it, in the file's order.
    std::vector<const KeptMarksLine*> linesOf(const MarksWindow& window) const;
};

// Whether the file is read through its tabix index (compressed, with a .tbi or .csi beside
// it), else streamed: plain, plain gzip or bgzip without an index. Error when it cannot be
// opened.
bool isIndexedMarksFile(const std::string& name);

// Reads a marks file without an index (plain or gzip) once for all the windows, which must
// all name their sequence: every line is checked as one window alone checks it, and kept once
// when it reaches any.
// Raises MarksFileFailure for a bad line, or when no line is on the sequence of any window;
// Error for a file that cannot be opened or read.
WindowMarksLines readMarksForWindows(const std::string& name, const MarksSettings& settings,
                                     const std::vector<MarksWindow>& windows);

// Reads the lines kept for one window as that window alone reads the whole file: the same
// marks, the same checks of the calls, a failure naming the line by its number in the file.
MarksFileReport readKeptMarks(const std::string& name, MarksForm form,
                              const std::vector<const KeptMarksLine*>& lines,
                              const MarksSettings& settings, const MarksWindow& window,
                              MarkedRows& rows);

}  // namespace duplora
