#pragma once
#include <optional>
#include <string>
#include <vector>

#include "marks/MarksLine.h"
#include "sites/SiteMarks.h"

namespace duplora {

class OptionReader;

// The sites duplora-build reads from the sequence: what --motif, --sites, --crispr and
// --enzyme ask for, in the order given.
struct SiteOptions {
    std::vector<SiteRequest> requests;
    // --list-enzymes: the enzyme table goes to standard output instead of a view.
    bool listEnzymes = false;
};

// Takes the option the reader stands on, and its value, when it is one of the site options;
// false for any other argument. Raises UsageError for a value that makes no sense.
bool takeSiteOption(OptionReader& options, SiteOptions& sites);

// Takes --reagent NAME, --protected or --enhanced into the settings of the marks files still
// to come, and gives the option's name; nothing for any other argument. Raises UsageError
// for a reagent the table lacks.
std::optional<std::string> takeReagentOption(OptionReader& options, MarksSettings& settings);

// The summary line of a request: "EcoRI G^AATT_C: 1 site: 0 forward, 0 reverse, 1 on both
// strands; 14 marks placed, 0 outside the window, 0 in conflict".
std::string siteSummaryText(const SiteReport& report);

// The enzyme table as --list-enzymes shows it, a line per enzyme: name, site, cuts.
std::string enzymeListText();

}  // namespace duplora
