#pragma once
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

// Places the marks of every --reads file on one window: each file's counts (readWindowReads)
// read as a bedMethyl file of those lines would be. A CRAM file's reference is --reference or
// the sequence's file. ToolFailure naming the file that stops it.
WindowReadsReport placeWindowReads(const ReadsOptions& reads, const std::string& sequenceName,
                                   const MarksWindow& window, MarkedRows& rows);

}  // namespace duplora
