#include "marks/MarksFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include <htslib/hts.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>

#include "core/Error.h"
#include "core/MessageText.h"
#include "sequences/CompressedByteSource.h"
#include "files/FileAccess.h"
#include "sequences/Htslib.h"
#include "marks/TabixIndexCheck.h"

namespace duplora {
namespace {

// Bytes read from a streamed file at a time; also the longest line taken.
constexpr std::size_t kChunkSize = 1 << 20;

std::string lineWhere(long lineNumber) {
    return "line " + std::to_string(lineNumber);
}

// The columns of a data line: split at tabs, or at runs of blanks in a line without a tab;
// bedMethyl's columns 10 on are split at blanks too, as some writers of it separate them.
std::vector<std::string_view> lineColumns(std::string_view line, MarksForm form) {
    std::vector<std::string_view> columns;
    const bool tabs = line.find('\t') != std::string_view::npos;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(tabs ? '\t' : ' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (!tabs && end == start) {
            start = end + 1;
            continue;
        }
        std::string_view column = line.substr(start, end - start);
        if (form == MarksForm::BedMethyl && columns.size() >= 9 &&
            column.find(' ') != std::string_view::npos) {
            for (std::string_view part : lineColumns(column, MarksForm::Table))
                columns.push_back(part);
        } else {
            columns.push_back(column);
        }
        start = end + 1;
    }
    while (!columns.empty() && columns.back().empty())
        columns.pop_back();
    return columns;
}

// The columns of a bedMethyl line that tell its call, as modkit names them, from column 4.
constexpr std::string_view kBedMethylNames[] = {"code",
                                                "score",
                                                "strand",
                                                "start of thick part",
                                                "end of thick part",
                                                "colour",
                                                "coverage",
                                                "percent modified",
                                                "modified",
                                                "canonical",
                                                "other modified",
                                                "deleted",
                                                "failed",
                                                "differing",
                                                "no call"};
constexpr std::size_t kBedMethylShown[] = {0, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// What a data line tells of the marks it places: the file, the line, and its columns by name.
MarkOrigin lineOrigin(const std::string& name, MarksForm form, std::string_view line,
                      std::string where, const MarkedStretch& stretch) {
    MarkOrigin origin{std::string(marksFormName(form)), name, std::move(where), {}, {}};
    const std::vector<std::string_view> columns = lineColumns(line, form);
    auto column = [&columns](std::size_t index) {
        return index < columns.size() ? std::string(columns[index]) : std::string();
    };
    if (form == MarksForm::BedMethyl) {
        origin.notes.push_back({"record", column(0)});
        for (std::size_t shown : kBedMethylShown)
            if (shown + 3 < columns.size())
                origin.notes.push_back({std::string(kBedMethylNames[shown]), column(shown + 3)});
        char* end = nullptr;
        const std::string percent = column(10);
        const double value = std::strtod(percent.c_str(), &end);
        if (!percent.empty() && end && *end == '\0')
            origin.percent = value;
    } else if (form == MarksForm::Bed) {
        origin.notes.push_back({"record", column(0)});
        if (columns.size() > 3)
            origin.notes.push_back({"name", column(3)});
        if (columns.size() > 4)
            origin.notes.push_back({"score", column(4)});
        if (columns.size() > 5)
            origin.notes.push_back({"strand", column(5)});
    }
    origin.notes.push_back({"bases", std::to_string(stretch.firstPosition) + "-" +
                                         std::to_string(stretch.lastPosition)});
    // A bedMethyl line's columns are all told by name above; the others' whole line is short.
    if (form != MarksForm::BedMethyl)
        origin.notes.push_back({"text", std::string(line)});
    return origin;
}

// The reading of one file's lines, whichever way they come.
class MarksTaker {
public:
    // Settings, window and rows are held by reference and must outlive the taker.
    MarksTaker(const std::string& name, const MarksSettings& settings, const MarksWindow& window,
               MarkedRows& rows)
        : settings_(settings), window_(window), rows_(rows) {
        report_.name = name;
        report_.settings = settings;
    }

    // Takes one line; where() names it in a failure, and is called only then.
    template <typename Where>
    void take(std::string_view line, const Where& where) {
        ++report_.count.linesRead;
        if (isMarksCommentLine(line))
            return;
        MarkedStretch stretch;
        try {
            if (report_.empty) {
                report_.form = recognizeMarksForm(line);
                report_.empty = false;
            }
            stretch = parseMarksLine(report_.form, line, settings_);
        } catch (const BadMarksLine& bad) {
            throw MarksFileFailure{where(), bad.reason};
        }
        ++dataLines_;
        if (report_.form != MarksForm::Table && !isWindowSequence(stretch.sequenceName, where)) {
            ++report_.count.otherSequenceLines;
            return;
        }
        ++windowSequenceLines_;
        if (stretch.outcome == MarkedStretch::Outcome::OtherCode) {
            ++report_.count.otherCodeLines;
            return;
        }
        if (rows_.keepsOrigins())
            rows_.setOrigin(lineOrigin(report_.name, report_.form, line, where(), stretch));
        if (report_.form == MarksForm::BedMethyl) {
            try {
                placeMethylCall(stretch, settings_.code, window_.reference, rows_, report_.count);
            } catch (const BadMarksLine& bad) {
                throw MarksFileFailure{where(), bad.reason};
            }
            return;
        }
        rows_.place(stretch, report_.count);
    }

    // After the last line: bedMethyl calls that do not fit the reference stop the run.
    void judgeCalls() {
        // Works on the sums of all calls, so it means something only after the last line. The
        // place in the failure is empty because no single line is at fault.
        if (std::optional<std::string> mismatch = callBasesMismatch(report_.count, settings_.code))
            throw MarksFileFailure{"", *mismatch};
    }

    // After the last line: a file whose every line is about another sequence is a mistake.
    void finish() {
        // A file with comments alone has no data lines and passes.
        if (dataLines_ > 0 && windowSequenceLines_ == 0)
            throw MarksFileFailure{
                "", "none of its lines is on " + quotedText(window_.sequenceName) + " (" +
                        firstOtherWhere_ + " is on " + quotedText(firstOtherName_) + ")"};
    }

    // Learns the form from a data line, which is checked but not placed.
    template <typename Where>
    void recognize(std::string_view line, const Where& where) {
        // The parsed line is dropped: parsing it here only brings out a bad line early. The caller
        // must still hand the line to take() if its marks are wanted.
        try {
            report_.form = recognizeMarksForm(line);
            parseMarksLine(report_.form, line, settings_);
        } catch (const BadMarksLine& bad) {
            throw MarksFileFailure{where(), bad.reason};
        }
        report_.empty = false;
    }

    bool knowsForm() const { return !report_.empty; }
    // Takes the form as known already, from a file's first data line read before.
    void knowForm(MarksForm form) {
        // With the flag cleared, take() skips the recognition, and a window without a single kept
        // line still reports the form of its file.
        report_.form = form;
        report_.empty = false;
    }
    // Can be written to, since readIndexed sets the indexed flag and corrects the line count.
    MarksFileReport& report() { return report_; }

private:
    // Tells whether a line belongs to the window. With a named window the names must be equal, and
    // the first other name is remembered with its place for the message of finish(). With a
    // nameless window the first name seen becomes the one that all later lines must have.
    template <typename Where>
    bool isWindowSequence(std::string_view name, const Where& where) {
        if (window_.sequenceName.empty()) {
            // A GCG sequence has no name: every line counts, as long as all name the same one.
            if (firstName_.empty()) {
                firstName_ = name;
                // where() builds a text, so it is called for the first line of a name and for
                // failures, not for every line.
                firstNameWhere_ = where();
            } else if (name != firstName_) {
                throw MarksFileFailure{
                    where(), "it is on " + quotedText(name) + " while " + firstNameWhere_ +
                                 " is on " + quotedText(firstName_) +
                                 ": a GCG sequence has no name to tell which lines are its"};
            }
            return true;
        }
        if (name == window_.sequenceName)
            return true;
        if (firstOtherName_.empty()) {
            firstOtherName_ = name;
            firstOtherWhere_ = where();
        }
        return false;
    }

    const MarksSettings& settings_;
    const MarksWindow& window_;
    MarkedRows& rows_;
    MarksFileReport report_;
    long dataLines_ = 0;
    long windowSequenceLines_ = 0;
    std::string firstName_;
    std::string firstNameWhere_;
    std::string firstOtherName_;
    std::string firstOtherWhere_;
};

// A compressed stream that cannot be read on is damaged or cut short, which the disk's
// "Device I/O error" would not say.
[[noreturn]] void raiseDamagedCompression(const Error& error) {
    if (error.code() != ErrorNumber::DeviceIoError)
        throw error;
    throw MarksFileFailure{"", "its compressed data is damaged or cut short: compress it again"};
}

// The decompressed bytes of a compressed marks file read from its start.
std::unique_ptr<CompressedByteSource> compressedSource(const std::string& name) {
    try {
        return std::make_unique<CompressedByteSource>(name);
    } catch (const Error& error) {
        raiseDamagedCompression(error);
    }
}

// The lines of a plain file, read in large pieces whatever its size.
class StreamedLines {
public:
    // A compressed source's read failure is its data's, not the disk's.
    StreamedLines(ByteSource& source, bool compressed)
        : source_(source), compressed_(compressed), buffer_(new char[kChunkSize]) {}

    // The next line without its line feed; false after the last.
    bool next(std::string_view& line) {
        // Each round either gives a line from the buffer or reads more and searches again from the
        // start of the unfinished line.
        for (;;) {
            const char* from = buffer_.get() + begin_;
            if (const void* found = std::memchr(from, '\n', end_ - begin_)) {
                const auto length =
                    static_cast<std::size_t>(static_cast<const char*>(found) - from);
                line = std::string_view(from, length);
                begin_ += length + 1;
                return true;
            }
            if (ended_) {
                // A file that ends in a line feed leaves nothing over here, so it gives no extra
                // empty line; a last line without one is still given.
                if (begin_ == end_)
                    return false;
                line = std::string_view(from, end_ - begin_);
                begin_ = end_;
                return true;
            }
            // The buffer is full and holds no line feed, so fill() could neither move nor add
            // anything and the loop would not end.
            if (begin_ == 0 && end_ == kChunkSize)
                throw MarksFileFailure{"", "it has a line longer than " +
                                               std::to_string(kChunkSize) +
                                               " bytes: is it a binary file?"};
            fill();
        }
    }

private:
    void fill() {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        while (!ended_ && end_ < kChunkSize) {
            std::size_t count = 0;
            try {
                count = source_.read(buffer_.get() + end_, kChunkSize - end_);
            } catch (const Error& error) {
                if (!compressed_)
                    throw;
                raiseDamagedCompression(error);
            }
            if (count == 0)
                ended_ = true;
            end_ += count;
        }
    }

    ByteSource& source_;
    bool compressed_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// A name whose status cannot be had, for whatever reason, counts as absent.
bool exists(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0;
}

// Tries .tbi first, so it is taken when both kinds lie beside the file.
std::optional<std::string> indexBeside(const std::string& name) {
    for (const char* extension : {".tbi", ".csi"})
        if (exists(name + extension))
            return name + extension;
    return std::nullopt;
}

// Frees the text that htslib allocates and grows. One KString serves a whole loop, so a view of it
// lasts only until the next line is read. Before the first line the pointer is null, and view()
// gives an empty text.
struct KString {
    kstring_t text = KS_INITIALIZE;
    ~KString() { ks_free(&text); }
    std::string_view view() const { return std::string_view(text.s ? text.s : "", text.l); }
};

// The sequence names an index knows, for messages: the first few.
std::string namesText(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t index = 0; index < names.size() && index < 4; ++index)
        text += (index ? ", " : "") + quotedText(names[index]);
    if (names.size() > 4)
        text += ", ...";
    return text;
}

// A compressed marks file open with its tabix index, both checked.
struct IndexedFile {
    HtsFileHandle file;
    TabixIndex index;
};

IndexedFile openIndexed(const std::string& name, const std::string& indexName) {
    const std::string local = htslibFileName(name);
    checkMarksIndex(name, indexName);
    IndexedFile opened{HtsFileHandle(hts_open(local.c_str(), "r")), TabixIndex()};
    if (!opened.file)
        throw MarksFileFailure{"", "htslib cannot open it as a compressed file"};
    checkMarksEndOfFile(opened.file.get());
    opened.index.reset(
        tbx_index_load3(local.c_str(), htslibFileName(indexName).c_str(), HTS_IDX_SILENT_FAIL));
    if (!opened.index)
        throw MarksFileFailure{"", "its index " + quotedText(indexName) +
                                       " cannot be read: index the file again with tabix"};
    return opened;
}

// The form comes from the first line that holds data, read from the start of the file;
// gives that line's number, the line left in `line`.
long recognizeFromStart(htsFile* file, KString& line, MarksTaker& taker) {
    long lineNumber = 0;
    int status = 0;
    while ((status = hts_getline(file, KS_SEP_LINE, &line.text)) >= 0) {
        ++lineNumber;
        if (isMarksCommentLine(line.view()))
            continue;
        taker.recognize(line.view(), [lineNumber] { return lineWhere(lineNumber); });
        break;
    }
    if (status < -1)
        throw MarksFileFailure{"", "its compressed data is damaged"};
    return lineNumber;
}

// A marks table has no sequence column to index by: all its lines are read, from the first
// that holds data (line lineNumber, in `line`) on.
void readWholeTable(htsFile* file, KString& line, long lineNumber, MarksTaker& taker) {
    taker.report().count.linesRead = lineNumber - 1;
    taker.take(line.view(), [lineNumber] { return lineWhere(lineNumber); });
    int status = 0;
    while ((status = hts_getline(file, KS_SEP_LINE, &line.text)) >= 0) {
        ++lineNumber;
        taker.take(line.view(), [lineNumber] { return lineWhere(lineNumber); });
    }
    if (status < -1)
        throw MarksFileFailure{"", "its compressed data is damaged"};
}

// The index's number of the window's sequence; for a GCG window, which has no name, the one
// sequence the index names. Nothing when the index names none.
std::optional<int> indexedSequence(tbx_t& index, const MarksWindow& window) {
    int nameCount = 0;
    HtslibMemory<const char*> names(tbx_seqnames(&index, &nameCount));
    std::vector<std::string> known;
    for (int at = 0; at < nameCount; ++at)
        known.emplace_back(names.get()[at]);
    std::string sequence = window.sequenceName;
    if (sequence.empty()) {
        if (known.size() > 1)
            throw MarksFileFailure{"", "its index names " + std::to_string(known.size()) +
                                           " sequences (" + namesText(known) +
                                           "): a GCG sequence has no name to choose one"};
        if (known.empty())
            return std::nullopt;
        sequence = known.front();
    }
    const int sequenceId = tbx_name2id(&index, sequence.c_str());
    if (sequenceId < 0)
        throw MarksFileFailure{"", "none of its lines is on " + quotedText(sequence) +
                                       " (its index names " + namesText(known) + ")"};
    return sequenceId;
}

// The lines the index gives for the window.
void readWindowLines(IndexedFile& opened, int sequenceId, const MarksWindow& window, KString& line,
                     MarksTaker& taker) {
    // One base more on each side, in case the index counts from 1 where BED counts from 0.
    const hts_pos_t begin = std::max(0L, window.firstPosition - 2);
    const hts_pos_t end = window.firstPosition + window.length;
    HtsIterator iterator(tbx_itr_queryi(opened.index.get(), sequenceId, begin, end));
    if (!iterator)
        throw MarksFileFailure{"", "its index cannot be searched"};
    int status = 0;
    while ((status = tbx_itr_next(opened.file.get(), opened.index.get(), iterator.get(),
                                  &line.text)) >= 0) {
        std::string_view text = line.view();
        taker.take(text, [&text] {
            return "the line " + quotedText(text.substr(0, 60)) + " (read through the index)";
        });
    }
    if (status < -1)
        throw MarksFileFailure{"", "its compressed data is damaged"};
}

void readIndexed(const std::string& name, const std::string& indexName, MarksTaker& taker,
                 const MarksWindow& window) {
    IndexedFile opened = openIndexed(name, indexName);
    KString line;
    const long lineNumber = recognizeFromStart(opened.file.get(), line, taker);
    if (!taker.knowsForm())
        return;
    if (taker.report().form == MarksForm::Table) {
        readWholeTable(opened.file.get(), line, lineNumber, taker);
        return;
    }
    taker.report().indexed = true;
    if (const std::optional<int> sequenceId = indexedSequence(*opened.index, window))
        readWindowLines(opened, *sequenceId, window, line, taker);
}

// Serves plain files: every line goes to the taker, and the check for a wrong sequence follows the
// last one.
void readStreamed(StreamedLines& lines, MarksTaker& taker) {
    std::string_view line;
    long lineNumber = 0;
    while (lines.next(line)) {
        ++lineNumber;
        taker.take(line, [lineNumber] { return lineWhere(lineNumber); });
    }
    taker.finish();
}

// Lines within this many bases of a window are kept for it.
constexpr long kKeptMargin = 2;

// The windows' sequence names, for messages: the first few.
std::string sequenceNamesText(const std::vector<MarksWindow>& windows) {
    // Each name is listed once, in the order in which the windows bring it.
    std::vector<std::string> names;
    for (const MarksWindow& window : windows)
        if (std::find(names.begin(), names.end(), window.sequenceName) == names.end())
            names.push_back(window.sequenceName);
    return namesText(names);
}

// Sorts a sequence's kept lines by first position and notes, at the middle of each range of
// that order, the furthest any line of the range reaches.
long layRange(const std::vector<KeptMarksLine>& lines, KeptSequenceLines& group, std::size_t begin,
              std::size_t end) {
    if (begin >= end)
        return std::numeric_limits<long>::min();
    const std::size_t middle = begin + (end - begin) / 2;
    const long furthest =
        std::max({lines[group.byFirst[middle]].lastPosition, layRange(lines, group, begin, middle),
                  layRange(lines, group, middle + 1, end)});
    group.furthest[middle] = furthest;
    return furthest;
}

void layKeptLines(const std::vector<KeptMarksLine>& lines, KeptSequenceLines& group) {
    std::stable_sort(group.byFirst.begin(), group.byFirst.end(),
                     [&lines](std::size_t left, std::size_t right) {
                         return lines[left].firstPosition < lines[right].firstPosition;
                     });
    group.furthest.assign(group.byFirst.size(), 0);
    layRange(lines, group, 0, group.byFirst.size());
}

// The lines of the range that cover any of first to last, by their indices: a range whose
// lines all end before first is passed by whole, and so is the upper half of a range whose
// middle line starts after last.
void findKeptLines(const std::vector<KeptMarksLine>& lines, const KeptSequenceLines& group,
                   std::size_t begin, std::size_t end, long first, long last,
                   std::vector<std::size_t>& found) {
    while (begin < end) {
        const std::size_t middle = begin + (end - begin) / 2;
        if (group.furthest[middle] < first)
            return;
        findKeptLines(lines, group, begin, middle, first, last, found);
        const KeptMarksLine& line = lines[group.byFirst[middle]];
        if (line.firstPosition > last)
            return;
        if (line.lastPosition >= first)
            found.push_back(group.byFirst[middle]);
        begin = middle + 1;
    }
}

// The windows by sequence, each sequence's sorted by first position less the margin, and the
// most bases any window with its margins spans.
struct WindowsBySequence {
    std::map<std::string, std::vector<std::pair<long, std::size_t>>, std::less<>> starts;
    long longest = 0;
};

WindowsBySequence windowsBySequence(const std::vector<MarksWindow>& windows) {
    WindowsBySequence grouped;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const MarksWindow& window = windows[index];
        grouped.starts[window.sequenceName].emplace_back(window.firstPosition - kKeptMargin, index);
        grouped.longest =
            std::max(grouped.longest, static_cast<long>(window.length) + 2 * kKeptMargin);
    }
    for (auto& [sequence, starts] : grouped.starts)
        std::sort(starts.begin(), starts.end());
    return grouped;
}

// Whether a line reaches one of the windows of its sequence (starts), or lies within the
// margin of one.
bool reachesAWindow(const MarkedStretch& stretch,
                    const std::vector<std::pair<long, std::size_t>>& starts, long longest,
                    const std::vector<MarksWindow>& windows) {
    auto at =
        std::lower_bound(starts.begin(), starts.end(),
                         std::pair<long, std::size_t>(stretch.firstPosition - longest + 1, 0));
    for (; at != starts.end() && at->first <= stretch.lastPosition; ++at) {
        const MarksWindow& window = windows[at->second];
        if (window.firstPosition + window.length - 1 + kKeptMargin >= stretch.firstPosition)
            return true;
    }
    return false;
}

// Keeps a line for the windows of its sequence.
void keepLine(WindowMarksLines& kept, long lineNumber, std::string_view line,
              const MarkedStretch& stretch) {
    auto group = kept.bySequence.find(stretch.sequenceName);
    if (group == kept.bySequence.end())
        group =
            kept.bySequence.emplace(std::string(stretch.sequenceName), KeptSequenceLines{}).first;
    group->second.byFirst.push_back(kept.lines.size());
    kept.lines.push_back(
        {lineNumber, std::string(line), stretch.firstPosition, stretch.lastPosition});
}

// A data line of a streamed file read for many windows: its form recognised from the first,
// and a marks table refused, which has no sequence column to tell the windows by.
MarkedStretch parseWindowsLine(MarksFileReport& report, std::string_view line, long lineNumber,
                               const MarksSettings& settings) {
    MarkedStretch stretch;
    try {
        if (report.empty) {
            report.form = recognizeMarksForm(line);
            report.empty = false;
        }
        stretch = parseMarksLine(report.form, line, settings);
    } catch (const BadMarksLine& bad) {
        throw MarksFileFailure{lineWhere(lineNumber), bad.reason};
    }
    if (report.form == MarksForm::Table)
        throw MarksFileFailure{lineWhere(lineNumber),
                               "a marks table has no sequence column to tell which window a "
                               "line is in: give BED or bedMethyl with many windows"};
    return stretch;
}

}  // namespace

bool isIndexedMarksFile(const std::string& name) {
    InputFile file(name, NameForm::System);
    return startsLikeGzip(file) && indexBeside(name);
}

WindowMarksLines readMarksForWindows(const std::string& name, const MarksSettings& settings,
                                     const std::vector<MarksWindow>& windows) {
    const WindowsBySequence grouped = windowsBySequence(windows);
    WindowMarksLines kept;
    kept.report.name = name;
    InputFile file(name, NameForm::System);
    FileByteSource plain(file);
    std::unique_ptr<CompressedByteSource> compressed;
    if (startsLikeGzip(file))
        compressed = compressedSource(name);
    StreamedLines lines(compressed ? static_cast<ByteSource&>(*compressed) : plain,
                        compressed != nullptr);
    std::string_view line;
    long lineNumber = 0;
    long dataLines = 0;
    std::string firstOtherName;
    long firstOtherLine = 0;
    // Lines come in runs of one sequence: the last one's windows are looked up once a run.
    std::string lastName;
    const std::vector<std::pair<long, std::size_t>>* lastStarts = nullptr;
    while (lines.next(line)) {
        ++lineNumber;
        if (isMarksCommentLine(line))
            continue;
        const MarkedStretch stretch = parseWindowsLine(kept.report, line, lineNumber, settings);
        ++dataLines;
        if (stretch.sequenceName != lastName || !lastStarts) {
            lastName = stretch.sequenceName;
            auto found = grouped.starts.find(stretch.sequenceName);
            lastStarts = found == grouped.starts.end() ? nullptr : &found->second;
        }
        if (!lastStarts) {
            ++kept.report.count.otherSequenceLines;
            if (firstOtherName.empty()) {
                firstOtherName = stretch.sequenceName;
                firstOtherLine = lineNumber;
            }
            continue;
        }
        if (reachesAWindow(stretch, *lastStarts, grouped.longest, windows))
            keepLine(kept, lineNumber, line, stretch);
    }
    for (auto& [sequence, group] : kept.bySequence)
        layKeptLines(kept.lines, group);
    kept.report.count.linesRead = lineNumber;
    if (dataLines > 0 && kept.report.count.otherSequenceLines == dataLines)
        throw MarksFileFailure{"", "none of its lines is on a sequence of the windows (" +
                                       sequenceNamesText(windows) + "; " +
                                       lineWhere(firstOtherLine) + " is on " +
                                       quotedText(firstOtherName) + ")"};
    return kept;
}

std::vector<const KeptMarksLine*> WindowMarksLines::linesOf(const MarksWindow& window) const {
    std::vector<std::size_t> found;
    auto group = bySequence.find(window.sequenceName);
    if (group != bySequence.end())
        findKeptLines(lines, group->second, 0, group->second.byFirst.size(),
                      window.firstPosition - kKeptMargin,
                      window.firstPosition + window.length - 1 + kKeptMargin, found);
    std::sort(found.begin(), found.end());
    std::vector<const KeptMarksLine*> reaching;
    for (std::size_t index : found)
        reaching.push_back(&lines[index]);
    return reaching;
}

MarksFileReport readKeptMarks(const std::string& name, MarksForm form,
                              const std::vector<const KeptMarksLine*>& lines,
                              const MarksSettings& settings, const MarksWindow& window,
                              MarkedRows& rows) {
    MarksTaker taker(name, settings, window, rows);
    taker.knowForm(form);
    for (const KeptMarksLine* line : lines)
        taker.take(line->text, [line] { return lineWhere(line->number); });
    taker.judgeCalls();
    return taker.report();
}

MarksFileReport readMarksFile(const std::string& name, const MarksSettings& settings,
                              const MarksWindow& window, MarkedRows& rows) {
    MarksTaker taker(name, settings, window, rows);
    {
        InputFile file(name, NameForm::System);
        if (!startsLikeGzip(file)) {
            FileByteSource plain(file);
            StreamedLines lines(plain, false);
            readStreamed(lines, taker);
            taker.judgeCalls();
            return taker.report();
        }
    }
    std::optional<std::string> indexName = indexBeside(name);
    // Plain gzip, or bgzip without its index: read from the start, as a plain file is.
    if (!indexName) {
        const std::unique_ptr<CompressedByteSource> compressed = compressedSource(name);
        StreamedLines lines(*compressed, true);
        readStreamed(lines, taker);
        taker.judgeCalls();
        return taker.report();
    }
    readIndexed(name, *indexName, taker, window);
    taker.judgeCalls();
    return taker.report();
}

MarksFileReport readMarksText(const std::string& name, std::string_view text,
                              const MarksSettings& settings, const MarksWindow& window,
                              MarkedRows& rows) {
    MarksTaker taker(name, settings, window, rows);
    long lineNumber = 0;
    // Cuts one line off the front of the text each time round. Without a line feed the rest is the
    // last line; "a\nb\n" and "a\nb" both give two lines.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        taker.take(line, [lineNumber] { return lineWhere(lineNumber); });
    }
    // The check for a wrong sequence comes before the one on the bases, as it does for a streamed
    // file, so a file with both mistakes gives the same message either way.
    taker.finish();
    taker.judgeCalls();
    return taker.report();
}

}  // namespace duplora
