#pragma once
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/ViewInfo.h"

// htslib's records, which only the reads code opens.
struct bam1_t;
struct hts_base_mod_state;

namespace duplora {

// A modification code as htslib gives it: a letter such as 'm', or minus a ChEBI number.
using ModCode = int;

// The code's text as bedMethyl writes it: "m", or "21839" for a ChEBI number.
std::string modCodeText(ModCode code);

// What the reads say about one base of one genome strand, for the codes of one canonical
// base as that strand reads it (C for m and h, A for a, N for codes of any base).
struct BaseCounts {
    char canonical = 0;
    // One per read that called the base: the code the call went to (0 for the canonical,
    // unmodified base) and the call's probability, to be filtered once the threshold is known.
    std::vector<std::pair<ModCode, float>> calls;
    // The codes the reads that reached the base record for it, in the order first seen.
    std::vector<ModCode> codes;
    // Reads with a deletion at the base, with another base than the canonical one, and with
    // the canonical base but no call (unlisted where the tag says "?").
    long deleted = 0;
    long otherBase = 0;
    long noCall = 0;
};

// The counts of one base of one genome strand, by canonical base in the order first seen.
struct StrandCounts {
    std::vector<BaseCounts> bases;
    // The counts of a canonical base, made when first asked for.
    BaseCounts& of(char canonical);
};

// The counts of a stretch of reference positions, on both strands.
class ReadPileup {
public:
    // Positions firstPosition to lastPosition (from 1, both included).
    ReadPileup(long firstPosition, long lastPosition);

    long firstPosition() const { return firstPosition_; }
    long lastPosition() const { return lastPosition_; }
    bool covers(long position) const {
        return position >= firstPosition_ && position <= lastPosition_;
    }
    // The counts of a covered position's strand.
    StrandCounts& at(long position, Strand strand);
    const StrandCounts& at(long position, Strand strand) const;
    // The bases A, C, G and T the reads have at a covered position (as SEQ holds them, the
    // forward strand's), whatever their calls: what the reference is judged by.
    void noteReadBase(long position, char base);
    const std::array<long, 4>& readBases(long position) const;

private:
    long firstPosition_;
    long lastPosition_;
    std::vector<StrandCounts> counts_;
    std::vector<std::array<long, 4>> readBases_;
};

// What became of one read.
enum class ReadOutcome {
    // Its calls are counted.
    Used,
    // It has no MM tag, so no calls.
    NoModificationTags,
    // Its MN tag gives another sequence length than its SEQ: the tags were made for a
    // sequence it no longer has.
    SequenceLengthDiffers,
    // It is hard-clipped and has no MN tag to show the tags were made for what is left.
    HardClippedWithoutLength,
    // Its MM tag counts more bases than it has: made for another sequence.
    TagsPastTheBases,
    // It has an MM tag but SEQ "*": no bases for the calls to stand on.
    WithoutSequence,
    // Its CIGAR takes another number of bases than SEQ has.
    CigarDiffersFromSequence,
};

// MM and ML tags htslib cannot read, or that do not fit the read: the read's name and why.
struct ReadTagsFailure {
    std::string readName;
    std::string reason;
};

// Turns one aligned read's calls into the pileup: every base the CIGAR aligns to a covered
// position (soft clips and insertions take no position, deletions count as such). The strand
// a call belongs to is the read's orientation combined with the tag's own strand: C+m on a
// forward read marks the forward strand's C, on a reverse read the reverse strand's C (at
// the forward strand's G). A base's call goes to the most probable of the canonical base
// and each code of its tag, each code at (ML + 0.5) / 256 and the canonical base at one less
// their sum; a base no tag lists counts as canonical with probability 1 when the code says
// "." (or nothing), and as no call when it says "?". The state is htslib's, reused from read
// to read. Raises ReadTagsFailure for an MM tag that is no list of modifications, an ML tag
// without a value for each of its calls, or tags htslib cannot parse.
ReadOutcome addReadCalls(const bam1_t& read, hts_base_mod_state& state, ReadPileup& pileup);

// How a read's calls are decoded: only at the bases the pileups cover, from the tags' text;
// or by htslib from the read's first base on (in the state), as a check of the first.
enum class CallDecoding { CoveredBases, WholeRead };

// The same for many windows' pileups at once, sorted by their first positions (they may
// overlap): the read's tags are parsed and its calls decoded once, each call added to every
// pileup that covers its position.
ReadOutcome addReadCalls(const bam1_t& read, hts_base_mod_state& state,
                         std::span<ReadPileup> pileups,
                         CallDecoding decoding = CallDecoding::CoveredBases);

}  // namespace duplora
