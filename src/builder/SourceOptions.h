#pragma once
#include <optional>
#include <string>

#include "marks/MarksLine.h"
#include "reads/ReadsOptions.h"
#include "sites/SiteOptions.h"

namespace duplora {

class OptionReader;

// Takes the option the reader stands on, and its value, when it is a setting of the marks and
// reads files still to come (--place, --symbol, --code, --high, --low, --min-coverage,
// --reagent, --protected, --enhanced), into the settings; gives the option's name, nothing
// for any other argument. Raises UsageError for a value that makes no sense.
std::optional<std::string> takeMarksSetting(OptionReader& options, MarksSettings& settings);

// Takes the option the reader stands on, and its value, when it is one of --reads,
// --reference, --filter-threshold, --min-mapq, --cpg, --combine-strands and --pileup-out;
// false for any other argument. --reads takes the current marks settings. Raises
// UsageError for a value that makes no sense.
bool takeReadsOption(OptionReader& options, ReadsOptions& reads, const MarksSettings& current);

// Takes the option the reader stands on, and its value, when it is one of the site options;
// false for any other argument. Raises UsageError for a value that makes no sense.
bool takeSiteOption(OptionReader& options, SiteOptions& sites);

// A whole number option's value, at least smallest; UsageError naming the option otherwise.
long wholeNumberOption(std::string_view option, const std::string& value, long smallest);

}  // namespace duplora
