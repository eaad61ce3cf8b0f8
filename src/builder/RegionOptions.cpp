/*
 * Takes the options of a run over many windows off the command line, one option a call, into a
 * RegionOptions. A false return leaves the argument for another parser. The settings that serve
 * only a run with a BED leave a name in batchOnly, the last one given winning, while --regions
 * itself leaves batchOnly alone.
 */
#include "builder/RegionOptions.h"

#include <charconv>
#include <thread>

#include "core/MessageText.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// More threads than this gain nothing: the windows wait on the disk and on the one reader of
// each marks file.
constexpr unsigned kMostThreads = 256;

unsigned threadCount(const std::string& value) {
    unsigned count = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), count);
    // from_chars stops at the first character that is no digit, so the test of end refuses "8x"; a
    // number too large for unsigned comes back as a failure, not wrapped.
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        count < 1 || count > kMostThreads)
        throw UsageError{"-j needs a number of threads from 1 to " + std::to_string(kMostThreads) +
                         ", not " + quotedText(value)};
    return count;
}

}  // namespace

bool takeRegionOption(OptionReader& options, RegionOptions& regions) {
    if (std::optional<std::string> value = options.value("--regions", "a BED file of windows")) {
        if (value->empty())
            throw UsageError{"the name of the BED file of windows is empty"};
        regions.regions = *value;
        return true;
    }
    if (options.flag("--centre") || options.flag("--center")) {
        regions.place = WindowPlace::Centred;
        regions.batchOnly = options.argument();
        return true;
    }
    if (options.flag("--page-list")) {
        regions.pageList = true;
        regions.batchOnly = options.argument();
        return true;
    }
    for (std::string_view name : {"-j", "--jobs"})
        if (std::optional<std::string> value = options.value(name, "a number of threads")) {
            regions.threads = threadCount(*value);
            regions.batchOnly = std::string(name);
            return true;
        }
    return false;
}

unsigned regionThreads(const RegionOptions& regions) {
    if (regions.threads)
        return *regions.threads;
    // hardware_concurrency may give 0 when the count is not known; the outer max then makes it one
    // thread.
    return std::max(1u, std::min(kMostThreads, std::thread::hardware_concurrency()));
}

}  // namespace duplora
