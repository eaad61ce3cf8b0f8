#pragma once
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "marks/MarksFile.h"
#include "reads/ReadCalls.h"
#include "reads/ReadsFailure.h"

namespace duplora {

// How the reads of a --reads file are counted.
struct ReadsSettings {
    // A call less probable than this is filtered; none: the 10th percentile of the
    // probabilities of the window's listed calls.
    std::optional<double> filterThreshold = 0.5;
    // Reads mapped with a lower quality are passed by.
    long minMapq = 0;
    // Only the Cs of reference CpGs count: the C on the forward strand, the G's on the reverse.
    bool cpg = false;
    // The two Cs of each reference CpG summed at the forward C with strand ".", as modkit's
    // --combine-strands writes them; only CpGs count then.
    bool combineStrands = false;
};

// What became of the window's reads and their calls.
struct ReadsSummary {
    long readsUsed = 0;
    long unmapped = 0;
    long secondary = 0;
    long supplementary = 0;
    long duplicate = 0;
    long qcFail = 0;
    long lowMapq = 0;
    long withoutTags = 0;
    long lengthDiffers = 0;
    long hardClipped = 0;
    long tagsPastBases = 0;
    long withoutSequence = 0;
    long cigarDiffers = 0;
    // Calls of the window's rows that count, and those below the threshold.
    long callsCounted = 0;
    long callsFiltered = 0;
    // Calls where the reference has another base than the one they modify (a read's error,
    // a variant): they give no row.
    long callsOffReference = 0;
    double threshold = 0;
    bool thresholdEstimated = false;
};

// The window's counts, as bedMethyl rows of modkit's 18 columns (a row per position, strand
// and code that any read called), and the summary.
struct WindowReads {
    std::string bedMethyl;
    ReadsSummary summary;
};

// Reads the reads of a window from an indexed, sorted BAM or CRAM file: those that overlap
// the window's positions and the base on either side, primary, mapped, neither duplicate nor
// QC-failed, with at least the MAPQ asked. A CRAM file's bases come from reference, a FASTA
// file given to htslib so that it never looks for one elsewhere. For a window without a
// record name (a GCG file) the file must have one reference sequence. Rows are written for
// the window's positions where the reference has the modified base (on the reverse strand
// its complement), and for combined strands the CpG whose G is the first base. Calls
// elsewhere (a read's error, a variant) give no row and are counted. The reference is judged
// by the reads' bases: when more than half of those compared (at least 40) differ from
// the reference's, the reads belong to another sequence: ReadsFailure. Raises
// ReadsFailure (where empty, the reason naming what to do) for a file that cannot be used:
// not BAM or CRAM, unsorted, without an index, without the record, a read whose tags cannot
// be read.
WindowReads readWindowReads(const std::string& readsName,
                            const std::optional<std::string>& referenceName,
                            const ReadsSettings& settings, const MarksWindow& window);

// The reads of one window counted, before its rows are written: what readWindowReads has
// read for it, or why it cannot.
struct CountedWindowReads {
    // The window's positions and the base on either side.
    ReadPileup pileup{1, 0};
    ReadsSummary summary;
    // The record as the file's header names it.
    std::string recordName;
    // What readWindowReads would have raised for the window before its rows.
    std::exception_ptr failure;
};

// Counts the reads of many windows of one record at once, each as readWindowReads counts it
// alone: the file and its index opened once, one pass over each stretch of windows lying close
// together (in any order; they may overlap), each read's calls decoded once and added to every
// window it reaches. A window's failure is kept in its counts, whose order is the windows'.
std::vector<CountedWindowReads> countWindowsReads(const std::string& readsName,
                                                  const std::optional<std::string>& referenceName,
                                                  const ReadsSettings& settings,
                                                  const std::vector<MarksWindow>& windows);

// The rows and summary of a window's counted reads, as readWindowReads ends: raises the
// counts' failure, or ReadsFailure when the reference does not fit the reads.
WindowReads windowReadsRows(CountedWindowReads counted, const ReadsSettings& settings,
                            const MarksWindow& window);

}  // namespace duplora
