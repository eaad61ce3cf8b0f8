#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/MarkOrigin.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "layout/FigureLayout.h"
#include "files/ReplacingFile.h"
#include "marks/MarksFile.h"
#include "builder/WindowReads.h"
#include "reads/ReadsOptions.h"
#include "sequences/SequenceRecord.h"
#include "sites/SiteOptions.h"
#include "structures/StructureMarks.h"
#include "tools/ToolCommand.h"

namespace duplora {

// A --marks file and the settings that were in force before it.
struct MarksSource {
    std::string name;
    MarksSettings settings;
};

// What a window's view is made of beside its bases, the same for every window of a run.
struct ViewSources {
    std::vector<MarksSource> marks;
    SiteOptions sites;
    // The --reads files, counted for each window.
    ReadsOptions reads;
    // The comment line in place of where the window lies.
    std::optional<std::string> comment;
    // Keeps what placed each mark, for a figure that tells it.
    bool keepOrigins = false;
    // The structure whose contacts are marked, read once for every window; and, when the
    // window is the duplex's own sequence, where the duplex lies on it.
    std::shared_ptr<const StructureContacts> structure;
    std::optional<DuplexPlacement> structurePlacement;
};

// Reads the marks of source number `index` for a window into its rows: from the file, or
// from lines read already for many windows. Raises as readMarksFile does.
using WindowMarksReader =
    std::function<MarksFileReport(std::size_t index, const MarksWindow& window, MarkedRows& rows)>;

// The failure of the run for a marks file that cannot be read, or for a bad line of it: the
// file named before where.
ToolFailure marksToolFailure(const std::string& name, const Error& error);
ToolFailure marksToolFailure(const std::string& name, const MarksFileFailure& failure);

// The marks read from each file in turn, as one window alone reads them.
MarksFileReport readSourceMarks(const MarksSource& source, const MarksWindow& window,
                                MarkedRows& rows);

// The marks files of the sources read for many windows: a plain or gzip file read once for
// all of them, its lines kept for the windows they reach; nothing for a compressed file with
// an index, which each window reads through it. ToolFailure naming the file that stops it.
std::vector<std::optional<WindowMarksLines>> readMarksOnce(const ViewSources& sources,
                                                           const std::vector<MarksWindow>& windows);

// Reads a window's marks of each source as the window alone would: from the lines kept for
// it, or from the file through its index.
WindowMarksReader keptMarksReader(const ViewSources& sources,
                                  const std::vector<std::optional<WindowMarksLines>>& kept);

// One window built: its view, and the reports of what went into it.
struct BuiltWindow {
    ViewInfo view;
    // Where the window lies: chr2:1,000,101-1,000,180, or the file's name and base numbers.
    std::string where;
    // The record's name (empty for a GCG file) and the reference position of its first base.
    std::string record;
    long firstPosition = 1;
    std::vector<MarksFileReport> reports;
    std::vector<SiteReport> siteReports;
    // A summary line of each --reads file's reads and calls, and the counts of all as
    // bedMethyl lines.
    std::vector<std::string> readsLines;
    std::string pileup;
    // What the structure gave the window.
    std::optional<StructureReport> structure;
    long cellsMarked = 0;
    // What placed each mark, when the sources ask for it kept.
    MarkOrigins origins;
    // What marked each marked cell first: a marks file's name, the reads, a site's name.
    std::vector<FigureMarkSource> markSources;
};

// The sequence a name on the command line means, read as the import reads it. ToolFailure
// naming the sequence when it cannot be read or holds no bases.
SequenceRecord readBuildSequence(const std::string& sequenceName);

// When the typed name's stretch ends past its record's last base ("chrS:2990-3100" of a
// 3,000-base record), which leaves the view shorter than it asked for: the warning that says
// where the record ends and what the view holds.
std::optional<std::string> stretchPastEndWarning(const SequenceRecord& record,
                                                 const std::string& sequenceName);

// The view of the window from base `start` of the record (from 1, within its bases): the
// marks of every source through readMarks, then the --reads files (counted through
// countReads when given), then the sites, then the structure's contacts, then the comment.
// ToolFailure naming the marks file that stops it. The window holds `length` bases where the
// record has them (the last window of a stretch may hold fewer than 80).
BuiltWindow buildWindow(const SequenceRecord& record, const std::string& sequenceName, long start,
                        const ViewSources& sources, const WindowMarksReader& readMarks,
                        const WindowReadsCounter& countReads = {}, int length = kColumns);

// The summary of one window's marks and sites, a line each, as the program ends its run.
void reportWindowSources(const BuiltWindow& builtWindow, std::string_view prefix,
                         std::ostream& err);

}  // namespace duplora
