#include "builder/WindowReads.h"

#include <cstdio>

#include "core/Error.h"
#include "core/MessageText.h"
#include "files/FileAccess.h"
#include "reads/ReadsFailure.h"
#include "reads/ReadsPileup.h"
#include "sequences/SequenceName.h"
#include "sequences/SequenceRecord.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// What a mark of a reads file's counts tells beside its counts: the window's reads used and
// passed by, the calls counted and filtered, and the threshold that filtered them.
std::vector<MarkNote> readsNotes(const ReadsSummary& summary) {
    const long passedBy = summary.unmapped + summary.secondary + summary.supplementary +
                          summary.duplicate + summary.qcFail + summary.lowMapq +
                          summary.withoutTags + summary.lengthDiffers + summary.hardClipped +
                          summary.tagsPastBases;
    char threshold[32];
    std::snprintf(threshold, sizeof threshold, "%.3g", summary.threshold);
    return {
        {"reads used", std::to_string(summary.readsUsed)},
        {"reads passed by", std::to_string(passedBy)},
        {"calls counted", std::to_string(summary.callsCounted)},
        {"calls below the threshold", std::to_string(summary.callsFiltered)},
        {"threshold", std::string(threshold) + (summary.thresholdEstimated ? " (estimated)" : "")}};
}

// The counts of one --reads file for the window; a failure names the file, and a failure
// of another file it needs (the reference) names that one too.
WindowReads countSourceReads(const ReadsOptions& reads, std::size_t index,
                             const std::string& reference, const MarksWindow& window,
                             const WindowReadsCounter& count) {
    const std::string& name = reads.sources[index].name;
    try {
        return count ? count(index, reference, window)
                     : readWindowReads(name, reference, reads.settings, window);
    } catch (const Error& error) {
        throw ToolFailure{"cannot read the reads file " + quotedText(name),
                          fileFailureText(name, error)};
    } catch (const ReadsFailure& failure) {
        throw ToolFailure{failure.where.empty() ? quotedText(name)
                                                : failure.where + " for " + quotedText(name),
                          failure.reason};
    }
}

}  // namespace

std::string readsReferenceName(const ReadsOptions& reads, const std::string& sequenceName) {
    return reads.reference ? *reads.reference : sequenceFilePath(sequenceName);
}

WindowReadsReport placeWindowReads(const ReadsOptions& reads, const std::string& sequenceName,
                                   const MarksWindow& window, MarkedRows& rows,
                                   const WindowReadsCounter& count) {
    WindowReadsReport result;
    const std::string reference = readsReferenceName(reads, sequenceName);
    for (std::size_t index = 0; index < reads.sources.size(); ++index) {
        const ReadsSource& source = reads.sources[index];
        const WindowReads counted = countSourceReads(reads, index, reference, window, count);
        try {
            const std::size_t firstOrigin = rows.origins().origins.size();
            MarksFileReport report =
                readMarksText(source.name, counted.bedMethyl, source.marks, window, rows);
            if (rows.keepsOrigins())
                rows.addOriginNotes(firstOrigin, readsNotes(counted.summary), "reads");
            report.fromReads = true;
            result.reports.push_back(report);
        } catch (const MarksFileFailure& failure) {
            throw ToolFailure{quotedText(source.name), failure.reason};
        }
        result.lines.push_back(quotedText(source.name) +
                               " (reads): " + readsSummaryText(counted.summary));
        result.pileup += counted.bedMethyl;
    }
    return result;
}

}  // namespace duplora
