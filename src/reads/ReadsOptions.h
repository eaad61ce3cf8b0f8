#pragma once
#include <optional>
#include <string>
#include <vector>

#include "marks/MarksLine.h"
#include "reads/ReadsPileup.h"

namespace duplora {

// A --reads file, with the bedMethyl settings (--code, --high, --low, --min-coverage,
// --place) given before it, which place the marks of its counts.
struct ReadsSource {
    std::string name;
    MarksSettings marks;
};

// What the reads options ask for.
struct ReadsOptions {
    std::vector<ReadsSource> sources;
    // How every --reads file is counted.
    ReadsSettings settings;
    // The FASTA file a CRAM file's bases come from; else the sequence's file.
    std::optional<std::string> reference;
    // Where the window's counts go as bedMethyl: a file, or "-" for standard output.
    std::optional<std::string> pileupOut;
};

// The summary line of a reads file's reads and calls: "30 reads used, 3 passed by
// (2 secondary, 1 supplementary); 2400 calls counted, 120 filtered below 0.5".
std::string readsSummaryText(const ReadsSummary& summary);

}  // namespace duplora
