/*
 * Builds a stretch longer than one window as consecutive windows of kColumns bases, writes each as
 * a view of its own and, when asked, draws them all as one figure of rows. The windows are laid
 * out first; then what serves all of them is read once: the features, the place of the structure
 * and the marks files without an index. The loop then builds the windows in ascending order, which
 * the chunked counting of the reads depends on. Each window reports only on itself, so the counts
 * are summed along the way and told at the end.
 */
#include "builder/StretchBuild.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

#include "builder/RegionWindows.h"
#include "core/Error.h"
#include "core/MessageText.h"
#include "core/Sizes.h"
#include "features/FeatureFile.h"
#include "figure/FigureArguments.h"
#include "figure/FigureCairo.h"
#include "figure/FigureRows.h"
#include "files/FileAccess.h"
#include "files/ViewFile.h"
#include "marks/MarksFile.h"
#include "builder/WindowReads.h"
#include "reads/ReadsPileup.h"
#include "sequences/SequenceName.h"
#include "sites/SiteOptions.h"
#include "tools/ToolCommand.h"
#include "tools/ToolOutput.h"

namespace duplora {
namespace {

// The stretch the typed record asks for, 0-based and half open; nothing for a whole record.
std::optional<RecordStretch> typedStretch(const std::string& sequenceName,
                                          const SequenceRecord& record) {
    const SequenceName parts = splitSequenceName(sequenceName);
    if (!parts.record || record.recordName.empty())
        return std::nullopt;
    std::vector<std::string> names{record.recordName};
    // A name may hold colons itself, so the last one is taken as the start of the range:
    // "{a:b}:5-200" gives "{a:b}", and without its braces "a:b". The size test also keeps front()
    // and back() off an empty name.
    const std::size_t colon = parts.record->rfind(':');
    if (colon != std::string::npos) {
        std::string name = parts.record->substr(0, colon);
        if (name.size() >= 2 && name.front() == '{' && name.back() == '}')
            name = name.substr(1, name.size() - 2);
        names.push_back(name);
    }
    std::optional<RecordStretch> stretch = matchRecord(*parts.record, names);
    // A match that ends in kToRecordEnd counts as no stretch, so isLongStretch is false for it
    // however many positions it covers.
    if (!stretch || stretch->end == kToRecordEnd)
        return std::nullopt;
    return stretch;
}

// Both ends are positions inside the stretch, unlike the half-open RecordStretch.
std::string regionText(const std::string& record, std::int64_t first, std::int64_t last) {
    return record + ":" + positionText(first) + "-" + positionText(last);
}

void makeFolder(const std::string& folder) {
    std::error_code failed;
    // With an error_code these checks do not throw. One that fails reads as false, and the trouble
    // then shows in create_directories, whose message is the one told.
    if (std::filesystem::is_directory(folder, failed))
        return;
    if (std::filesystem::exists(folder, failed))
        throw ToolFailure{"cannot write into " + quotedText(folder), "it is not a folder"};
    if (!std::filesystem::create_directories(folder, failed) || failed)
        throw ToolFailure{"cannot make the folder " + quotedText(folder), failed.message()};
}

std::string folderFile(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The counts of one source added up over the windows; the lines of a file read once are
// counted once.
struct SourceTotal {
    // The name and form come from the first window's report, and its count is the running sum over
    // the windows.
    MarksFileReport report;
    bool readOnce = false;
};

// Without linesToo the two counts of lines stay as they are. That is for a file read once, whose
// lines were counted in that one reading and would be counted again with each window, and for
// sites, which are summed by their marks.
void addCounts(MarksCount& total, const MarksCount& count, bool linesToo) {
    if (linesToo) {
        total.linesRead += count.linesRead;
        total.otherSequenceLines += count.otherSequenceLines;
    }
    total.marksPlaced += count.marksPlaced;
    total.belowThresholds += count.belowThresholds;
    total.inConflict += count.inConflict;
    total.notTargets += count.notTargets;
    total.unchanged += count.unchanged;
    total.otherCodeLines += count.otherCodeLines;
    total.offModifiedBase += count.offModifiedBase;
}

std::string totalText(const SourceTotal& total) {
    const MarksFileReport& report = total.report;
    const MarksCount& count = report.count;
    // The order of the tests matters: a source of reads is named as such even when its report is
    // empty, and the form of a file is named only when it held data.
    std::string form = report.fromReads ? "its calls as bedMethyl"
                       : report.empty   ? "no data"
                                        : std::string(marksFormName(report.form));
    if (report.indexed)
        form += ", read through its index";
    std::string text = quotedText(report.name) + " (" + form + "): ";
    if (!report.fromReads)
        text += counted(count.linesRead, "line", "lines") +
                (total.readOnce ? " read once for the stretch, " : " read, ");
    text += counted(count.marksPlaced, "mark", "marks") + " placed over the stretch, " +
            std::to_string(count.belowThresholds) + " below the thresholds, " +
            std::to_string(count.inConflict) + " in conflict";
    if (count.notTargets > 0)
        text += ", " + std::to_string(count.notTargets) + " not a target";
    if (count.offModifiedBase > 0)
        text += ", " + counted(count.offModifiedBase, "call", "calls") +
                " on a base that is not the modified base";
    return text;
}

// A feature's name and kind as a figure may hold them: UTF-8 without control characters.
std::string figureTextOf(const std::string& text) {
    if (isFigureText(text))
        return text;
    std::string kept;
    for (char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        kept += byte >= 0x20 && byte < 0x7F ? character : '?';
    }
    return kept;
}

// The features come in the order of the files, and one that two files hold is listed twice. The
// first file that fails ends the run.
std::vector<RowFeature> readStretchFeatures(const StretchBuild& build,
                                            const SequenceRecord& record) {
    std::vector<RowFeature> features;
    for (const std::string& name : build.featureFiles) {
        std::vector<Feature> read;
        try {
            read = readFeatures(name, record.recordName, static_cast<long>(record.firstPosition),
                                static_cast<long>(record.lastPosition));
        } catch (const Error& error) {
            throw ToolFailure{"cannot read the features " + quotedText(name),
                              fileFailureText(name, error)};
        } catch (const ToolFailure& failure) {
            // This failure is about what the file holds, and its where may be empty; the file's
            // name goes in front so that the message tells which of several files it was.
            throw ToolFailure{quotedText(name) +
                                  (failure.where.empty() ? "" : ", " + failure.where),
                              failure.reason};
        }
        for (const Feature& feature : read)
            features.push_back({feature.first, feature.last, feature.strand,
                                figureTextOf(feature.name), figureTextOf(feature.kind)});
    }
    return features;
}

// The windows counted together for their reads: their pileups are held at once.
constexpr std::size_t kReadsChunkWindows = 64;

// The reads of each --reads file counted for a chunk of the stretch's windows in one pass,
// each read's calls decoded once, and taken by each window as it is made.
class StretchReads {
public:
    StretchReads(const ViewSources& sources, const std::string& sequenceName)
        : sources_(sources), reference_(readsReferenceName(sources.reads, sequenceName)) {}

    // The counter of window `index` of the windows, counting its chunk when it is the first.
    WindowReadsCounter counter(const std::vector<MarksWindow>& windows, std::size_t index) {
        if (sources_.reads.sources.empty())
            return {};
        // Works only when the windows are asked for in ascending order from 0: a chunk is counted
        // at each multiple of 64 and replaces the one before. For 150 windows the chunks start at
        // 0, 64 and 128 and hold 64, 64 and 22. A call that skipped the start of a chunk would
        // look into the wrong one.
        if (index % kReadsChunkWindows == 0) {
            first_ = index;
            const auto end = std::min(windows.size(), index + kReadsChunkWindows);
            chunk_.assign(windows.begin() + static_cast<std::ptrdiff_t>(index),
                          windows.begin() + static_cast<std::ptrdiff_t>(end));
            counted_.clear();
            for (const ReadsSource& source : sources_.reads.sources)
                counted_.push_back(
                    countWindowsReads(source.name, reference_, sources_.reads.settings, chunk_));
        }
        // The counter holds this object and looks into the current chunk, so it has to be used
        // while the object lives and before the next chunk is counted.
        return [this, index](std::size_t source, const std::string& reference,
                             const MarksWindow& window) {
            // The window's place in its chunk: window 70 is slot 6 of the chunk that starts at 64.
            const std::size_t slot = index - first_;
            const ReadsSettings& settings = sources_.reads.settings;
            // The counts fit only the reference and the exact window they were made for; for
            // anything else the file is read for that window alone. They are handed over by move,
            // so a source can be asked for them once per window.
            if (source < counted_.size() && reference == reference_ &&
                window.firstPosition == chunk_[slot].firstPosition &&
                window.length == chunk_[slot].length)
                return windowReadsRows(std::move(counted_[source][slot]), settings, window);
            return readWindowReads(sources_.reads.sources[source].name, reference, settings,
                                   window);
        };
    }

private:
    // Held by reference, so the sources have to outlive this object and the counters it gives.
    const ViewSources& sources_;
    std::string reference_;
    // The index, among all the windows, of the first one in chunk_.
    std::size_t first_ = 0;
    std::vector<MarksWindow> chunk_;
    // By source first, in the order of the --reads files, then by slot in the chunk.
    std::vector<std::vector<CountedWindowReads>> counted_;
};

}  // namespace

// A record given whole is not a stretch, whatever its length, and a stretch of exactly kColumns
// positions still fits one window.
bool isLongStretch(const std::string& sequenceName, const SequenceRecord& record) {
    const std::optional<RecordStretch> stretch = typedStretch(sequenceName, record);
    return stretch && record.positionCount() > kColumns;
}

void runStretchBuild(const StretchBuild& build, const SequenceRecord& record,
                     const ViewSources& sources, std::ostream& err) {
    const std::string prefix = "duplora-build: ";
    // Each window is read from the whole record, as PATH:RECORD --start N reads it alone: the
    // sites of its edges are then found whole even at the stretch's ends. Only a named
    // record's stretch is long (isLongStretch), so every window names it.
    const std::string& name = record.recordName;
    // Braces keep a colon inside the record's name from being read as the start of a range.
    const std::string wholeName = sequenceFilePath(build.sequenceName) + ":" +
                                  (name.find(':') != std::string::npos ? "{" + name + "}" : name);
    const SequenceRecord whole = readBuildSequence(wholeName);
    std::vector<long> starts;
    std::vector<int> lengths;
    std::vector<MarksWindow> marksWindows;
    // If kColumns is 80, the stretch 1001-1200 gives windows at 1001, 1081 and 1161 with 80, 80
    // and 40 bases. The three lists grow together, and one index serves them all.
    for (std::int64_t start = 1; start <= record.positionCount(); start += kColumns) {
        const std::int64_t first = record.firstPosition + start - 1;
        // A start counts from 1 within the whole record, while the marks windows hold reference
        // positions; the two differ when the record's first position is not 1.
        starts.push_back(static_cast<long>(first - whole.firstPosition + 1));
        lengths.push_back(
            static_cast<int>(std::min<std::int64_t>(kColumns, record.lastPosition - first + 1)));
        marksWindows.push_back({record.recordName, static_cast<long>(first), lengths.back(), {}});
    }
    const std::vector<RowFeature> features = readStretchFeatures(build, record);
    // The structure's duplex is looked for on the whole stretch, so that one a window's edge
    // cuts is placed too; each window marks what of it lies inside.
    ViewSources placed = sources;
    if (sources.structure && !sources.structurePlacement) {
        std::string bases;
        try {
            bases = record.readBases(record.firstPosition, record.positionCount());
        } catch (const Error& error) {
            throw ToolFailure{"cannot read the sequence " + quotedText(build.sequenceName),
                              fileFailureText(build.sequenceName, error)};
        }
        placed.structurePlacement =
            placeDuplex(*sources.structure, bases, static_cast<long>(record.firstPosition));
        // A structure that fits nowhere on the stretch ends the run here, before a view is
        // written.
        if (!placed.structurePlacement)
            throw ToolFailure{
                "cannot place the structure " + quotedText(sources.structure->fileName),
                "its duplex " + sources.structure->duplex.forwardBases(sources.structure->model()) +
                    " lies nowhere in " +
                    escapedText(regionText(record.recordName, record.firstPosition,
                                           record.lastPosition)) +
                    ", on either strand"};
    }
    // Made only after the sequence, the features and the structure have been dealt with, so a
    // failure in those leaves no new folder behind.
    makeFolder(build.outputFolder);

    // A marks file without an index is read once for all the windows, each window then reading the
    // lines kept for it as it would read the whole file.
    const std::vector<std::optional<WindowMarksLines>> kept = readMarksOnce(sources, marksWindows);

    RowsStretch stretch;
    stretch.firstBase = record.firstPosition;
    std::vector<SourceTotal> totals;
    std::vector<SiteReport> siteTotals;
    std::vector<MarksFileReport> firstReports;
    long cellsMarked = 0;
    std::optional<StructureReport> structureFound;
    long structureMarks = 0;
    long structureConflicts = 0;
    std::vector<std::pair<char, std::string>> structureLegend;
    // A stream without a buffer drops what is written to it, so what writeToolOutput says of each
    // file does not mix with the summary on err.
    std::ostream none(nullptr);
    StretchReads reads(sources, build.sequenceName);
    for (std::size_t window = 0; window < starts.size(); ++window) {
        const WindowReadsCounter countReads = reads.counter(marksWindows, window);
        const BuiltWindow builtWindow =
            buildWindow(whole, build.sequenceName, starts[window], placed,
                        keptMarksReader(sources, kept), countReads, lengths[window]);
        // A view edited by hand is not lost to a build over it: the old one stays as NAME~.
        const std::string viewName =
            folderFile(build.outputFolder,
                       placeFileStem(record.recordName, builtWindow.firstPosition) + ".DPL");
        if (writeToolOutput(viewName, viewFileBytes(builtWindow.view), none, Backup::Kept) ==
            BackupOutcome::AnotherUsersLeft)
            err << prefix << quotedText(viewName + "~")
                << " belongs to another user: no backup was made\n";
        if (window == 0)
            firstReports = builtWindow.reports;
        // The sums go by position, so they rely on every window reporting the same sources in the
        // same order.
        totals.resize(builtWindow.reports.size());
        for (std::size_t index = 0; index < builtWindow.reports.size(); ++index) {
            SourceTotal& total = totals[index];
            const MarksFileReport& report = builtWindow.reports[index];
            // Reports past the end of kept, or with no value there, are of sources that each
            // window read for itself; their line counts are added up window by window.
            const bool once = index < kept.size() && kept[index];
            if (window == 0) {
                total.report = report;
                total.report.count = once ? kept[index]->report.count : MarksCount{};
                total.readOnce = once;
                // The count of the single reading is the starting point, but the marks placed
                // begin at 0 because each window adds its own.
                if (once)
                    total.report.count.marksPlaced = 0;
            }
            // The source stays empty only while every window so far has found it so; one window
            // with data settles it.
            total.report.empty = total.report.empty && report.empty;
            addCounts(total.report.count, report.count, !once);
        }
        siteTotals.resize(builtWindow.siteReports.size());
        for (std::size_t index = 0; index < builtWindow.siteReports.size(); ++index) {
            if (window == 0)
                siteTotals[index].label = builtWindow.siteReports[index].label;
            addCounts(siteTotals[index].count, builtWindow.siteReports[index].count, false);
        }
        cellsMarked += builtWindow.cellsMarked;
        if (builtWindow.structure) {
            // The texts of the report are taken from the first window that has one; only the
            // counts and the legend go on growing.
            if (!structureFound)
                structureFound = builtWindow.structure;
            structureMarks += builtWindow.structure->count.marksPlaced;
            structureConflicts += builtWindow.structure->count.inConflict;
            // The legend is the union over the windows, in the order in which entries first
            // appear. An entry is the same only when code and meaning both match.
            for (const auto& [code, meaning] : builtWindow.structure->legend)
                if (std::find(structureLegend.begin(), structureLegend.end(),
                              std::pair<char, std::string>{code, meaning}) == structureLegend.end())
                    structureLegend.push_back({code, meaning});
        }
        // The views are kept in memory only when a figure will be drawn from them.
        if (build.figure.target)
            stretch.views.push_back(builtWindow.view);
    }

    const std::string where =
        regionText(record.recordName, record.firstPosition, record.lastPosition);
    if (const std::optional<std::string>& target = build.figure.target) {
        FigureOptions options = build.figure.options;
        // A legend given by the user is used alone; the default one and the structure's entries
        // come in only when there is none, just as the title falls back to the region.
        if (options.figure.legend.empty()) {
            options.figure.legend = defaultLegend(sources, firstReports);
            for (const auto& [code, meaning] : structureLegend)
                options.figure.legend.push_back({code, meaning, std::nullopt});
        }
        if (!options.figure.title)
            options.figure.title = where;
        stretch.features = features;
        const std::string drawing = "cannot draw the figure for " + quotedText(*target);
        std::string bytes;
        // The views are all written by now, so a figure that cannot be drawn ends the run but
        // leaves them in the folder.
        try {
            // The target has to be a name figureFormOf knows a form for, since the result is used
            // without a test.
            bytes = rowsFigureBytes(stretch, *figureFormOf(*target), options);
        } catch (const Error& error) {
            throw ToolFailure{drawing, errorText(error)};
        } catch (const FigureTooNarrow& narrow) {
            throw ToolFailure{drawing, "its text would be too small at that --width; " +
                                           std::to_string(static_cast<long>(narrow.leastMm)) +
                                           " mm is the least"};
        } catch (const FigureTooLarge&) {
            throw ToolFailure{drawing, "it would be too large at that --dpi"};
        }
        writeToolOutput(*target, bytes, none);
    }

    for (const SourceTotal& total : totals)
        err << prefix << totalText(total) << "\n";
    for (const SiteReport& report : siteTotals)
        err << prefix << report.label << ": " << counted(report.count.marksPlaced, "mark", "marks")
            << " placed over the stretch, " << report.count.inConflict << " in conflict\n";
    if (structureFound) {
        const std::vector<std::string>& lines = structureFound->lines;
        err << prefix << lines.front() << "\n";
        err << prefix << structureFound->contactsText << "; "
            << counted(structureMarks, "mark", "marks") << " placed over the stretch, "
            << structureConflicts << " in conflict\n";
        // Starts at 2 because the report's second line speaks for one window: the contacts and the
        // sums over the stretch were told in its place.
        for (std::size_t index = 2; index < lines.size(); ++index)
            err << prefix << lines[index] << "\n";
    }
    // With feature files given, the line is written even for 0 features, which tells an empty
    // result from no files at all.
    if (!features.empty() || !build.featureFiles.empty())
        err << prefix << counted(static_cast<long>(features.size()), "feature", "features")
            << " on the stretch\n";
    err << prefix << "wrote " << counted(static_cast<long>(starts.size()), "view", "views")
        << " of " << escapedText(where) << " into " << quotedText(build.outputFolder) << ": "
        << counted(cellsMarked, "cell", "cells") << " marked\n";
}

}  // namespace duplora
