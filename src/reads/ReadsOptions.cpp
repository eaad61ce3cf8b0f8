/*
 * Turns the counters of a ReadsSummary into one line of text, leaving out the parts that have
 * nothing to report.
 */
#include "reads/ReadsOptions.h"

#include <cstdio>

#include "core/MessageText.h"

namespace duplora {
namespace {

struct Reason {
    long count;
    const char* words;
};

}  // namespace

std::string readsSummaryText(const ReadsSummary& summary) {
    // The order here is the order in the text. A read passed by raises one of these counters, so
    // their sum counts no read twice.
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
        // With 2 secondary, 1 supplementary and the rest 0, passedBy ends at 3 and why at "2
        // secondary, 1 supplementary".
        if (reason.count == 0)
            continue;
        passedBy += reason.count;
        why += (why.empty() ? "" : ", ") + std::to_string(reason.count) + " " + reason.words;
    }
    std::string text =
        counted(summary.readsUsed, "read", "reads") + " used";
    if (passedBy > 0)
        text += ", " + std::to_string(passedBy) + " passed by (" + why + ")";
    // An estimate is below 1, so its text takes 49 characters and the closing null; snprintf would
    // cut a longer one.
    char threshold[64];
    if (summary.thresholdEstimated)
        std::snprintf(threshold, sizeof threshold,
                      "%.4f, the 10th percentile of the window's calls", summary.threshold);
    else
        std::snprintf(threshold, sizeof threshold, "%g", summary.threshold);
    text += "; " + std::to_string(summary.callsCounted) + " calls counted, " +
            std::to_string(summary.callsFiltered) + " filtered below " + threshold;
    // These calls gave no row, so neither number above includes them.
    if (summary.callsOffReference > 0)
        text += ", " + std::to_string(summary.callsOffReference) +
                " where the reference has another base (the reads' errors or variants)";
    return text;
}

}  // namespace duplora
