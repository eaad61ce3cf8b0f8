#include "reads/ReadsOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/MessageText.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

double probabilityOption(const std::string& value) {
    double number = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number,
                                          std::chars_format::fixed);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        !std::isfinite(number) || number < 0 || number > 1)
        throw UsageError{"--filter-threshold needs a probability from 0 to 1, or auto, not " +
                         quotedText(value)};
    return number;
}

long mapqOption(const std::string& value) {
    long number = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        number < 0 || number > 255)
        throw UsageError{"--min-mapq needs a mapping quality from 0 to 255, not " +
                         quotedText(value)};
    return number;
}

struct Reason {
    long count;
    const char* words;
};

}  // namespace

bool takeReadsOption(OptionReader& options, ReadsOptions& reads, const MarksSettings& current) {
    if (std::optional<std::string> name = options.value("--reads", "a BAM or CRAM file")) {
        if (current.low > current.high)
            throw UsageError{"--low cannot be above --high (for " + quotedText(*name) + ")"};
        reads.sources.push_back({*name, current});
    } else if (std::optional<std::string> reference =
                   options.value("--reference", "a FASTA file")) {
        reads.reference = *reference;
    } else if (std::optional<std::string> threshold =
                   options.value("--filter-threshold", "a probability or auto")) {
        reads.settings.filterThreshold = *threshold == "auto"
                                             ? std::nullopt
                                             : std::optional<double>(probabilityOption(*threshold));
    } else if (std::optional<std::string> mapq = options.value("--min-mapq", "a mapping quality")) {
        reads.settings.minMapq = mapqOption(*mapq);
    } else if (options.flag("--cpg")) {
        reads.settings.cpg = true;
    } else if (options.flag("--combine-strands")) {
        reads.settings.combineStrands = true;
    } else if (std::optional<std::string> out = options.value("--pileup-out", "a file name or -")) {
        if (out->empty())
            throw UsageError{"the --pileup-out name is empty"};
        reads.pileupOut = *out;
    } else {
        return false;
    }
    return true;
}

std::string readsSummaryText(const ReadsSummary& summary) {
    const Reason reasons[] = {
        {summary.unmapped, "unmapped"},
        {summary.secondary, "secondary"},
        {summary.supplementary, "supplementary"},
        {summary.duplicate, "duplicate"},
        {summary.qcFail, "QC-failed"},
        {summary.lowMapq, "below --min-mapq"},
        {summary.withoutTags, "without MM tags"},
        {summary.lengthDiffers, "with an MN other than their length"},
        {summary.hardClipped, "hard-clipped without MN"},
        {summary.tagsPastBases, "with MM past their bases"},
        {summary.withoutSequence, "with MM but SEQ *"},
        {summary.cigarDiffers, "with a CIGAR of another length than SEQ"},
    };
    long passedBy = 0;
    std::string why;
    for (const Reason& reason : reasons) {
        if (reason.count == 0)
            continue;
        passedBy += reason.count;
        why += (why.empty() ? "" : ", ") + std::to_string(reason.count) + " " + reason.words;
    }
    std::string text =
        counted(summary.readsUsed, "read", "reads") + " used";
    if (passedBy > 0)
        text += ", " + std::to_string(passedBy) + " passed by (" + why + ")";
    char threshold[64];
    if (summary.thresholdEstimated)
        std::snprintf(threshold, sizeof threshold,
                      "%.4f, the 10th percentile of the window's calls", summary.threshold);
    else
        std::snprintf(threshold, sizeof threshold, "%g", summary.threshold);
    text += "; " + std::to_string(summary.callsCounted) + " calls counted, " +
            std::to_string(summary.callsFiltered) + " filtered below " + threshold;
    if (summary.callsOffReference > 0)
        text += ", " + std::to_string(summary.callsOffReference) +
                " where the reference has another base (the reads' errors or variants)";
    return text;
}

}  // namespace duplora
