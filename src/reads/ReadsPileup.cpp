#include "reads/ReadsPileup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <htslib/hts.h>
#include <htslib/sam.h>

#include "core/Bases.h"
#include "core/MessageText.h"
#include "files/FileAccess.h"
#include "reads/ReadCalls.h"
#include "reads/ReadsFailure.h"
#include "reads/ReadsIndexCheck.h"
#include "sequences/CompressedByteSource.h"
#include "sequences/FastaIndex.h"
#include "sequences/Htslib.h"
#include "sequences/IndexedFastaReader.h"

namespace duplora {
namespace {

// A CRAM file's reference is tried before htslib takes it: htslib 1.16 keeps what it had
// read of a file it then refuses, would look elsewhere for a record the file lacks, and
// prints its own words on standard error for a .fai that does not fit the file. The record's
// line of the .fai is checked against the file as the sequence import checks it (made
// again when it lies, where the folder can take it). A reference that cannot be read is
// named, not the reads file.
void checkCramReference(const std::string& name, const MarksWindow& window) {
    std::optional<InputFile> reference;
    try {
        reference.emplace(name, NameForm::System);
    } catch (const Error& error) {
        throw ReadsFailure{"cannot read the reference " + quotedText(name),
                          fileFailureText(name, error)};
    }
    const bool compressed = startsLikeGzip(*reference);
    // The window's record by its exact name; a GCG window's reads have one reference
    // sequence, its first record.
    const std::optional<std::string> typed =
        window.sequenceName.empty() ? std::nullopt
                                    : std::optional<std::string>("{" + window.sequenceName + "}");
    bool usable = false;
    try {
        usable = openIndexedFastaRecord(*reference, name, compressed, typed).has_value();
    } catch (const Error& error) {
        if (error.code() == ErrorNumber::FileNotFound)
            throw ReadsFailure{"", "its reference " + quotedText(name) + " has no record " +
                                      quotedText(window.sequenceName)};
        throw ReadsFailure{"cannot read the reference " + quotedText(name),
                          fileFailureText(name, error)};
    }
    if (!usable)
        throw ReadsFailure{"", "htslib cannot use " + quotedText(name) +
                                  " as its reference: give a FASTA file with --reference, indexed "
                                  "(samtools faidx) where its folder cannot take the index"};
}

// The share of the window's listed calls that an estimated threshold filters, as modkit
// filters by default.
constexpr double kEstimatedShare = 0.1;

// The reference is judged by the reads' bases, not by their calls: a handful of calls
// where a read's error has put a C is noise, while reads aligned to another sequence
// differ from it at about three bases in four. Sequencers' errors stay far below half;
// fewer bases than this are too few to judge by.
constexpr long kFewestBasesJudged = 40;

struct BaseAgreement {
    long compared = 0;
    long differing = 0;
};

// How the reads' bases agree with the reference's where both have A, C, G or T.
BaseAgreement baseAgreement(const ReadPileup& pileup, const ReferenceBases& reference) {
    BaseAgreement agreement;
    for (long position = pileup.firstPosition(); position <= pileup.lastPosition(); ++position) {
        const std::size_t expected = std::string_view("ACGT").find(reference.at(position));
        if (expected == std::string_view::npos)
            continue;
        const std::array<long, 4>& seen = pileup.readBases(position);
        for (std::size_t base = 0; base < seen.size(); ++base) {
            agreement.compared += seen[base];
            agreement.differing += base == expected ? 0 : seen[base];
        }
    }
    return agreement;
}

// The reference sequences of a header, for messages: the first few.
std::string headerNames(const sam_hdr_t& header) {
    const int count = sam_hdr_nref(&header);
    std::string text;
    for (int index = 0; index < count && index < 4; ++index)
        text += (index ? ", " : "") + quotedText(sam_hdr_tid2name(&header, index));
    if (count > 4)
        text += ", ...";
    return count == 0 ? std::string("none") : text;
}

void checkSorted(sam_hdr_t& header, const std::string& name) {
    kstring_t order = KS_INITIALIZE;
    const bool found = sam_hdr_find_tag_hd(&header, "SO", &order) == 0;
    const std::string value = found && order.s ? std::string(order.s, order.l) : "";
    ks_free(&order);
    if (found && value != "coordinate")
        throw ReadsFailure{
            "", "it is not sorted by position (its header says SO:" + escapedText(value) +
                    "): sort it with 'samtools sort -o "
                    "SORTED.bam " +
                    escapedText(name) + "' and index that with 'samtools index SORTED.bam'"};
}

int recordId(sam_hdr_t& header, const MarksWindow& window) {
    if (window.sequenceName.empty()) {
        if (sam_hdr_nref(&header) != 1)
            throw ReadsFailure{"", "a GCG sequence has no record name to find its reads by, and "
                                  "the file has " +
                                      std::to_string(sam_hdr_nref(&header)) +
                                      " reference sequences (" + headerNames(header) +
                                      "): give the reference as FASTA, FILE:RECORD"};
        return 0;
    }
    const int id = sam_hdr_name2tid(&header, window.sequenceName.c_str());
    if (id < 0)
        throw ReadsFailure{"", "the record " + quotedText(window.sequenceName) +
                                  " is not in its header (it has " + headerNames(header) + ")"};
    return id;
}

// A row's bases as the reference shows them, for --cpg: the C of a CpG on the forward
// strand, its G on the reverse.
bool isCpGBase(const ReferenceBases& reference, long position, Strand strand) {
    if (strand == Strand::Forward)
        return reference.at(position) == 'C' && reference.at(position + 1) == 'G';
    return reference.at(position) == 'G' && reference.at(position - 1) == 'C';
}

// The counts of one row, filtered.
struct RowCounts {
    long modified = 0;
    long canonical = 0;
    long otherMod = 0;
    long filtered = 0;
    long deleted = 0;
    long otherBase = 0;
    long noCall = 0;
    long valid() const { return modified + canonical + otherMod; }
};

RowCounts rowCounts(const BaseCounts& counts, ModCode code, double threshold) {
    RowCounts row;
    for (const auto& [winner, probability] : counts.calls) {
        if (probability < threshold)
            ++row.filtered;
        else if (winner == code)
            ++row.modified;
        else if (winner == 0)
            ++row.canonical;
        else
            ++row.otherMod;
    }
    row.deleted = counts.deleted;
    row.otherBase = counts.otherBase;
    row.noCall = counts.noCall;
    return row;
}

void appendRow(std::string& text, const std::string& name, long position, char strand, ModCode code,
               const RowCounts& row) {
    const long valid = row.valid();
    const double percent = valid == 0 ? 0.0 : 100.0 * static_cast<double>(row.modified) / valid;
    char numbers[320];
    std::snprintf(numbers, sizeof numbers,
                  "\t%ld\t%ld\t%s\t%ld\t%c\t%ld\t%ld\t255,0,0\t%ld\t%.2f\t%ld\t%ld\t%ld\t%ld\t%"
                  "ld\t%ld\t%ld\n",
                  position - 1, position, modCodeText(code).c_str(), valid, strand, position - 1,
                  position, valid, percent, row.modified, row.canonical, row.otherMod, row.deleted,
                  row.filtered, row.otherBase, row.noCall);
    text += name;
    text += numbers;
}

RowCounts sum(const RowCounts& first, const RowCounts& second) {
    return {first.modified + second.modified, first.canonical + second.canonical,
            first.otherMod + second.otherMod, first.filtered + second.filtered,
            first.deleted + second.deleted,   first.otherBase + second.otherBase,
            first.noCall + second.noCall};
}

double estimatedThreshold(const ReadPileup& pileup) {
    std::vector<float> listed;
    for (long position = pileup.firstPosition(); position <= pileup.lastPosition(); ++position)
        for (Strand strand : {Strand::Forward, Strand::Reverse})
            for (const BaseCounts& base : pileup.at(position, strand).bases)
                for (const auto& call : base.calls)
                    if (call.second < 1.0f)  // a base no tag lists has no probability of its own
                        listed.push_back(call.second);
    if (listed.empty())
        return 0;
    std::sort(listed.begin(), listed.end());
    const auto rank = static_cast<std::size_t>(std::ceil(kEstimatedShare * listed.size()));
    return listed[std::max<std::size_t>(rank, 1) - 1];
}

void countRow(const RowCounts& row, ReadsSummary& summary) {
    summary.callsCounted += row.valid();
    summary.callsFiltered += row.filtered;
}

// The rows of one base's calls (two bases' for combined strands), one per code.
void appendBaseRows(std::string& text, const std::string& name, long position, char strand,
                    const BaseCounts* first, const BaseCounts* second, double threshold,
                    ReadsSummary& summary) {
    std::vector<ModCode> codes;
    for (const BaseCounts* counts : {first, second})
        if (counts)
            for (ModCode code : counts->codes)
                if (std::find(codes.begin(), codes.end(), code) == codes.end())
                    codes.push_back(code);
    bool counted = false;
    for (ModCode code : codes) {
        RowCounts row;
        for (const BaseCounts* counts : {first, second})
            if (counts)
                row = sum(row, rowCounts(*counts, code, threshold));
        if (row.valid() + row.filtered == 0)
            continue;
        // The rows of one base share its calls: they are counted once.
        if (!counted)
            countRow(row, summary);
        counted = true;
        appendRow(text, name, position, strand, code, row);
    }
}

const BaseCounts* countsOf(const StrandCounts& counts, char canonical) {
    for (const BaseCounts& base : counts.bases)
        if (base.canonical == canonical)
            return &base;
    return nullptr;
}

std::string pileupRows(const ReadPileup& pileup, const std::string& name,
                       const ReadsSettings& settings, const MarksWindow& window, double threshold,
                       ReadsSummary& summary) {
    std::string text;
    const long first = window.firstPosition;
    const long last = window.firstPosition + window.length - 1;
    if (settings.combineStrands) {
        for (long position = first - 1; position <= last; ++position) {
            if (!pileup.covers(position) || !pileup.covers(position + 1) ||
                !isCpGBase(window.reference, position, Strand::Forward))
                continue;
            appendBaseRows(
                text, name, position, '.', countsOf(pileup.at(position, Strand::Forward), 'C'),
                countsOf(pileup.at(position + 1, Strand::Reverse), 'C'), threshold, summary);
        }
        return text;
    }
    for (long position = first; position <= last; ++position) {
        for (Strand strand : {Strand::Forward, Strand::Reverse}) {
            if (settings.cpg && !isCpGBase(window.reference, position, strand))
                continue;
            const StrandCounts& counts = pileup.at(position, strand);
            for (const BaseCounts& base : counts.bases) {
                if (settings.cpg && base.canonical != 'C')
                    continue;
                // A read's error or a variant gives calls where the reference has another
                // base: counted, but no row, so that they do not stand for the reference.
                const char seen = window.reference.at(position);
                const char expected =
                    strand == Strand::Forward ? base.canonical : complementBase(base.canonical);
                if (seen != 0 && base.canonical != 'N' && seen != expected) {
                    summary.callsOffReference += static_cast<long>(base.calls.size());
                    continue;
                }
                appendBaseRows(text, name, position, strand == Strand::Forward ? '+' : '-', &base,
                               nullptr, threshold, summary);
            }
        }
    }
    return text;
}

// Whether the read counts, or why not.
bool readPasses(const bam1_t& read, const ReadsSettings& settings, ReadsSummary& summary) {
    const std::uint16_t flag = read.core.flag;
    if (flag & BAM_FUNMAP)
        ++summary.unmapped;
    else if (flag & BAM_FSECONDARY)
        ++summary.secondary;
    else if (flag & BAM_FSUPPLEMENTARY)
        ++summary.supplementary;
    else if (flag & BAM_FDUP)
        ++summary.duplicate;
    else if (flag & BAM_FQCFAIL)
        ++summary.qcFail;
    else if (read.core.qual < settings.minMapq)
        ++summary.lowMapq;
    else
        return true;
    return false;
}

// A reads file open for the windows of one record: its header, its index, the record.
struct OpenReads {
    HtsFileHandle file;
    SamHeader header;
    HtsIndex index;
    int id = 0;
    std::string recordName;
    // The reference of a CRAM file; nothing for a BAM file.
    std::optional<std::string> cramReference;
};

OpenReads openReads(const std::string& readsName, const std::optional<std::string>& referenceName,
                    const MarksWindow& window) {
    {
        // The usual errors for a file that is missing or not a plain file.
        InputFile check(readsName, NameForm::System);
    }
    const std::string local = htslibFileName(readsName);
    OpenReads open;
    open.file.reset(hts_open(local.c_str(), "r"));
    if (!open.file)
        throw ReadsFailure{"", "htslib cannot open it"};
    const htsExactFormat format = hts_get_format(open.file.get())->format;
    if (format != bam && format != cram)
        throw ReadsFailure{"", "it is not a BAM or CRAM file: make one with 'samtools sort -o "
                              "FILE.bam " +
                                  escapedText(readsName) +
                                  "' and index it with 'samtools index FILE.bam'"};
    if (format == cram) {
        if (!referenceName)
            throw ReadsFailure{"", "a CRAM file needs its reference as a FASTA file: give it "
                                  "with --reference"};
        // The reference is set here, so htslib does not look for it through REF_PATH and
        // REF_CACHE or fetch it from the network by the header's M5 sums. It is tried first:
        // htslib keeps what it had read of a file it then refuses.
        checkCramReference(*referenceName, window);
        // Only what the calls need is decoded: not the base qualities, the bulk of a
        // nanopore read.
        hts_set_opt(open.file.get(), CRAM_OPT_REQUIRED_FIELDS,
                    SAM_QNAME | SAM_FLAG | SAM_RNAME | SAM_POS | SAM_MAPQ | SAM_CIGAR | SAM_SEQ |
                        SAM_AUX);
        if (hts_set_fai_filename(open.file.get(), htslibFileName(*referenceName).c_str()) != 0)
            throw ReadsFailure{"", "htslib cannot use " + quotedText(*referenceName) +
                                      " as its reference: give a FASTA file with --reference"};
        open.cramReference = *referenceName;
    }
    open.header.reset(sam_hdr_read(open.file.get()));
    if (!open.header)
        throw ReadsFailure{"", "its header cannot be read"};
    checkSorted(*open.header, readsName);
    checkReadsEndOfFile(open.file.get(), readsName);
    checkReadsIndexes(readsName);
    const std::string indexName = freshReadsIndex(readsName, format == cram);
    open.index.reset(indexName.empty() ? nullptr
                                       : sam_index_load2(open.file.get(), local.c_str(),
                                                         htslibFileName(indexName).c_str()));
    if (!open.index)
        throw ReadsFailure{"", "it has no index beside it: make one with 'samtools index " +
                                  escapedText(readsName) + "'"};
    open.id = recordId(*open.header, window);
    open.recordName = sam_hdr_tid2name(open.header.get(), open.id);
    return open;
}

// The positions a window's reads are looked up by, as htslib counts them (from 0, the end
// excluded): the window and the base on either side.
struct QueryRange {
    hts_pos_t begin = 0;
    hts_pos_t end = 0;
};

QueryRange queryRange(const MarksWindow& window) {
    return {std::max<hts_pos_t>(0, window.firstPosition - 2),
            static_cast<hts_pos_t>(window.firstPosition) + window.length};
}

ReadPileup windowPileup(const MarksWindow& window) {
    return ReadPileup(window.firstPosition - 1, window.firstPosition + window.length);
}

// Windows whose lookups lie at most this many bases apart share one pass over the file: the
// reads between them that reach neither are read and passed by, which costs less than
// finding again through the index the long reads that reach both.
constexpr hts_pos_t kSharedPassGap = 20000;

void countOutcome(ReadOutcome outcome, ReadsSummary& summary) {
    switch (outcome) {
    case ReadOutcome::Used:
        ++summary.readsUsed;
        break;
    case ReadOutcome::NoModificationTags:
        ++summary.withoutTags;
        break;
    case ReadOutcome::SequenceLengthDiffers:
        ++summary.lengthDiffers;
        break;
    case ReadOutcome::HardClippedWithoutLength:
        ++summary.hardClipped;
        break;
    case ReadOutcome::TagsPastTheBases:
        ++summary.tagsPastBases;
        break;
    case ReadOutcome::WithoutSequence:
        ++summary.withoutSequence;
        break;
    case ReadOutcome::CigarDiffersFromSequence:
        ++summary.cigarDiffers;
        break;
    }
}

// Counts the reads of windows sorted by the start of their lookups, with one iterator over
// them all: each read counts for the windows whose lookup htslib would have given it, and
// its calls go to their pileups.
void countPass(OpenReads& open, const ReadsSettings& settings,
               const std::vector<QueryRange>& ranges, std::vector<ReadPileup>& pileups,
               std::vector<ReadsSummary>& summaries) {
    hts_pos_t end = 0;
    for (const QueryRange& range : ranges)
        end = std::max(end, range.end);
    HtsIterator iterator(sam_itr_queryi(open.index.get(), open.id, ranges.front().begin, end));
    if (!iterator)
        throw ReadsFailure{"", "its index cannot be searched"};
    BamRecord read(bam_init1());
    BaseModState state(hts_base_mod_state_alloc());
    if (!read || !state)
        throw std::bad_alloc();
    hts_pos_t previous = -1;
    std::size_t first = 0;
    std::vector<std::size_t> reached;
    int status = 0;
    while ((status = sam_itr_next(open.file.get(), iterator.get(), read.get())) >= 0) {
        if (read->core.pos < previous)
            throw ReadsFailure{"", "it is not sorted by position (the read " +
                                      quotedText(bam_get_qname(read.get())) +
                                      " comes after one further on): sort it with 'samtools "
                                      "sort' and index it again"};
        previous = read->core.pos;
        // htslib's own test of a read against a lookup.
        const hts_pos_t readEnd = bam_endpos(read.get());
        while (first < ranges.size() && ranges[first].end <= read->core.pos)
            ++first;
        reached.clear();
        for (std::size_t at = first; at < ranges.size() && ranges[at].begin < readEnd; ++at)
            if (read->core.pos < ranges[at].end)
                reached.push_back(at);
        if (reached.empty())
            continue;
        bool passes = true;
        for (std::size_t at : reached)
            passes = readPasses(*read, settings, summaries[at]);
        if (!passes)
            continue;
        ReadOutcome outcome = ReadOutcome::Used;
        try {
            outcome = addReadCalls(*read, *state,
                                   std::span<ReadPileup>(pileups).subspan(
                                       reached.front(), reached.back() - reached.front() + 1));
        } catch (const ReadTagsFailure& failure) {
            throw ReadsFailure{"",
                              "the read " + quotedText(failure.readName) + ": " + failure.reason};
        }
        for (std::size_t at : reached)
            countOutcome(outcome, summaries[at]);
    }
    // htslib cannot tell a CRAM file's reference that does not fit it (its MD5 sums differ from
    // the header's) from damage; the reference is by far the likelier, so it is named first.
    if (status < -1 && open.cramReference)
        throw ReadsFailure{"", "its reference " + quotedText(*open.cramReference) +
                                  " does not fit it (a CRAM file holds its reads' bases against "
                                  "the reference it was made with: give that FASTA with "
                                  "--reference), or its data is damaged"};
    if (status < -1)
        throw ReadsFailure{"", "its data is damaged"};
}

// Counts the windows given by their indices, sorted, in one pass; nothing is kept when it
// fails.
void countWindowsTogether(OpenReads& open, const ReadsSettings& settings,
                          const std::vector<MarksWindow>& windows,
                          const std::vector<std::size_t>& indices,
                          std::vector<CountedWindowReads>& counted) {
    std::vector<QueryRange> ranges;
    std::vector<ReadPileup> pileups;
    for (std::size_t index : indices) {
        ranges.push_back(queryRange(windows[index]));
        pileups.push_back(windowPileup(windows[index]));
    }
    std::vector<ReadsSummary> summaries(indices.size());
    countPass(open, settings, ranges, pileups, summaries);
    for (std::size_t at = 0; at < indices.size(); ++at) {
        counted[indices[at]].pileup = std::move(pileups[at]);
        counted[indices[at]].summary = summaries[at];
    }
}

}  // namespace

std::vector<CountedWindowReads> countWindowsReads(const std::string& readsName,
                                                  const std::optional<std::string>& referenceName,
                                                  const ReadsSettings& settings,
                                                  const std::vector<MarksWindow>& windows) {
    std::vector<CountedWindowReads> counted(windows.size());
    if (windows.empty())
        return counted;
    std::optional<OpenReads> open;
    try {
        // What the file and the record are is the same for every window of the record.
        open.emplace(openReads(readsName, referenceName, windows.front()));
    } catch (...) {
        for (CountedWindowReads& window : counted)
            window.failure = std::current_exception();
        return counted;
    }
    std::vector<std::size_t> order(windows.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        return queryRange(windows[left]).begin < queryRange(windows[right]).begin;
    });
    for (std::size_t at = 0; at < order.size();) {
        std::vector<std::size_t> pass{order[at]};
        hts_pos_t reach = queryRange(windows[order[at]]).end;
        for (++at; at < order.size() && queryRange(windows[order[at]]).begin <= reach + kSharedPassGap;
             ++at) {
            pass.push_back(order[at]);
            reach = std::max(reach, queryRange(windows[order[at]]).end);
        }
        try {
            countWindowsTogether(*open, settings, windows, pass, counted);
        } catch (...) {
            // A read that stops one window need not stop the others: each is counted again
            // alone, to fail or not as it would alone.
            if (pass.size() == 1) {
                counted[pass.front()].failure = std::current_exception();
                continue;
            }
            for (std::size_t index : pass) {
                try {
                    countWindowsTogether(*open, settings, windows, {index}, counted);
                } catch (...) {
                    counted[index].failure = std::current_exception();
                }
            }
        }
    }
    for (CountedWindowReads& window : counted)
        window.recordName = open->recordName;
    return counted;
}

WindowReads windowReadsRows(CountedWindowReads counted, const ReadsSettings& settings,
                            const MarksWindow& window) {
    if (counted.failure)
        std::rethrow_exception(counted.failure);
    WindowReads result;
    ReadsSummary& summary = result.summary;
    summary = counted.summary;
    const ReadPileup& pileup = counted.pileup;
    summary.thresholdEstimated = !settings.filterThreshold;
    summary.threshold =
        settings.filterThreshold ? *settings.filterThreshold : estimatedThreshold(pileup);
    result.bedMethyl =
        pileupRows(pileup, counted.recordName, settings, window, summary.threshold, summary);
    const BaseAgreement agreement = baseAgreement(pileup, window.reference);
    if (agreement.compared >= kFewestBasesJudged && agreement.differing * 2 > agreement.compared)
        throw ReadsFailure{"", std::to_string(agreement.differing) + " of the " +
                                  std::to_string(agreement.compared) +
                                  " bases of its reads in the window differ from the "
                                  "reference's: the reference, the record name or the reads' "
                                  "alignment do not match"};
    return result;
}

WindowReads readWindowReads(const std::string& readsName,
                            const std::optional<std::string>& referenceName,
                            const ReadsSettings& settings, const MarksWindow& window) {
    std::vector<CountedWindowReads> counted =
        countWindowsReads(readsName, referenceName, settings, {window});
    return windowReadsRows(std::move(counted.front()), settings, window);
}

}  // namespace duplora
