/*
 * Fills the rows of one window from the reads files, taken in the order of reads.sources. The
 * counts of a file come back as bedMethyl text, which readMarksText places in the rows, and its
 * report, its summary line and the text itself are gathered in the result. The first failure
 * leaves the loop as a ToolFailure, so the caller never gets a result that covers only some of the
 * files.
 */
#include "builder/WindowReads.h"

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

// The counts of one --reads file for the window; a failure names the file, and a failure
// of another file it needs (the reference) names that one too.
WindowReads countSourceReads(const ReadsOptions& reads, std::size_t index,
                             const std::string& reference, const MarksWindow& window,
                             const WindowReadsCounter& count) {
    const std::string& name = reads.sources[index].name;
    try {
        // Calling an empty std::function throws, so it is tested first; without one the file is
        // read for this window alone.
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
            MarksFileReport report =
                readMarksText(source.name, counted.bedMethyl, source.marks, window, rows);
            // Set before the push, since the vector takes a copy of the report.
            report.fromReads = true;
            result.reports.push_back(report);
        } catch (const MarksFileFailure& failure) {
            throw ToolFailure{quotedText(source.name), failure.reason};
        }
        result.lines.push_back(quotedText(source.name) +
                               " (reads): " + readsSummaryText(counted.summary));
        // Joined with no separator, so the text of one file has to end its own last line for the
        // first line of the next to stay apart.
        result.pileup += counted.bedMethyl;
    }
    return result;
}

}  // namespace duplora
