#pragma once
#include <optional>
#include <string>

#include "builder/RegionWindows.h"

namespace duplora {

class OptionReader;

// What --regions, --centre and -j ask for: many windows from a BED, made at once.
struct RegionOptions {
    std::optional<std::string> regions;
    WindowPlace place = WindowPlace::AtStart;
    // -j N; the machine's cores when not given.
    std::optional<unsigned> threads;
    // --page-list: a list of the windows' pages beside their views, for duplora-export --pages.
    bool pageList = false;
    // Whether --centre or -j was given, for the message when --regions is not.
    std::optional<std::string> batchOnly;
};

// Takes the option the reader stands on, and its value, when it is one of the region
// options; false for any other argument. Raises UsageError for a value that makes no sense.
bool takeRegionOption(OptionReader& options, RegionOptions& regions);

// The threads a run over many windows uses: -j, else the machine's cores.
unsigned regionThreads(const RegionOptions& regions);

}  // namespace duplora
