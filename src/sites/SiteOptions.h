#pragma once
#include <string>
#include <vector>

#include "sites/SiteMarks.h"

namespace duplora {

// The sites duplora-build reads from the sequence: what --motif, --sites, --crispr and
// --enzyme ask for, in the order given.
struct SiteOptions {
    std::vector<SiteRequest> requests;
    // --list-enzymes: the enzyme table goes to standard output instead of a view.
    bool listEnzymes = false;
};

// The summary line of a request: "EcoRI G^AATT_C: 1 site: 0 forward, 0 reverse, 1 on both
// strands; 14 marks placed, 0 outside the window, 0 in conflict".
std::string siteSummaryText(const SiteReport& report);

// The enzyme table as --list-enzymes shows it, a line per enzyme: name, site, cuts.
std::string enzymeListText();

}  // namespace duplora
