/*
 * Turns a stretch of a sequence record and the sources given for a run into one finished window:
 * two strands, rows of marks, a comment line and the reports of what was placed. buildWindow is
 * the centre: it reads the bases, then lets the marks files, the reads, the sites and the
 * structure write in turn into one shared MarkedRows, and copies the rows into the view at the
 * end. Marks reach it through a WindowMarksReader, so the same code serves a lone window and a
 * batch whose files were read beforehand by readMarksOnce. Failures in reading the sequence or the
 * marks files leave as ToolFailure with text ready to print.
 */
#include "builder/BuiltWindow.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>

#include "core/CodePage437.h"
#include "core/Error.h"
#include "core/MessageText.h"
#include "core/Sizes.h"
#include "files/FileAccess.h"
#include "files/FileName.h"
#include "files/ReplacingFile.h"
#include "sequences/SequenceName.h"
#include "files/ViewFile.h"
#include "marks/MarkedRows.h"
#include "builder/WindowReads.h"
#include "marks/Reagents.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// The import takes names as the keyboard types them (code page 437); a command line holds
// them as the file system spells them. Empty when the name has a letter the PC lacks.
std::optional<std::string> typedSequenceName(const std::string& name) {
    // The conversion is checked by turning the typed name back: only a name that comes back
    // unchanged is accepted, so a replaced letter cannot lead to another file. An Error on the way
    // back counts as no typed name.
    std::string typed = typedFileName(name);
    try {
        if (systemFileName(typed) == name)
            return typed;
    } catch (const Error&) {
    }
    return std::nullopt;
}

// Where the window lies: chr2:1,000,101-1,000,180 for a named record, else the file's name
// and the base numbers, cut to the comment line's width.
std::string windowText(const SequenceRecord& record, const std::string& sequenceName,
                       const MarksWindow& window) {
    // Both ends are inclusive, hence the 1 taken off: 80 bases from 1,000,101 end at 1,000,180.
    const long last = window.firstPosition + window.length - 1;
    std::string text;
    if (!record.recordName.empty())
        text = referenceLocation(record.recordName, window.firstPosition, last);
    else
        text = std::filesystem::path(sequenceFilePath(sequenceName)).filename().string() +
               " bases " + positionText(window.firstPosition) + "-" + positionText(last);
    return text;
}

// The first five counts are printed even when they are 0; those after them are added only above 0,
// which keeps the usual line short.
std::string countsText(const MarksFileReport& report) {
    const MarksCount& count = report.count;
    std::string text = counted(count.linesRead, "line", "lines") + " read, " +
                       counted(count.marksPlaced, "mark", "marks") + " placed, " +
                       std::to_string(count.outsideWindow) + " outside the window, " +
                       std::to_string(count.belowThresholds) + " below the thresholds, " +
                       std::to_string(count.inConflict) + " in conflict";
    if (count.otherSequenceLines > 0)
        text += ", " + counted(count.otherSequenceLines, "line", "lines") + " on other sequences";
    if (count.otherCodeLines > 0)
        text += ", " + counted(count.otherCodeLines, "line", "lines") + " of other codes";
    if (count.offModifiedBase > 0)
        text += ", " + counted(count.offModifiedBase, "call", "calls") +
                " on a base that is not the modified base";
    // The wording for cells that are not targets names the reagent when the settings hold one, and
    // stays general otherwise.
    const MarksSettings& settings = report.settings;
    if (count.notTargets > 0 && settings.reagent)
        text += ", " + std::to_string(count.notTargets) + " not a target of " +
                std::string(settings.reagent->name);
    else if (count.notTargets > 0)
        text += ", " + std::to_string(count.notTargets) + " not a target";
    // When the enhanced and protected settings are equal, both on or both off, the count reads
    // "unchanged"; with just one of them on, it says which effect was not seen.
    if (count.unchanged > 0)
        text += ", " + std::to_string(count.unchanged) +
                (settings.enhancedMarks == settings.protectedMarks ? " unchanged"
                 : settings.protectedMarks                         ? " not protected"
                                                                   : " not enhanced");
    return text;
}

// The order of the tests matters: a report from reads is described as such even when it is empty,
// and an empty file is never given the name of a form.
std::string formText(const MarksFileReport& report) {
    if (report.fromReads)
        return "its calls as bedMethyl";
    if (report.empty)
        return "no data";
    std::string text(marksFormName(report.form));
    if (report.indexed)
        text += ", read through its index";
    return text;
}

// The window's bases and the record's base on either side of it, for checking calls. Only a
// GCG file is known to end where its bases do: a named record may be a region of a longer one.
ReferenceBases referenceAround(const SequenceRecord& record, long windowFirst, int length) {
    // Both ends are clipped to the record. For a record of bases 1 to 3000, a window of 80 from
    // base 1 reads 1 to 81, and one from base 101 reads 100 to 181.
    const std::int64_t from = std::max<std::int64_t>(record.firstPosition, windowFirst - 1);
    const std::int64_t last = std::min<std::int64_t>(record.lastPosition, windowFirst + length);
    return ReferenceBases{static_cast<long>(from), record.readBases(from, last - from + 1),
                          record.format == SequenceFormat::Gcg && last == record.lastPosition};
}

// The bases a site reaching the window can lie in: the window and, on either side, as many
// bases as the longest site asked for spans with its cuts (at least this many), so that a
// record of any length is read only around the window.
constexpr std::int64_t kSiteMargin = 1000;

// Reads every source's marks into the rows; a failure names the file.
// Runs one source's placing and notes, for each cell it marks first, the source's name.
template <typename Place>
void noteSource(const std::string& source, MarkedRows& rows, std::vector<FigureMarkSource>& noted,
                Place place) {
    // A copy of the rows from before the placing is what shows which cells this source filled.
    // Rows count from 1 and the array from 0, hence the row - 1.
    std::array<std::string, kModificationRowCount> before;
    for (int row = 1; row <= kModificationRowCount; ++row)
        before[static_cast<std::size_t>(row - 1)] = rows.row(row);
    // If placing throws, the comparison below is not reached and nothing is noted for the source.
    place();
    for (int row = 1; row <= kModificationRowCount; ++row) {
        const std::string& was = before[static_cast<std::size_t>(row - 1)];
        const std::string& now = rows.row(row);
        // Only a cell that goes from blank to marked is noted, so a later source that changes a
        // marked cell does not take it over. The column is stored from 1: index 2 becomes column
        // 3.
        for (std::size_t index = 0; index < now.size() && index < was.size(); ++index)
            if (was[index] == ' ' && now[index] != ' ')
                noted.push_back({row, static_cast<int>(index) + 1, source});
    }
}

// The reports come out in the order of sources.marks, and the first failing file ends the reading,
// so later files are not tried.
std::vector<MarksFileReport> readAllMarks(const ViewSources& sources, const MarksWindow& window,
                                          MarkedRows& rows, const WindowMarksReader& readMarks,
                                          std::vector<FigureMarkSource>& noted) {
    std::vector<MarksFileReport> reports;
    for (std::size_t index = 0; index < sources.marks.size(); ++index) {
        const MarksSource& source = sources.marks[index];
        try {
            noteSource(std::filesystem::path(source.name).filename().string(), rows, noted,
                       [&] { reports.push_back(readMarks(index, window, rows)); });
        } catch (const Error& error) {
            throw marksToolFailure(source.name, error);
        } catch (const MarksFileFailure& failure) {
            throw marksToolFailure(source.name, failure);
        }
    }
    return reports;
}

}  // namespace

ToolFailure marksToolFailure(const std::string& name, const Error& error) {
    return ToolFailure{"cannot read the marks file " + quotedText(name),
                       fileFailureText(name, error)};
}

ToolFailure marksToolFailure(const std::string& name, const MarksFileFailure& failure) {
    return ToolFailure{quotedText(name) + (failure.where.empty() ? "" : ", " + failure.where),
                       failure.reason};
}

MarksFileReport readSourceMarks(const MarksSource& source, const MarksWindow& window,
                                MarkedRows& rows) {
    return readMarksFile(source.name, source.settings, window, rows);
}

std::vector<std::optional<WindowMarksLines>>
readMarksOnce(const ViewSources& sources, const std::vector<MarksWindow>& windows) {
    // One slot for each source, at the same index as in sources.marks. A slot left empty tells
    // keptMarksReader to go to the file, so the vector must keep this size and order.
    std::vector<std::optional<WindowMarksLines>> kept(sources.marks.size());
    for (std::size_t index = 0; index < sources.marks.size(); ++index) {
        const MarksSource& source = sources.marks[index];
        try {
            if (!isIndexedMarksFile(source.name))
                kept[index] = readMarksForWindows(source.name, source.settings, windows);
        } catch (const Error& error) {
            throw marksToolFailure(source.name, error);
        } catch (const MarksFileFailure& failure) {
            throw marksToolFailure(source.name, failure);
        }
    }
    return kept;
}

WindowMarksReader keptMarksReader(const ViewSources& sources,
                                  const std::vector<std::optional<WindowMarksLines>>& kept) {
    // Both arguments are captured by reference, not copied: they must outlive the reader and stay
    // unchanged while windows are being built.
    return [&sources, &kept](std::size_t index, const MarksWindow& window, MarkedRows& rows) {
        const MarksSource& source = sources.marks[index];
        if (!kept[index])
            return readSourceMarks(source, window, rows);
        const WindowMarksLines& lines = *kept[index];
        // An empty file has no lines to place, so its report is returned as it stands and the rows
        // are left alone.
        if (lines.report.empty)
            return lines.report;
        return readKeptMarks(source.name, lines.report.form, lines.linesOf(window), source.settings,
                             window, rows);
    };
}

SequenceRecord readBuildSequence(const std::string& sequenceName) {
    SequenceRecord record;
    const std::string reading = "cannot read the sequence " + quotedText(sequenceName);
    try {
        const std::optional<std::string> typedName = typedSequenceName(sequenceName);
        if (!typedName)
            throw ToolFailure{reading, "its name has a character that the PC character set lacks"};
        record = openSequenceRecord(*typedName);
    } catch (const RecordNotFound& missing) {
        // The exception carries a complete line of its own, so it goes out as the reason with no
        // place before it.
        throw ToolFailure{"", escapedText(missing.line())};
    } catch (const Error& error) {
        throw ToolFailure{reading, fileFailureText(sequenceName, error)};
    }
    // A window starts at base 1 or later within the record, so a record without bases could not
    // give even the first one.
    if (record.positionCount() <= 0)
        throw ToolFailure{"", "the sequence " + quotedText(sequenceName) + " holds no bases"};
    return record;
}

std::optional<std::string> stretchPastEndWarning(const SequenceRecord& record,
                                                 const std::string& sequenceName) {
    // Having no warning is the answer in each doubtful case: a name that cannot be typed, a record
    // without a name, or a sequence name with no record part.
    const std::optional<std::string> typedName = typedSequenceName(sequenceName);
    if (!typedName || record.recordName.empty())
        return std::nullopt;
    const SequenceName split = splitSequenceName(*typedName);
    if (!split.record)
        return std::nullopt;
    // The record part is matched against the one record already opened, just to get back the
    // stretch that was typed.
    const std::optional<RecordStretch> stretch = matchRecord(*split.record, {record.recordName});
    // The comparison is with the last base itself: on a record ending at 3000, a stretch to 3000
    // gives no warning and one to 3001 does.
    if (!stretch || stretch->end == kToRecordEnd || stretch->end <= record.lastPosition)
        return std::nullopt;
    const std::string name = escapedText(record.recordName);
    // The stretch's begin counts from 0 while its end is printed as it is, so 2990-3100 is held as
    // 2989 and 3100, and 1 is added to the begin alone.
    return "the stretch " + name + ":" + positionText(stretch->begin + 1) + "-" +
           positionText(stretch->end) + " runs past the end of " + name + ", whose last base is " +
           positionText(record.lastPosition) + ": only " + positionText(record.firstPosition) +
           " to " + positionText(record.lastPosition) + " (" +
           positionText(record.positionCount()) +
           (record.positionCount() == 1 ? " base) is read" : " bases) are read");
}

BuiltWindow buildWindow(const SequenceRecord& record, const std::string& sequenceName, long start,
                        const ViewSources& sources, const WindowMarksReader& readMarks,
                        const WindowReadsCounter& countReads, int length) {
    BuiltWindow builtWindow;
    ViewInfo& view = builtWindow.view;
    // The start is counted from the record's first position, not from base 1 of the reference: in
    // a stretch that begins at 2990, start 1 is base 2990 and start 81 is base 3070.
    const long windowFirst = record.firstPosition + start - 1;
    ReferenceBases reference;
    // A site longer than the fixed margin widens it: a reach of 1500 reads 1500 bases on either
    // side.
    const std::int64_t siteMargin =
        std::max<std::int64_t>(kSiteMargin, siteReach(sources.sites.requests));
    const std::int64_t aroundFirst =
        std::max<std::int64_t>(record.firstPosition, windowFirst - siteMargin);
    std::string around;
    try {
        view.forwardStrand = record.readBases(windowFirst, length);
        // The size of the strand just read is used instead of length, since the last window may be
        // shorter than asked for.
        reference =
            referenceAround(record, windowFirst, static_cast<int>(view.forwardStrand.size()));
        // The count runs from aroundFirst to the margin after the window. A window of 80 at 5001
        // with a margin of 1000 starts at 4001 and asks for 2080 bases; at base 1 there is nothing
        // to the left, and it asks for 1080.
        if (!sources.sites.requests.empty())
            around =
                record.readBases(aroundFirst, windowFirst + length + siteMargin - aroundFirst);
    } catch (const Error& error) {
        throw ToolFailure{"cannot read the sequence " + quotedText(sequenceName),
                          fileFailureText(sequenceName, error)};
    }
    view.reverseStrand = complementStrand(view.forwardStrand);
    MarksWindow window{record.recordName, windowFirst, static_cast<int>(view.forwardStrand.size()),
                       std::move(reference)};
    builtWindow.firstPosition = window.firstPosition;
    builtWindow.record = record.recordName;
    MarkedRows rows(window.firstPosition, view.forwardStrand);
    // Asked for before the first source places anything, so that no mark goes in ahead of the
    // request.
    if (sources.keepOrigins)
        rows.keepOrigins();
    // From here on the order of the sources decides whom markSources credits: a cell marked by a
    // file stays that file's even if a site or the structure reaches it later.
    builtWindow.reports = readAllMarks(sources, window, rows, readMarks, builtWindow.markSources);
    WindowReadsReport reads;
    noteSource("reads", rows, builtWindow.markSources, [&] {
        reads = placeWindowReads(sources.reads, sequenceName, window, rows, countReads);
    });
    // The reads' reports follow those of the marks files, so the first reports still match
    // sources.marks by index.
    builtWindow.reports.insert(builtWindow.reports.end(), reads.reports.begin(),
                               reads.reports.end());
    builtWindow.readsLines = std::move(reads.lines);
    builtWindow.pileup = std::move(reads.pileup);
    // The bases in around were read under the same condition that makes this loop run, so they are
    // there whenever a site is placed. A site without a name is credited by its label.
    for (const SiteRequest& site : sources.sites.requests)
        noteSource(site.siteName.empty() ? site.label : site.siteName, rows,
                   builtWindow.markSources, [&] {
                       builtWindow.siteReports.push_back(
                           placeSites(site, around, static_cast<long>(aroundFirst), rows));
                   });
    if (sources.structure)
        noteSource(std::filesystem::path(sources.structure->fileName).filename().string(), rows,
                   builtWindow.markSources, [&] {
                       builtWindow.structure =
                           placeStructureMarks(*sources.structure, view.forwardStrand, window,
                                               sources.structurePlacement, rows);
                   });

    builtWindow.where = windowText(record, sequenceName, window);
    std::string comment = builtWindow.where;
    if (builtWindow.structure) {
        // The structure, its chains and model first; where the window lies when room is left.
        comment = builtWindow.structure->comment;
        // The 2 is for the ": " between the parts. The place is added whole or not at all: with 80
        // columns, a place of 24 characters fits after a structure comment of up to 54.
        if (comment.size() + 2 + builtWindow.where.size() <= kColumns)
            comment += ": " + builtWindow.where;
    }
    // A comment given by the user is used as it is. The one made here is converted before it is
    // cut, so the limit counts PC characters and the cut cannot split a longer encoding of a
    // letter.
    view.commentLine =
        sources.comment ? *sources.comment : pcTextOrQuestionMarks(comment).substr(0, kColumns);
    // The rows are copied only now, after the last source; a source placed below this loop would
    // be missing from both the view and the count.
    for (int row = 1; row <= kModificationRowCount; ++row) {
        view.modificationRow(row) = rows.row(row);
        // The comparison adds 0 or 1 for each cell, so a cell that several sources marked counts
        // once.
        for (char cell : rows.row(row))
            builtWindow.cellsMarked += cell != ' ';
    }
    builtWindow.origins = rows.origins();
    return builtWindow;
}

// The reads' summary lines come first, then the reports of the files and of the reads' calls, then
// the sites and the structure. The prefix is repeated on each line, so lines of several windows
// can be told apart.
void reportWindowSources(const BuiltWindow& builtWindow, std::string_view prefix,
                         std::ostream& err) {
    for (const std::string& line : builtWindow.readsLines)
        err << prefix << line << "\n";
    for (const MarksFileReport& report : builtWindow.reports)
        err << prefix << quotedText(report.name) << " (" << formText(report)
            << "): " << countsText(report) << "\n";
    for (const SiteReport& report : builtWindow.siteReports)
        err << prefix << siteSummaryText(report) << "\n";
    if (builtWindow.structure)
        for (const std::string& line : builtWindow.structure->lines)
            err << prefix << line << "\n";
}

}  // namespace duplora
