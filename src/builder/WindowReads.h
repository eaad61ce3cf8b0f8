#pragma once
#include <functional>
#include <string>
#include <vector>

#include "marks/MarksFile.h"
#include "reads/ReadsOptions.h"

namespace duplora {

// What the --reads files gave one window.
struct WindowReadsReport {
    // How each file's counts were placed, as a bedMethyl file of them is read.
    std::vector<MarksFileReport> reports;
    // A summary line of each file's reads and calls.
    std::vector<std::string> lines;
    // The counts of all, as bedMethyl lines.
    std::string pileup;
};

// Gives the counts of --reads file number `index` for a window as readWindowReads does, with
// the reference a CRAM file's bases come from: read for the window, or counted already with
// other windows.
using WindowReadsCounter = std::function<WindowReads(
    std::size_t index, const std::string& referenceName, const MarksWindow& window)>;

// Places the marks of every --reads file on one window: each file's counts (through count,
// readWindowReads when empty) read as a bedMethyl file of those lines would be. A CRAM file's
// reference is --reference or the sequence's file. ToolFailure naming the file that stops it.
WindowReadsReport placeWindowReads(const ReadsOptions& reads, const std::string& sequenceName,
                                   const MarksWindow& window, MarkedRows& rows,
                                   const WindowReadsCounter& count = {});

// The file a CRAM file's bases come from for a sequence: --reference, or the sequence's file.
std::string readsReferenceName(const ReadsOptions& reads, const std::string& sequenceName);

}  // namespace duplora
