#include "reads/ReadCalls.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <htslib/sam.h>

#include "core/Bases.h"

namespace duplora {
namespace {

// The most modifications htslib reports at one base: more codes than any tag has in practice.
constexpr int kMostModsAtABase = 16;

// The codes of one base type and tag strand, such as C+m and C+h: a base's call is decided
// among them and the canonical base.
struct ModGroup {
    char canonical = 0;
    int tagStrand = 0;
    // The genome strand the calls belong to, the base modified as that strand reads it (C
    // for G-m, whose calls are on the Cs opposite the Gs), and the base SEQ holds where the
    // calls stand.
    Strand strand = Strand::Forward;
    char strandBase = 0;
    char seqBase = 0;
    std::vector<ModCode> codes;
    std::vector<bool> implicit;
    // Whether the code's group of the tag lists any base: htslib 1.16 gives a call without a
    // probability at the first base of an empty group of a ChEBI number (A+17596.;).
    std::vector<bool> listsBases;
};

void noteCodes(BaseCounts& counts, const ModGroup& group) {
    for (ModCode code : group.codes)
        if (std::find(counts.codes.begin(), counts.codes.end(), code) == counts.codes.end())
            counts.codes.push_back(code);
}

// The call of one base of a group: the listed probabilities, the implicit zeros, the
// canonical base's remainder.
void callBase(const ModGroup& group, const hts_base_mod* mods, int modCount, BaseCounts& counts) {
    std::array<double, kMostModsAtABase> probabilities{};
    double sum = 0;
    for (std::size_t index = 0; index < group.codes.size() && index < probabilities.size();
         ++index) {
        const hts_base_mod* listed = nullptr;
        for (int at = 0; at < modCount && group.listsBases[index]; ++at)
            if (mods[at].modified_base == group.codes[index] &&
                mods[at].canonical_base == group.canonical && mods[at].strand == group.tagStrand)
                listed = &mods[at];
        if (listed && listed->qual >= 0) {
            probabilities[index] = (listed->qual + 0.5) / 256.0;
        } else if (!group.implicit[index] || listed) {
            // "?" and no call, or a call without its probability: nothing is known.
            ++counts.noCall;
            return;
        }
        sum += probabilities[index];
    }
    ModCode winner = 0;
    double best = std::max(0.0, 1.0 - sum);
    for (std::size_t index = 0; index < group.codes.size() && index < probabilities.size(); ++index)
        if (probabilities[index] > best) {
            best = probabilities[index];
            winner = group.codes[index];
        }
    counts.calls.emplace_back(winner, static_cast<float>(best));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One group of an MM value, such as C+mh?,0,2: its base and strand, its codes, whether a base
// it does not list is unmodified ("." or nothing) or not called ("?"), how many skips it has,
// and how many of its bases the read needs (every skip and the base called after it).
struct MmGroup {
    char base = 0;
    bool reverseStrand = false;
    std::vector<ModCode> codes;
    bool implicit = true;
    std::size_t skips = 0;
    std::size_t basesNeeded = 0;
    // Where its skips begin in the tag's text: at the "," of the first, else at its ";".
    std::size_t skipsAt = 0;
};

// The groups of an MM value, or nothing when it does not follow the tag's grammar: BASE
// STRAND CODES [.?] (,SKIP)* ; again and again, CODES one or more letters or one ChEBI
// number. htslib 1.16 reads past the end of a tag that does not, so it never sees one.
std::optional<std::vector<MmGroup>> mmGroups(std::string_view mm) {
    std::vector<MmGroup> groups;
    std::size_t at = 0;
    while (at < mm.size()) {
        if (at + 2 > mm.size() ||
            std::string_view("ACGTUN").find(mm[at]) == std::string_view::npos ||
            (mm[at + 1] != '+' && mm[at + 1] != '-'))
            return std::nullopt;
        MmGroup group;
        group.base = mm[at];
        group.reverseStrand = mm[at + 1] == '-';
        at += 2;
        if (at < mm.size() && isDigit(mm[at])) {
            // A ChEBI number, as htslib gives it: minus the number. More digits than any
            // ChEBI number has are no code.
            const std::size_t digits = at;
            ModCode number = 0;
            while (at < mm.size() && isDigit(mm[at]) && at - digits < 9)
                number = number * 10 + (mm[at++] - '0');
            if (at < mm.size() && isDigit(mm[at]))
                return std::nullopt;
            group.codes.push_back(-number);
        } else {
            while (at < mm.size() && isLetter(mm[at]))
                group.codes.push_back(mm[at++]);
        }
        if (group.codes.empty())
            return std::nullopt;
        if (at < mm.size() && (mm[at] == '.' || mm[at] == '?'))
            group.implicit = mm[at++] == '.';
        group.skipsAt = at;
        while (at < mm.size() && mm[at] == ',') {
            const std::size_t digits = ++at;
            std::size_t skip = 0;
            while (at < mm.size() && isDigit(mm[at]) && at - digits < 9)
                skip = skip * 10 + static_cast<std::size_t>(mm[at++] - '0');
            if (at == digits || (at < mm.size() && isDigit(mm[at])))
                return std::nullopt;
            ++group.skips;
            group.basesNeeded += skip + 1;
        }
        if (at == mm.size() || mm[at] != ';')
            return std::nullopt;
        ++at;
        groups.push_back(group);
    }
    return groups;
}

// The tag's data when the read has it under either name, as htslib looks for it.
const std::uint8_t* tagOf(const bam1_t& read, const char* name, const char* oldName) {
    const std::uint8_t* tag = bam_aux_get(&read, name);
    return tag ? tag : bam_aux_get(&read, oldName);
}

// How many of a base the read has as it was sequenced (a reverse read's complement of SEQ).
std::size_t basesInRead(const bam1_t& read, char base) {
    if (base == 'N')
        return static_cast<std::size_t>(read.core.l_qseq);
    const char stored =
        bam_is_rev(&read) ? complementBase(base == 'U' ? 'T' : base) : (base == 'U' ? 'T' : base);
    const std::uint8_t* sequence = bam_get_seq(&read);
    std::size_t count = 0;
    for (int index = 0; index < read.core.l_qseq; ++index)
        count += seq_nt16_str[bam_seqi(sequence, index)] == stored;
    return count;
}

// Checks the tags before htslib reads them and gives MM's groups: MM a string of the grammar,
// ML (when there) one byte value for each of its calls. Nothing when MM counts more bases
// than the read has, which htslib passes over without a word.
std::optional<std::vector<MmGroup>> checkTags(const bam1_t& read, const std::uint8_t* mm) {
    const char* name = bam_get_qname(&read);
    const char* text = *mm == 'Z' ? bam_aux2Z(mm) : nullptr;
    const std::optional<std::vector<MmGroup>> groups = text ? mmGroups(text) : std::nullopt;
    if (!groups)
        throw ReadTagsFailure{name, "its MM tag is not a list of modifications (such as "
                                    "C+m?,0,2;)"};
    std::size_t calls = 0;
    bool fits = true;
    for (const MmGroup& group : *groups) {
        calls += group.skips * group.codes.size();
        fits = fits && group.basesNeeded <= basesInRead(read, group.base);
    }
    const std::uint8_t* ml = tagOf(read, "ML", "Ml");
    if (ml && (ml[0] != 'B' || ml[1] != 'C' || bam_auxB_len(ml) != calls))
        throw ReadTagsFailure{name, "its ML tag does not hold one value from 0 to 255 for each "
                                    "call of its MM tag (" +
                                        std::to_string(calls) + ")"};
    if (!fits)
        return std::nullopt;
    return groups;
}

// The groups of calls decided together. Each code's mode is read from its own group of the
// tag: htslib 1.16's bam_mods_query_type can give a code the mode of another group (the "?"
// of C+m?; for the A+a. after it).
std::vector<ModGroup> modGroups(const bam1_t& read, const std::vector<MmGroup>& tagGroups) {
    std::vector<ModGroup> groups;
    for (const MmGroup& tagGroup : tagGroups) {
        // htslib gives a U group's calls as T's.
        const char canonical = tagGroup.base == 'U' ? 'T' : tagGroup.base;
        const int strand = tagGroup.reverseStrand ? 1 : 0;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ModGroup& known) {
            return known.canonical == canonical && known.tagStrand == strand;
        });
        if (group == groups.end()) {
            ModGroup added;
            added.canonical = canonical;
            added.tagStrand = strand;
            const bool reverse = bam_is_rev(&read);
            added.strand = (reverse != (strand != 0)) ? Strand::Reverse : Strand::Forward;
            added.strandBase = strand != 0 ? complementBase(canonical) : canonical;
            added.seqBase = reverse ? complementBase(canonical) : canonical;
            groups.push_back(added);
            group = groups.end() - 1;
        }
        for (ModCode code : tagGroup.codes) {
            // A code listed twice keeps its first group's mode, as its calls are looked up.
            if (std::find(group->codes.begin(), group->codes.end(), code) != group->codes.end())
                continue;
            group->codes.push_back(code);
            group->implicit.push_back(tagGroup.implicit);
            group->listsBases.push_back(tagGroup.skips > 0);
        }
    }
    return groups;
}

// The read's bases its CIGAR takes (matches, insertions, soft clips), counted in 64 bits: a
// CIGAR of nine 268435455I operations is more than an int holds.
std::int64_t cigarQueryLength(const bam1_t& read) {
    const std::uint32_t* cigar = bam_get_cigar(&read);
    std::int64_t length = 0;
    for (std::uint32_t index = 0; index < read.core.n_cigar; ++index)
        if (bam_cigar_type(bam_cigar_op(cigar[index])) & 1)
            length += bam_cigar_oplen(cigar[index]);
    return length;
}

bool isHardClipped(const bam1_t& read) {
    const std::uint32_t* cigar = bam_get_cigar(&read);
    for (std::uint32_t index = 0; index < read.core.n_cigar; ++index)
        if (bam_cigar_op(cigar[index]) == BAM_CHARD_CLIP)
            return true;
    return false;
}

// One call of MM and ML at a base of SEQ, as htslib's bam_mods_at_qpos gives it there.
struct QueryCall {
    std::int64_t queryIndex = 0;
    hts_base_mod mod{};
};

// Whether the base at a SEQ index is one a group counts: its base as SEQ holds it (nt16
// code), or any base for N.
struct CountedBase {
    bool any = false;
    int code = 0;
    bool at(const std::uint8_t* sequence, std::int64_t index) const {
        return any || bam_seqi(sequence, index) == code;
    }
};

std::int64_t basesCounted(const std::uint8_t* sequence, std::int64_t from, std::int64_t to,
                          CountedBase counted) {
    if (counted.any)
        return std::max<std::int64_t>(0, to - from);
    std::int64_t count = 0;
    for (std::int64_t index = from; index < to; ++index)
        count += bam_seqi(sequence, index) == counted.code;
    return count;
}

// Puts calls found from SEQ's end in SEQ's order, keeping the codes of each base in the
// tag's order.
void reverseCallsByBase(std::vector<QueryCall>& calls) {
    std::reverse(calls.begin(), calls.end());
    for (auto at = calls.begin(); at != calls.end();) {
        auto end = std::find_if(at, calls.end(), [&](const QueryCall& call) {
            return call.queryIndex != at->queryIndex;
        });
        std::reverse(at, end);
        at = end;
    }
}

// The calls of the tag at the SEQ indices first to last (both included), in SEQ's order and,
// at one base, in the tag's order of groups and codes, as htslib gives them; decoded only
// there. The bases a group counts before the stretch are counted on the packed sequence and
// its skips before the stretch summed without their calls being read. A reverse read's tag
// counts the bases as sequenced, from SEQ's end. The tags must have passed checkTags.
std::vector<QueryCall> stretchCalls(const bam1_t& read, const std::vector<MmGroup>& tagGroups,
                                    std::string_view mm, const std::uint8_t* ml,
                                    std::int64_t first, std::int64_t last) {
    std::vector<QueryCall> calls;
    const std::uint8_t* sequence = bam_get_seq(&read);
    const std::int64_t length = read.core.l_qseq;
    const bool reverse = bam_is_rev(&read);
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, length - 1);
    std::size_t mlAt = 0;
    std::vector<std::int64_t> inStretch;
    for (const MmGroup& group : tagGroups) {
        const std::size_t mlFirst = mlAt;
        mlAt += group.skips * group.codes.size();
        if (first > last || group.skips == 0)
            continue;
        const char canonical = group.base == 'U' ? 'T' : group.base;
        CountedBase counted;
        counted.any = canonical == 'N';
        counted.code = seq_nt16_table[static_cast<unsigned char>(
            reverse ? complementBase(canonical) : canonical)];
        inStretch.clear();
        for (std::int64_t index = first; index <= last; ++index)
            if (counted.at(sequence, index))
                inStretch.push_back(index);
        // The stretch's bases are SEQ's bases before..before + inStretch.size() - 1 of the
        // group's; the tag counts them from SEQ's end on a reverse read.
        const std::int64_t before = basesCounted(sequence, 0, first, counted);
        const std::int64_t total =
            reverse ? before + std::ssize(inStretch) + basesCounted(sequence, last + 1, length, counted)
                    : 0;
        const std::int64_t stretchFirst = reverse ? total - before - std::ssize(inStretch) : before;
        const std::int64_t stretchEnd = stretchFirst + std::ssize(inStretch);
        std::int64_t counting = -1;
        std::size_t at = group.skipsAt;
        for (std::size_t call = 0; call < group.skips; ++call) {
            std::int64_t skip = 0;
            for (++at; isDigit(mm[at]); ++at)
                skip = skip * 10 + (mm[at] - '0');
            counting += skip + 1;
            if (counting < stretchFirst)
                continue;
            if (counting >= stretchEnd)
                break;
            const std::int64_t inOrder = counting - stretchFirst;
            const std::int64_t queryIndex =
                inStretch[static_cast<std::size_t>(reverse ? std::ssize(inStretch) - 1 - inOrder
                                                           : inOrder)];
            for (std::size_t code = 0; code < group.codes.size(); ++code) {
                QueryCall found;
                found.queryIndex = queryIndex;
                found.mod.modified_base = group.codes[code];
                found.mod.canonical_base = canonical;
                found.mod.strand = group.reverseStrand ? 1 : 0;
                found.mod.qual =
                    ml ? static_cast<int>(bam_auxB2i(ml, static_cast<std::uint32_t>(
                                                             mlFirst + call * group.codes.size() + code)))
                       : -1;
                calls.push_back(found);
            }
        }
    }
    // One group's calls come in SEQ's order, or its reverse; several are merged by base.
    if (tagGroups.size() > 1)
        std::stable_sort(calls.begin(), calls.end(),
                         [](const QueryCall& left, const QueryCall& right) {
                             return left.queryIndex < right.queryIndex;
                         });
    else if (reverse)
        reverseCallsByBase(calls);
    return calls;
}

// The pileups that may cover a position, for positions that only rise along a read: those
// begun at or before it and not all ended before it (each still asked whether it covers).
class CoveringPileups {
public:
    explicit CoveringPileups(std::span<ReadPileup> pileups) : pileups_(pileups) {
        for (const ReadPileup& pileup : pileups) {
            firstPosition_ = std::min(firstPosition_, pileup.firstPosition());
            lastPosition_ = std::max(lastPosition_, pileup.lastPosition());
        }
    }
    long firstPosition() const { return firstPosition_; }
    long lastPosition() const { return lastPosition_; }
    // The first position of the next pileup not begun yet; past every position when none.
    long nextFirstPosition() const {
        return high_ < pileups_.size() ? pileups_[high_].firstPosition()
                                       : std::numeric_limits<long>::max();
    }
    std::span<ReadPileup> at(std::int64_t position) {
        while (high_ < pileups_.size() && pileups_[high_].firstPosition() <= position)
            ++high_;
        while (low_ < high_ && pileups_[low_].lastPosition() < position)
            ++low_;
        return pileups_.subspan(low_, high_ - low_);
    }

private:
    std::span<ReadPileup> pileups_;
    long firstPosition_ = std::numeric_limits<long>::max();
    long lastPosition_ = std::numeric_limits<long>::min();
    std::size_t low_ = 0;
    std::size_t high_ = 0;
};

}  // namespace

std::string modCodeText(ModCode code) {
    if (code < 0)
        return std::to_string(-code);
    return std::string(1, static_cast<char>(code));
}

BaseCounts& StrandCounts::of(char canonical) {
    for (BaseCounts& counts : bases)
        if (counts.canonical == canonical)
            return counts;
    bases.emplace_back();
    bases.back().canonical = canonical;
    return bases.back();
}

ReadPileup::ReadPileup(long firstPosition, long lastPosition)
    : firstPosition_(firstPosition), lastPosition_(lastPosition),
      counts_(static_cast<std::size_t>(std::max(0L, lastPosition - firstPosition + 1)) * 2),
      readBases_(static_cast<std::size_t>(std::max(0L, lastPosition - firstPosition + 1))) {}

void ReadPileup::noteReadBase(long position, char base) {
    assert(covers(position));
    const std::size_t index = std::string_view("ACGT").find(base);
    if (index != std::string_view::npos)
        ++readBases_[static_cast<std::size_t>(position - firstPosition_)][index];
}

const std::array<long, 4>& ReadPileup::readBases(long position) const {
    assert(covers(position));
    return readBases_[static_cast<std::size_t>(position - firstPosition_)];
}

StrandCounts& ReadPileup::at(long position, Strand strand) {
    assert(covers(position));
    return counts_[static_cast<std::size_t>(position - firstPosition_) * 2 +
                   (strand == Strand::Reverse ? 1 : 0)];
}

const StrandCounts& ReadPileup::at(long position, Strand strand) const {
    assert(covers(position));
    return counts_[static_cast<std::size_t>(position - firstPosition_) * 2 +
                   (strand == Strand::Reverse ? 1 : 0)];
}

namespace {

// The SEQ indices of the bases the CIGAR aligns to positions the pileups reach, from the
// first to the last; first above last when there is none.
struct QueryStretch {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

QueryStretch coveredQueryStretch(const bam1_t& read, const CoveringPileups& covering) {
    QueryStretch stretch{std::numeric_limits<std::int64_t>::max(), -1};
    const std::uint32_t* cigar = bam_get_cigar(&read);
    std::int64_t position = read.core.pos + 1;
    std::int64_t queryIndex = 0;
    for (std::uint32_t index = 0; index < read.core.n_cigar && position <= covering.lastPosition();
         ++index) {
        const std::int64_t length = bam_cigar_oplen(cigar[index]);
        const int type = bam_cigar_type(bam_cigar_op(cigar[index]));
        if (type == 3) {
            const std::int64_t from = std::max<std::int64_t>(covering.firstPosition(), position);
            const std::int64_t to =
                std::min<std::int64_t>(covering.lastPosition(), position + length - 1);
            if (from <= to) {
                stretch.first = std::min(stretch.first, queryIndex + from - position);
                stretch.last = std::max(stretch.last, queryIndex + to - position);
            }
        }
        if (type & 1)
            queryIndex += length;
        if (type & 2)
            position += length;
    }
    return stretch;
}

}  // namespace

ReadOutcome addReadCalls(const bam1_t& read, hts_base_mod_state& state, ReadPileup& pileup) {
    return addReadCalls(read, state, std::span<ReadPileup>(&pileup, 1));
}

ReadOutcome addReadCalls(const bam1_t& read, hts_base_mod_state& state,
                         std::span<ReadPileup> pileups, CallDecoding decoding) {
    const std::uint8_t* mm = tagOf(read, "MM", "Mm");
    if (!mm)
        return ReadOutcome::NoModificationTags;
    // SEQ "*" keeps no bases for the calls to stand on, whatever the CIGAR says; and a CIGAR
    // that takes more or fewer bases than SEQ has (htslib reads such a BAM record) would have
    // them read past the read's end.
    if (read.core.l_qseq == 0)
        return ReadOutcome::WithoutSequence;
    if (cigarQueryLength(read) != read.core.l_qseq)
        return ReadOutcome::CigarDiffersFromSequence;
    // htslib takes the tags as made for SEQ whatever MN says; a read whose SEQ has changed
    // since (hard-clipped by an aligner, trimmed) would have its calls on the wrong bases.
    if (const std::uint8_t* length = bam_aux_get(&read, "MN")) {
        if (bam_aux2i(length) != read.core.l_qseq)
            return ReadOutcome::SequenceLengthDiffers;
    } else if (isHardClipped(read)) {
        return ReadOutcome::HardClippedWithoutLength;
    }
    const char* name = bam_get_qname(&read);
    const std::optional<std::vector<MmGroup>> tagGroups = checkTags(read, mm);
    if (!tagGroups)
        return ReadOutcome::TagsPastTheBases;
    const bool wholeRead = decoding == CallDecoding::WholeRead;
    if (wholeRead && bam_parse_basemod(&read, &state) != 0)
        throw ReadTagsFailure{name, "its MM and ML tags cannot be read"};
    const std::vector<ModGroup> groups = modGroups(read, *tagGroups);
    if (groups.empty())
        return ReadOutcome::NoModificationTags;

    const std::uint8_t* sequence = bam_get_seq(&read);
    const std::uint32_t* cigar = bam_get_cigar(&read);
    hts_base_mod mods[kMostModsAtABase];
    const std::int64_t bases = read.core.l_qseq;
    CoveringPileups covering(pileups);
    std::vector<QueryCall> calls;
    if (!wholeRead) {
        const QueryStretch stretch = coveredQueryStretch(read, covering);
        calls = stretchCalls(read, *tagGroups, bam_aux2Z(mm), tagOf(read, "ML", "Ml"),
                             stretch.first, stretch.last);
    }
    auto nextCall = calls.begin();
    std::int64_t position = read.core.pos + 1;
    std::int64_t queryIndex = 0;
    for (std::uint32_t index = 0; index < read.core.n_cigar && position <= covering.lastPosition();
         ++index) {
        const int operation = bam_cigar_op(cigar[index]);
        const std::int64_t length = bam_cigar_oplen(cigar[index]);
        const int type = bam_cigar_type(operation);
        if (type == 1) {  // soft clip, insertion: query only
            queryIndex += length;
            continue;
        }
        if (type == 2) {  // deletion, skipped region: reference only
            if (operation == BAM_CDEL)
                for (ReadPileup& pileup : pileups) {
                    const std::int64_t from =
                        std::max<std::int64_t>(position, pileup.firstPosition());
                    const std::int64_t to =
                        std::min<std::int64_t>(position + length - 1, pileup.lastPosition());
                    for (std::int64_t at = from; at <= to; ++at)
                        for (const ModGroup& group : groups)
                            ++pileup.at(at, group.strand).of(group.strandBase).deleted;
                }
            position += length;
            continue;
        }
        if (type != 3)
            continue;  // hard clip, padding
        // The bases before the first position reached are passed over at once.
        const std::int64_t ahead =
            std::clamp<std::int64_t>(covering.firstPosition() - position, 0, length);
        position += ahead;
        queryIndex += ahead;
        for (std::int64_t step = ahead;
             step < length && queryIndex < bases && position <= covering.lastPosition();
             ++step, ++position, ++queryIndex) {
            const std::span<ReadPileup> reached = covering.at(position);
            if (reached.empty()) {
                // Between windows: on to the next one's first position.
                const std::int64_t jump = std::clamp<std::int64_t>(
                    covering.nextFirstPosition() - position, 1, length - step);
                step += jump - 1;
                position += jump - 1;
                queryIndex += jump - 1;
                continue;
            }
            const char base = seq_nt16_str[bam_seqi(sequence, queryIndex)];
            int modCount = 0;
            if (wholeRead) {
                modCount = bam_mods_at_qpos(&read, static_cast<int>(queryIndex), &state, mods,
                                            kMostModsAtABase);
                if (modCount < 0)
                    throw ReadTagsFailure{name, "its MM and ML tags do not fit its sequence"};
            } else {
                while (nextCall != calls.end() && nextCall->queryIndex < queryIndex)
                    ++nextCall;
                for (; nextCall != calls.end() && nextCall->queryIndex == queryIndex; ++nextCall)
                    if (modCount < kMostModsAtABase)
                        mods[modCount++] = nextCall->mod;
                    else
                        ++modCount;
            }
            for (ReadPileup& pileup : reached) {
                if (!pileup.covers(position))
                    continue;
                pileup.noteReadBase(position, base);
                for (const ModGroup& group : groups) {
                    BaseCounts& counts = pileup.at(position, group.strand).of(group.strandBase);
                    if (group.canonical != 'N' && base != group.seqBase) {
                        ++counts.otherBase;
                        continue;
                    }
                    noteCodes(counts, group);
                    callBase(group, mods, std::min(modCount, kMostModsAtABase), counts);
                }
            }
        }
    }
    return ReadOutcome::Used;
}

}  // namespace duplora
