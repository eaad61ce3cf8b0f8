/*
 * Turns each reads source into marks for one window by way of bedMethyl text. A source is counted
 * first, and its text then goes through the same reader as a marks file, filling the shared rows.
 * Reports, summary lines and pileup text gather in the order of the sources. Any of the three
 * failures caught on the way leaves as a ToolFailure that names the reads file, ending the loop.
 */
#include "reads/ReadsMarks.h"

#include "core/Error.h"
#include "core/MessageText.h"
#include "files/FileAccess.h"
#include "sequences/SequenceName.h"
#include "sequences/SequenceRecord.h"
#include "reads/ReadsPileup.h"
#include "tools/ToolCommand.h"

namespace duplora {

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
        WindowReads counted;
        try {
            // A caller's counter, when given, replaces the direct reading; it gets the source's
            // index, not its name.
            counted = count ? count(index, reference, window)
                            : readWindowReads(source.name, reference, reads.settings, window);
        } catch (const Error& error) {
            throw ToolFailure{"cannot read the reads file " + quotedText(source.name),
                              fileFailureText(source.name, error)};
        } catch (const ToolFailure& failure) {
            // A failure of another file (the reference) keeps its name, with the reads'.
            throw ToolFailure{failure.where.empty()
                                  ? quotedText(source.name)
                                  : failure.where + " for " + quotedText(source.name),
                              failure.reason};
        }
        try {
            MarksFileReport report =
                readMarksText(source.name, counted.bedMethyl, source.marks, window, rows);
            // Set before the copy into the reports, which would otherwise miss it.
            report.fromReads = true;
            result.reports.push_back(report);
        } catch (const MarksFileFailure& failure) {
            throw ToolFailure{quotedText(source.name), failure.reason};
        }
        result.lines.push_back(quotedText(source.name) +
                               " (reads): " + readsSummaryText(counted.summary));
        // Joined with no separator, so each source's text must end its own last line.
        result.pileup += counted.bedMethyl;
    }
    return result;
}

}  // namespace duplora
