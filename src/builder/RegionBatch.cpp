#include "builder/RegionBatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include <sys/stat.h>

#include "core/Error.h"
#include "core/MessageText.h"
#include "core/Sizes.h"
#include "figure/FigureHtml.h"
#include "layout/FigureLayout.h"
#include "figure/PageList.h"
#include "files/FileAccess.h"
#include "files/LinkGuard.h"
#include "files/ReplacingFile.h"
#include "render/FigureRenderer.h"
#include "sequences/SequenceName.h"
#include "builder/WindowReads.h"
#include "reads/ReadsPileup.h"
#include "files/ViewFile.h"
#include "sequences/CompressedByteSource.h"
#include "sequences/FastaIndex.h"
#include "sequences/SequenceName.h"
#include "tools/ToolCommand.h"
#include "tools/ToolOutput.h"

namespace duplora {
namespace {

// What became of one window.
struct WindowOutcome {
    // Everything asked for the window is written.
    bool written = false;
    // What of it is on the disk, whatever failed after: its view (once its group is in place;
    // until then it is staged), its figure in a folder.
    bool viewWritten = false;
    bool figureWritten = false;
    std::unique_ptr<ReplacingFile> staged;
    std::string stagedName;
    // The NAME~ of another user's that the replaced view was not kept in.
    std::string backupLeft;
    // The view and what went into it, kept until its page of the book (or report) is drawn,
    // and the name of its files. Held apart, so that the outcomes of windows without a page
    // take a pointer's room.
    std::unique_ptr<BuiltWindow> builtWindow;
    std::string name;
    // Why it was not: where (such as the marks file and line) and why.
    std::string problem;
    long cellsMarked = 0;
    long marksPlaced = 0;
    // Whether the structure's duplex lies on the window.
    bool structurePlaced = false;
    // Its line of the page list.
    std::string pageLine;
};

// The length of each record the FASTA's index knows, looked up once a record; nothing when
// the file has no index and none can be made beside it.
class RecordLengths {
public:
    explicit RecordLengths(const std::string& path) : path_(path) {
        try {
            InputFile file(path, NameForm::System);
            const bool bgzip = startsLikeGzip(file);
            struct stat status {};
            indexed_ = ::stat(path.c_str(), &status) == 0 &&
                       (hasFreshFastaIndex(path, bgzip, status) || makeFastaIndex(path, bgzip));
        } catch (const Error&) {
        }
    }
    // -1 for a record the index lacks; nothing without an index.
    std::optional<long> length(const std::string& record) const {
        if (!indexed_)
            return std::nullopt;
        std::lock_guard<std::mutex> hold(mutex_);
        auto known = lengths_.find(record);
        if (known != lengths_.end())
            return known->second;
        FastaIndexEntry entry;
        std::optional<long> length;
        switch (findFastaIndexEntry(
            path_, [&record](std::string_view name) { return name == record; }, entry)) {
        case FastaIndexLookup::Found:
            length = static_cast<long>(entry.length);
            break;
        case FastaIndexLookup::NoSuchRecord:
            length = -1;
            break;
        case FastaIndexLookup::Damaged:
            break;
        }
        lengths_.emplace(record, length);
        return length;
    }

private:
    std::string path_;
    bool indexed_ = false;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::optional<long>> lengths_;
};

// Why the FASTA cannot give the window, when its index tells.
std::optional<std::string> placeProblem(const RegionWindow& window, const RecordLengths& lengths,
                                        const std::string& path) {
    const long last = window.firstPosition + kColumns - 1;
    const std::optional<long> length = lengths.length(window.record);
    if (length && *length < 0)
        return "the FASTA " + quotedText(path) + " has no record " + quotedText(window.record);
    if (window.firstPosition < 1)
        return "the window centred there would start " +
               counted(1 - window.firstPosition, "base", "bases") + " before the first base of " +
               quotedText(window.record);
    if (length && last > *length)
        return "the window " + escapedText(referenceLocation(window.record, window.firstPosition, last)) +
               " runs past the end of " + quotedText(window.record) + " (" + positionText(*length) +
               " bases)";
    return std::nullopt;
}

// The name the import reads a record by: PATH:RECORD, {RECORD} when it holds ":".
std::string recordSequenceName(const std::string& path, const std::string& record) {
    return path + ":" + (record.find(':') != std::string::npos ? "{" + record + "}" : record);
}

// The name the import reads the window by: PATH:RECORD:BEGIN-END.
std::string windowSequenceName(const std::string& path, const RegionWindow& window) {
    return recordSequenceName(path, window.record) + ":" + std::to_string(window.firstPosition) +
           "-" + std::to_string(window.firstPosition + kColumns - 1);
}

// The records of the FASTA as one worker has opened them: its format told, its index found
// and the record looked up once a record, not once a window. A record's reader serves one
// thread, so each worker has its own.
class OpenRecords {
public:
    explicit OpenRecords(const std::string& path) : path_(path) {}

    // The window's stretch of its record, as the import opens PATH:RECORD:BEGIN-END: the
    // same name line, record name and positions, its bases read from the record opened once.
    // Where the record cannot be opened whole or the window is not inside it, the window is
    // opened by its own name, to fail as it fails alone.
    SequenceRecord window(const RegionWindow& window) {
        auto known = records_.find(window.record);
        if (known == records_.end()) {
            std::optional<SequenceRecord> whole;
            try {
                whole = readBuildSequence(recordSequenceName(path_, window.record));
            } catch (const ToolFailure&) {
            }
            known = records_.emplace(window.record, std::move(whole)).first;
        }
        const std::int64_t first = window.firstPosition;
        const std::int64_t last = window.firstPosition + kColumns - 1;
        const std::optional<SequenceRecord>& whole = known->second;
        if (!whole || whole->format != SequenceFormat::Fasta || first < whole->firstPosition ||
            last > whole->lastPosition)
            return readBuildSequence(windowSequenceName(path_, window));
        SequenceRecord stretch = *whole;
        stretch.firstPosition = first;
        stretch.lastPosition = last;
        stretch.readBases = [bases = whole->readBases, first, last](std::int64_t from,
                                                                     std::int64_t count) {
            const std::int64_t begin = std::max(from, first);
            const std::int64_t end = std::min(from + count - 1, last);
            return begin <= end ? bases(begin, end - begin + 1) : std::string();
        };
        return stretch;
    }

private:
    std::string path_;
    std::map<std::string, std::optional<SequenceRecord>> records_;
};

std::string folderFile(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The folder and those on the way made where missing, through no other user's link in a
// shared folder.
void makeFolder(const std::string& folder) {
    std::error_code failed;
    if (std::filesystem::exists(folder, failed) && !std::filesystem::is_directory(folder, failed))
        throw ToolFailure{"cannot write into " + quotedText(folder), "it is not a folder"};
    try {
        makeFoldersForWriting(folder);
    } catch (const Error& error) {
        throw ToolFailure{"cannot write into " + quotedText(folder),
                          fileFailureText(folder, error)};
    }
}

// The figure options of a window's page in the book: those of the window alone, its page named
// by its BED line.
FigureOptions namedFigureOptions(const RegionBatch& batch, const ViewSources& sources,
                                 const BuiltWindow& builtWindow, const RegionWindow& window) {
    FigureOptions options = windowFigureOptions(batch.figure, sources, builtWindow);
    if (!window.name.empty())
        options.figure.name = window.name;
    return options;
}

// Consecutive windows of the BED on one record, made by one worker: the reads of each --reads
// file are counted for them all in one pass.
struct WindowChunk {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The most windows of a chunk: their pileups are held at once.
constexpr std::size_t kMostChunkWindows = 64;

// The windows whose pages one worker draws on one part of a PDF book. Fixed, so that the
// book's bytes are the same whatever the threads.
constexpr std::size_t kBookPartWindows = kBookPartPages;

// The chunks of the windows: as many windows as a chunk holds without leaving the threads
// idle, fewer where the record changes or a part of the book ends (every `part` windows).
std::vector<WindowChunk> windowChunks(const std::vector<RegionWindow>& windows, bool reads,
                                      unsigned threads, std::size_t part) {
    const std::size_t most =
        reads ? std::clamp<std::size_t>(windows.size() / (4 * std::max(1u, threads)), 1,
                                        kMostChunkWindows)
              : 1;
    std::vector<WindowChunk> chunks;
    for (std::size_t index = 0; index < windows.size(); ++index)
        if (chunks.empty() || chunks.back().end - chunks.back().begin >= most ||
            windows[index].record != windows[chunks.back().begin].record || index % part == 0)
            chunks.push_back({index, index + 1});
        else
            chunks.back().end = index + 1;
    return chunks;
}

// What one worker makes in a row: a chunk, or for a PDF book the chunks of one part.
struct WorkUnit {
    std::size_t firstChunk = 0;
    std::size_t endChunk = 0;
};

std::vector<WorkUnit> workUnits(const std::vector<WindowChunk>& chunks, std::size_t part) {
    std::vector<WorkUnit> units;
    for (std::size_t index = 0; index < chunks.size(); ++index)
        if (units.empty() ||
            chunks[index].begin / part != chunks[units.back().firstChunk].begin / part)
            units.push_back({index, index + 1});
        else
            units.back().endChunk = index + 1;
    return units;
}

// The reads of a chunk's windows, counted together for each --reads file and taken by each
// window as it is made.
class ChunkReads {
public:
    ChunkReads(const RegionBatch& batch, const ViewSources& sources,
               const std::vector<RegionWindow>& windows, WindowChunk chunk)
        : sources_(sources), chunk_(chunk) {
        if (sources.reads.sources.empty())
            return;
        reference_ = readsReferenceName(sources.reads,
                                        windowSequenceName(batch.sequencePath, windows[chunk.begin]));
        for (std::size_t index = chunk.begin; index < chunk.end; ++index)
            windows_.push_back(
                {windows[index].record, windows[index].firstPosition, kColumns, {}});
        for (const ReadsSource& source : sources.reads.sources)
            counted_.push_back(
                countWindowsReads(source.name, reference_, sources.reads.settings, windows_));
    }

    // The counter of the chunk's window at index of the BED: what was counted for it, or
    // its reads read alone if it turned out other than expected.
    WindowReadsCounter counter(std::size_t index) {
        return [this, index](std::size_t source, const std::string& reference,
                             const MarksWindow& window) {
            const std::size_t slot = index - chunk_.begin;
            const ReadsSettings& settings = sources_.reads.settings;
            if (source < counted_.size() && reference == reference_ &&
                window.sequenceName == windows_[slot].sequenceName &&
                window.firstPosition == windows_[slot].firstPosition &&
                window.length == windows_[slot].length)
                return windowReadsRows(std::move(counted_[source][slot]), settings, window);
            return readWindowReads(sources_.reads.sources[source].name, reference, settings,
                                   window);
        };
    }

private:
    const ViewSources& sources_;
    WindowChunk chunk_;
    std::string reference_;
    std::vector<MarksWindow> windows_;
    std::vector<std::vector<CountedWindowReads>> counted_;
};

// One window, as a window alone is made and written.
WindowOutcome makeWindow(const RegionBatch& batch, const ViewSources& sources,
                         const std::vector<std::optional<WindowMarksLines>>& kept,
                         const RecordLengths& lengths, OpenRecords& records,
                         const RegionWindow& window, const WindowReadsCounter& countReads) {
    WindowOutcome outcome;
    if (std::optional<std::string> problem = placeProblem(window, lengths, batch.sequencePath)) {
        outcome.problem = *problem;
        return outcome;
    }
    const std::string sequenceName = windowSequenceName(batch.sequencePath, window);
    try {
        const SequenceRecord record = records.window(window);
        const BuiltWindow builtWindow = buildWindow(record, sequenceName, 1, sources,
                                                    keptMarksReader(sources, kept), countReads);
        // A file in a folder, never standard output.
        std::ostream none(nullptr);
        outcome.stagedName = folderFile(batch.outputFolder, window.fileStem + ".DPL");
        try {
            outcome.staged = std::make_unique<ReplacingFile>(outcome.stagedName, NameForm::System,
                                                             Backup::Kept);
            outcome.staged->write(viewFileBytes(builtWindow.view));
            outcome.staged->stage();
        } catch (const Error& error) {
            outcome.staged.reset();
            throw outputFailure(outcome.stagedName, error);
        }
        outcome.cellsMarked = builtWindow.cellsMarked;
        for (const MarksFileReport& report : builtWindow.reports)
            outcome.marksPlaced += report.count.marksPlaced;
        if (builtWindow.structure) {
            outcome.marksPlaced += builtWindow.structure->count.marksPlaced;
            outcome.structurePlaced = builtWindow.structure->placement.has_value();
        }
        if (batch.pageList) {
            FigureOptions options = windowFigureOptions(batch.figure, sources, builtWindow);
            outcome.pageLine =
                pageListLine({window.fileStem + ".DPL", options.figure.firstBase.value_or(1),
                              std::move(options.figure.legend), window.name});
        }
        if (const std::optional<std::string>& target = batch.figure.target) {
            if (isFigureFolder(*target)) {
                const FigureForm form = batch.figure.format.value_or(FigureForm::Svg);
                static constexpr const char* kExtensions[] = {".svg", ".pdf", ".png", ".hpg",
                                                              ".html"};
                const std::string name =
                    folderFile(*target, window.fileStem + kExtensions[static_cast<int>(form)]);
                writeToolOutput(name,
                                windowFigureBytes(
                                    builtWindow, form,
                                    windowFigureOptions(batch.figure, sources, builtWindow), name),
                                none);
                outcome.figureWritten = true;
            } else {
                outcome.builtWindow = std::make_unique<BuiltWindow>(builtWindow);
                outcome.name = window.fileStem;
            }
        }
        outcome.written = true;
    } catch (const ToolFailure& failure) {
        outcome.problem =
            failure.where.empty() ? failure.reason : failure.where + ": " + failure.reason;
    }
    return outcome;
}

// The views a group holds at most before it is put in place: each holds two descriptors
// until then.
constexpr std::size_t kStagedGroup = 128;

// The workers' views, put in place a group at a time: the group's temporary files made to
// last by one sync of their file system, renamed into place, and the renames made to last by
// one more, before any of them counts as written; so a view is never counted that a crash
// could still take, and the views cost two syncs a group rather than two flushes each.
class StagedViews {
public:
    explicit StagedViews(std::vector<WindowOutcome>& outcomes) : outcomes_(outcomes) {}

    // Takes the window's staged view; puts the group in place when it is full.
    void add(std::size_t index) {
        std::vector<std::size_t> group;
        {
            std::lock_guard<std::mutex> hold(pendingMutex_);
            pending_.push_back(index);
            if (pending_.size() < kStagedGroup)
                return;
            group.swap(pending_);
        }
        putInPlace(group);
    }
    // Puts the views still staged in place.
    void finish() {
        std::vector<std::size_t> group;
        {
            std::lock_guard<std::mutex> hold(pendingMutex_);
            group.swap(pending_);
        }
        putInPlace(group);
    }

private:
    void fail(WindowOutcome& outcome, const Error& error) {
        const ToolFailure failure = outputFailure(outcome.stagedName, error);
        const std::string problem = failure.where + ": " + failure.reason;
        outcome.problem = outcome.problem.empty() ? problem : problem + "; " + outcome.problem;
        outcome.written = false;
        outcome.pageLine.clear();
        outcome.staged.reset();
    }

    // Calls sync once for each file system among the files that pass, failing the windows
    // of a file system that cannot.
    template <typename Sync>
    void syncEach(const std::vector<std::size_t>& group, Sync sync) {
        std::vector<std::pair<dev_t, std::optional<Error>>> synced;
        for (std::size_t index : group) {
            WindowOutcome& outcome = outcomes_[index];
            if (!outcome.staged || !outcome.staged->staged())
                continue;
            const dev_t device = outcome.staged->stagedDevice();
            auto known = std::find_if(synced.begin(), synced.end(),
                                      [device](const auto& seen) { return seen.first == device; });
            if (known == synced.end()) {
                std::optional<Error> failure;
                try {
                    sync(*outcome.staged);
                } catch (const Error& error) {
                    failure = error;
                }
                synced.emplace_back(device, failure);
                known = synced.end() - 1;
            }
            if (known->second)
                fail(outcome, *known->second);
        }
    }

    void putInPlace(const std::vector<std::size_t>& group) {
        std::lock_guard<std::mutex> hold(commitMutex_);
        syncEach(group, [](ReplacingFile& file) { file.syncStaged(); });
        for (std::size_t index : group) {
            WindowOutcome& outcome = outcomes_[index];
            if (!outcome.staged)
                continue;
            try {
                if (outcome.staged->commit(Durability::SyncedByCaller) ==
                    BackupOutcome::AnotherUsersLeft)
                    outcome.backupLeft = outcome.stagedName + "~";
            } catch (const Error& error) {
                fail(outcome, error);
            }
        }
        syncEach(group, [](ReplacingFile& file) { file.syncFolder(); });
        for (std::size_t index : group) {
            WindowOutcome& outcome = outcomes_[index];
            outcome.viewWritten = outcome.staged != nullptr;
            outcome.staged.reset();
            std::string().swap(outcome.stagedName);
        }
    }

    std::vector<WindowOutcome>& outcomes_;
    std::mutex pendingMutex_;
    std::vector<std::size_t> pending_;
    std::mutex commitMutex_;
};

// Two windows may not share a file: a BED name taken already gives way to the place stem,
// and a window whose place stem is taken too is refused.
void shareNoFiles(std::vector<RegionWindow>& windows, std::vector<WindowOutcome>& outcomes) {
    std::map<std::string, long> takenBy;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        RegionWindow& window = windows[index];
        if (takenBy.contains(window.fileStem))
            window.fileStem = window.placeStem;
        auto [at, added] = takenBy.emplace(window.fileStem, window.lineNumber);
        if (!added)
            outcomes[index].problem = "its file " + quotedText(window.fileStem + ".DPL") +
                                      " is that of line " + std::to_string(at->second);
    }
}

std::vector<std::optional<WindowMarksLines>>
readStreamedSources(const ViewSources& sources, const std::vector<RegionWindow>& windows) {
    std::vector<MarksWindow> marksWindows;
    for (const RegionWindow& window : windows)
        marksWindows.push_back({window.record, window.firstPosition, kColumns, {}});
    return readMarksOnce(sources, marksWindows);
}

// Says what became of every window, then what is on the disk, then what of the whole run
// failed after the windows (the book, the page list): a line each, the last raised.
void reportBatch(const RegionBatch& batch, const ViewSources& sources,
                 const std::vector<std::optional<WindowMarksLines>>& kept,
                 const std::vector<RegionWindow>& windows,
                 const std::vector<WindowOutcome>& outcomes,
                 const std::vector<ToolFailure>& laterFailures, std::ostream& err) {
    const std::string prefix = "duplora-build: ";
    long failed = 0;
    long written = 0;
    long figures = 0;
    long cells = 0;
    long marks = 0;
    long unmarked = 0;
    long structurePlaced = 0;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const WindowOutcome& outcome = outcomes[index];
        structurePlaced += outcome.structurePlaced;
        if (!outcome.written) {
            ++failed;
            err << prefix << quotedText(batch.regionsName) << ", line " << windows[index].lineNumber
                << " (" << quotedText(windows[index].bedLine.substr(0, 60))
                << "): " << outcome.problem << "\n";
        }
        figures += outcome.figureWritten;
        if (!outcome.backupLeft.empty())
            err << prefix << quotedText(outcome.backupLeft)
                << " belongs to another user: no backup was made\n";
        if (!outcome.viewWritten)
            continue;
        ++written;
        cells += outcome.cellsMarked;
        marks += outcome.marksPlaced;
        unmarked += outcome.cellsMarked == 0;
    }
    for (std::size_t index = 0; index < sources.marks.size(); ++index) {
        if (!kept[index])
            continue;
        const MarksFileReport& report = kept[index]->report;
        err << prefix << quotedText(report.name) << " ("
            << (report.empty ? "no data" : std::string(marksFormName(report.form)))
            << "): " << counted(report.count.linesRead, "line", "lines")
            << " read once for all windows";
        if (report.count.otherSequenceLines > 0)
            err << ", " << counted(report.count.otherSequenceLines, "line", "lines")
                << " on sequences of no window";
        err << "\n";
    }
    if (sources.structure)
        err << prefix << quotedText(sources.structure->fileName) << " (structure "
            << escapedText(sources.structure->structure.name) << "): its duplex lies in "
            << positionText(structurePlaced) << " of the windows written\n";
    err << prefix << "wrote " << positionText(written) << " of "
        << positionText(static_cast<long>(windows.size()))
        << (windows.size() == 1 ? " window" : " windows") << " into "
        << quotedText(batch.outputFolder) << ": " << positionText(marks) << " marks placed, "
        << positionText(cells) << " cells marked, " << counted(unmarked, "window", "windows")
        << " with none\n";
    if (batch.figure.target && isFigureFolder(*batch.figure.target))
        err << prefix << "wrote " << positionText(figures) << " of "
            << positionText(static_cast<long>(windows.size()))
            << (windows.size() == 1 ? " figure" : " figures") << " into "
            << quotedText(*batch.figure.target) << "\n";
    const std::size_t said = failed > 0 || laterFailures.empty() ? laterFailures.size()
                                                                 : laterFailures.size() - 1;
    for (std::size_t index = 0; index < said; ++index) {
        const ToolFailure& later = laterFailures[index];
        err << prefix << (later.where.empty() ? later.reason : later.where + ": " + later.reason)
            << "\n";
    }
    if (failed > 0)
        throw ToolFailure{"", counted(failed, "window", "windows") +
                                  " could not be made (named above)"};
    if (!laterFailures.empty())
        throw laterFailures.back();
}

// The report of the windows' figures, a window for each written, drawn as each comes done and
// written to the file as it is drawn. False when no window was written: an old report is then
// left as it was rather than replaced by a blank one.
template <typename WaitFor>
bool drawReport(const RegionBatch& batch, const ViewSources& sources,
                const std::vector<RegionWindow>& windows, std::vector<WindowOutcome>& outcomes,
                WaitFor waitFor) {
    const std::string& name = *batch.figure.target;
    const std::string drawing = "cannot draw the book " + quotedText(name);
    std::optional<ReplacingFile> file;
    try {
        file.emplace(name, NameForm::System);
    } catch (const Error& error) {
        throw outputFailure(name, error);
    }
    auto write = [&](std::string_view bytes) {
        try {
            file->writeThrough(bytes);
        } catch (const Error& error) {
            throw outputFailure(name, error);
        }
    };
    try {
        const FigureOptions& options = batch.figure.options;
        FigureReport report(write,
                            options.figure.title.value_or(
                                std::filesystem::path(batch.regionsName).filename().string()));
        for (std::size_t index = 0; index < outcomes.size(); ++index) {
            waitFor(index);
            WindowOutcome& outcome = outcomes[index];
            if (!outcome.builtWindow)
                continue;
            report.addWindow(windowReport(
                *outcome.builtWindow,
                namedFigureOptions(batch, sources, *outcome.builtWindow, windows[index]),
                outcome.name));
            outcome.builtWindow.reset();
        }
        if (report.windows() == 0)
            return false;
        report.finish();
    } catch (const Error& error) {
        throw ToolFailure{drawing, errorText(error)};
    } catch (const FigureTooNarrow&) {
        throw ToolFailure{drawing, "its text would be too small at that --width"};
    }
    try {
        file->commit();
    } catch (const Error& error) {
        throw outputFailure(name, error);
    }
    return true;
}

// The PDF book of the windows' figures, a page for each window written: each part's pages
// drawn by the worker that makes its windows, on a surface of its own, and the parts joined
// in the BED's order by the batch's own thread as they come done, written to the file as they
// are joined. The workers stay a few parts ahead of the part joined, so that the parts held
// stay few.
class PdfBook {
public:
    PdfBook(const RegionBatch& batch, std::size_t parts)
        : name_(*batch.figure.target), drawingFailure_("cannot draw the book " + quotedText(name_)),
          slots_(parts), ahead_(batch.threads + 1) {
        try {
            file_.emplace(name_, NameForm::System);
        } catch (const Error& error) {
            failure_ = outputFailure(name_, error);
            failed_ = true;
            return;
        }
        book_ = figureRenderer().book([this](std::string_view bytes) {
            try {
                file_->writeThrough(bytes);
            } catch (const Error& error) {
                throw outputFailure(name_, error);
            }
        });
    }

    // Whether pages are still wanted: nothing has failed.
    bool drawing() const { return !failed_; }

    // The font for a worker that draws parts; nothing where the book cannot be written.
    std::unique_ptr<BookFontRenderer> threadFont() const {
        return book_ ? book_->threadFont() : nullptr;
    }

    // Waits until the part is near enough to the one being joined.
    void waitTurn(std::size_t part) {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [&] { return part < joined_ + ahead_; });
    }

    // Lays out the window's page and draws it on its part. False, with the book failed, when
    // it cannot be.
    template <typename LayOut>
    bool draw(BookPartRenderer& part, LayOut layOut, std::optional<ToolFailure>& failure) {
        try {
            const FigureLayout layout = layOut();
            part.addPage(layout, figurePageName(layout));
            return true;
        } catch (const Error& error) {
            failure = ToolFailure{drawingFailure_, errorText(error)};
        } catch (const FigureTooNarrow&) {
            failure = ToolFailure{drawingFailure_, "its text would be too small at that --width"};
        }
        failed_ = true;
        return false;
    }

    // Hands the part over to be joined: finished here, in the worker, unless it failed.
    void done(std::size_t index, std::unique_ptr<BookPartRenderer> part,
              std::optional<ToolFailure> failure) {
        if (part && !failure) {
            try {
                part->finish();
            } catch (const Error& error) {
                failure = ToolFailure{drawingFailure_, errorText(error)};
                failed_ = true;
            }
        }
        std::lock_guard<std::mutex> hold(mutex_);
        Slot& slot = slots_[index];
        slot.done = true;
        if (!failure)
            slot.part = std::move(part);
        slot.failure = std::move(failure);
        changed_.notify_all();
    }

    // Joins the parts as they come done, then writes the book's end and puts it in place.
    // False when no page was drawn: an old book is then left as it was rather than replaced
    // by a blank one. Raises the first failure in the BED's order.
    bool join() {
        if (failure_)
            throw *failure_;
        try {
            for (std::size_t index = 0; index < slots_.size(); ++index) {
                std::unique_ptr<BookPartRenderer> part;
                {
                    std::unique_lock<std::mutex> hold(mutex_);
                    changed_.wait(hold, [&] { return slots_[index].done; });
                    if (slots_[index].failure)
                        throw *slots_[index].failure;
                    part = std::move(slots_[index].part);
                }
                // A part whose drawing was left when a later part failed.
                if (failed_)
                    continue;
                if (part)
                    book_->addPart(std::move(part));
                std::lock_guard<std::mutex> hold(mutex_);
                joined_ = index + 1;
                changed_.notify_all();
            }
            if (book_->pages() == 0)
                return false;
            book_->finish();
        } catch (const Error& error) {
            failed_ = true;
            throw ToolFailure{drawingFailure_, errorText(error)};
        } catch (const ToolFailure&) {
            failed_ = true;
            throw;
        }
        try {
            file_->commit();
        } catch (const Error& error) {
            throw outputFailure(name_, error);
        }
        return true;
    }

    // No part waits for its turn any more.
    void stop() {
        std::lock_guard<std::mutex> hold(mutex_);
        joined_ = slots_.size();
        changed_.notify_all();
    }

private:
    struct Slot {
        bool done = false;
        std::unique_ptr<BookPartRenderer> part;
        std::optional<ToolFailure> failure;
    };

    std::string name_;
    std::string drawingFailure_;
    std::optional<ReplacingFile> file_;
    std::unique_ptr<BookRenderer> book_;
    std::optional<ToolFailure> failure_;
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t joined_ = 0;
    const std::size_t ahead_;
};

}  // namespace

void runRegionBatch(const RegionBatch& batch, const ViewSources& sources, std::ostream& err) {
    std::vector<RegionWindow> windows;
    try {
        windows = readRegionWindows(batch.regionsName, batch.place);
    } catch (const Error& error) {
        throw ToolFailure{"cannot read the windows " + quotedText(batch.regionsName),
                          fileFailureText(batch.regionsName, error)};
    }
    makeFolder(batch.outputFolder);
    const std::vector<std::optional<WindowMarksLines>> kept = readStreamedSources(sources, windows);
    const RecordLengths lengths(batch.sequencePath);

    std::vector<WindowOutcome> outcomes(windows.size());
    shareNoFiles(windows, outcomes);
    const bool book = batch.figure.target && !isFigureFolder(*batch.figure.target);
    if (batch.figure.target && !book)
        makeFolder(*batch.figure.target);
    const bool pdfBook = book && figureFormOf(*batch.figure.target) != FigureForm::Html;
    const std::size_t part = pdfBook ? kBookPartWindows : windows.size() + 1;
    const std::vector<WindowChunk> chunks =
        windowChunks(windows, !sources.reads.sources.empty(), batch.threads, part);
    const std::vector<WorkUnit> units = workUnits(chunks, pdfBook ? part : 1);
    std::optional<PdfBook> pdf;
    if (pdfBook)
        pdf.emplace(batch, units.size());
    std::atomic<std::size_t> next{0};
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    std::vector<char> done(windows.size(), 0);
    // The report's windows come in the BED's order: windows made further ahead than this wait
    // with their views, so the workers stay at most this far in front of the window drawn.
    const std::size_t ahead = kMostChunkWindows * (batch.threads + 1);
    std::size_t drawing = 0;
    StagedViews staged(outcomes);
    auto work = [&] {
        OpenRecords records(batch.sequencePath);
        const std::unique_ptr<BookFontRenderer> font = pdf ? pdf->threadFont() : nullptr;
        for (std::size_t at; (at = next++) < units.size();) {
            const WorkUnit unit = units[at];
            std::unique_ptr<BookPartRenderer> pages;
            std::optional<ToolFailure> pagesFailure;
            if (pdf) {
                pdf->waitTurn(at);
                if (pdf->drawing() && font)
                    pages = font->part();
            }
            for (std::size_t chunkAt = unit.firstChunk; chunkAt < unit.endChunk; ++chunkAt) {
                const WindowChunk chunk = chunks[chunkAt];
                if (book && !pdf) {
                    std::unique_lock<std::mutex> hold(doneMutex);
                    doneChanged.wait(hold, [&] { return chunk.begin < drawing + ahead; });
                }
                ChunkReads reads(batch, sources, windows, chunk);
                for (std::size_t index = chunk.begin; index < chunk.end; ++index) {
                    WindowOutcome& outcome = outcomes[index];
                    if (outcome.problem.empty()) {
                        outcome = makeWindow(batch, sources, kept, lengths, records, windows[index],
                                             reads.counter(index));
                        if (outcome.staged)
                            staged.add(index);
                    }
                    if (pdf) {
                        // The window's page, drawn as soon as it is made.
                        if (pages && outcome.builtWindow && !pagesFailure && pdf->drawing()) {
                            pdf->draw(
                                *pages,
                                [&] {
                                    ViewInfo view = outcome.builtWindow->view;
                                    return viewFigureLayout(view,
                                                            namedFigureOptions(batch, sources,
                                                                               *outcome.builtWindow,
                                                                               windows[index]));
                                },
                                pagesFailure);
                        }
                        outcome.builtWindow.reset();
                        continue;
                    }
                    std::lock_guard<std::mutex> hold(doneMutex);
                    done[index] = 1;
                    doneChanged.notify_all();
                }
            }
            if (pdf)
                pdf->done(at, std::move(pages), std::move(pagesFailure));
        }
    };
    std::vector<std::thread> workers;
    for (unsigned count = book ? 0 : 1; count < batch.threads; ++count)
        workers.emplace_back(work);
    std::optional<ToolFailure> bookFailure;
    bool bookWritten = false;
    if (pdf) {
        // The parts are joined in the BED's order as they come done, while others are drawn.
        try {
            bookWritten = pdf->join();
        } catch (const ToolFailure& failure) {
            bookFailure = failure;
        }
        // No part waits any more: the windows left are made all the same.
        pdf->stop();
    } else if (book) {
        // The windows go in the BED's order as they come done, while the others are made.
        try {
            bookWritten = drawReport(batch, sources, windows, outcomes, [&](std::size_t index) {
                std::unique_lock<std::mutex> hold(doneMutex);
                drawing = index;
                doneChanged.notify_all();
                doneChanged.wait(hold, [&] { return done[index] != 0; });
            });
        } catch (const ToolFailure& failure) {
            bookFailure = failure;
        }
        // No window waits any more: the windows left are made all the same.
        std::lock_guard<std::mutex> hold(doneMutex);
        drawing = windows.size();
        doneChanged.notify_all();
    } else {
        work();
    }
    for (std::thread& worker : workers)
        worker.join();
    staged.finish();
    std::vector<ToolFailure> laterFailures;
    if (bookFailure)
        laterFailures.push_back(*bookFailure);
    const bool anyWritten =
        std::any_of(outcomes.begin(), outcomes.end(),
                    [](const WindowOutcome& outcome) { return outcome.viewWritten; });
    if (book && !bookWritten && !bookFailure)
        err << "duplora-build: " << quotedText(*batch.figure.target)
            << " is not written: no window was made\n";
    if (batch.pageList && !anyWritten)
        err << "duplora-build: " << quotedText(kPageListName)
            << " is not written: no window was made\n";
    if (batch.pageList && anyWritten) {
        std::string list;
        for (const WindowOutcome& outcome : outcomes)
            list += outcome.pageLine;
        std::ostream none(nullptr);
        try {
            writeToolOutput(folderFile(batch.outputFolder, kPageListName), list, none);
        } catch (const ToolFailure& failure) {
            laterFailures.push_back(failure);
        }
    }
    reportBatch(batch, sources, kept, windows, outcomes, laterFailures, err);
}

}  // namespace duplora
