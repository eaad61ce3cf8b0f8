/*
 * Finds which bases of two DNA chains pair, judged from atom distances alone, and lays the two
 * strands out side by side in columns. Control starts in findDuplex: it pairs the bases of the
 * whole model, picks two chains, keeps the pairs that run antiparallel without crossing, then
 * fills the columns between and around them. The Duplex methods then look up letters, columns and
 * unpaired bases in that layout. Residues are passed as chain and residue indexes into the model,
 * so a Duplex has to be used with the model it was built from.
 */
#include "structures/DuplexPairing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/Bases.h"
#include "core/MessageText.h"

namespace duplora {
namespace {

double distance(const StructureAtom& a, const StructureAtom& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool isPurine(char base) { return base == 'A' || base == 'G'; }

// The order of the arguments matters: the purine comes first, and T with A gives false.
bool complementary(char purine, char pyrimidine) {
    return (purine == 'A' && pyrimidine == 'T') || (purine == 'G' && pyrimidine == 'C');
}

const StructureResidue& residueAt(const StructureModel& model, ResidueAt at) {
    return model.chains[at.chain].residues[at.residue];
}

// The DNA residues of a chain, in its order.
std::vector<ResidueAt> dnaResidues(const StructureModel& model, int chain) {
    std::vector<ResidueAt> residues;
    const std::vector<StructureResidue>& all = model.chains[chain].residues;
    for (int index = 0; index < static_cast<int>(all.size()); ++index)
        if (all[index].kind == ResidueKind::Dna)
            residues.push_back({chain, index});
    return residues;
}

// The ring atoms of a purine; a pyrimidine has the first six of them, so one list serves both.
constexpr std::string_view kRingAtoms[] = {"N1", "C2", "N3", "C4", "C5", "C6", "N7", "C8", "N9"};

// The middle of the base's ring atoms; nothing when it has none.
std::optional<StructureAtom> ringCentre(const StructureResidue& residue) {
    StructureAtom centre;
    int count = 0;
    for (std::string_view name : kRingAtoms)
        if (const StructureAtom* atom = residue.atom(name)) {
            centre.x += atom->x;
            centre.y += atom->y;
            centre.z += atom->z;
            ++count;
        }
    // The mean is taken over the atoms that are present, so a ring with gaps still gets a centre;
    // only a base with no ring atom at all stops here, before a division by zero.
    if (count == 0)
        return std::nullopt;
    centre.x /= count;
    centre.y /= count;
    centre.z /= count;
    return centre;
}

// Whether the base at index of the strand stacks on neither neighbour in its chain.
bool flippedOut(const StructureModel& model, const std::vector<ResidueAt>& strand,
                std::size_t index) {
    const std::optional<StructureAtom> centre = ringCentre(residueAt(model, strand[index]));
    if (!centre)
        return false;
    int neighbours = 0;
    // For index 0, index - 1 wraps round to the largest std::size_t, which the range check below
    // skips just as it skips the place past the strand's end.
    for (std::size_t other : {index - 1, index + 1}) {
        if (other >= strand.size())
            continue;
        const std::optional<StructureAtom> next = ringCentre(residueAt(model, strand[other]));
        if (!next)
            continue;
        ++neighbours;
        if (distance(*centre, *next) <= kFlippedOutDistance)
            return false;
    }
    // One neighbour within the distance is enough to count as stacked. With no neighbour to
    // measure against, the base is not called flipped out.
    return neighbours > 0;
}

int chainIndex(const StructureModel& model, const std::string& name) {
    for (int index = 0; index < static_cast<int>(model.chains.size()); ++index)
        if (model.chains[index].name == name)
            return index;
    return -1;
}

bool hasDna(const StructureModel& model, int chain) {
    for (const StructureResidue& residue : model.chains[chain].residues)
        if (residue.kind == ResidueKind::Dna)
            return true;
    return false;
}

// Returns the two chain indexes with the lower first, which findDuplex takes as the forward strand
// unless another is chosen. When chains are named, two names are needed, as elements 0 and 1 are
// both read; the pairs are then not consulted, and findDuplex itself reports two chains that do
// not pair.
std::pair<int, int> choosePairOfChains(const StructureModel& model, const DuplexChoice& choice,
                                       const std::vector<BasePair>& pairs) {
    if (!choice.chains.empty()) {
        int chosen[2];
        for (int side = 0; side < 2; ++side) {
            chosen[side] = chainIndex(model, choice.chains[side]);
            if (chosen[side] < 0)
                throw StructureFailure{"it has no chain " + quotedText(choice.chains[side])};
            if (!hasDna(model, chosen[side]))
                throw StructureFailure{"its chain " + quotedText(choice.chains[side]) +
                                       " holds no DNA"};
        }
        return {std::min(chosen[0], chosen[1]), std::max(chosen[0], chosen[1])};
    }
    int dnaChains = 0;
    for (int chain = 0; chain < static_cast<int>(model.chains.size()); ++chain)
        dnaChains += hasDna(model, chain);
    if (dnaChains == 0)
        throw StructureFailure{"it holds no DNA (no residue DA, DC, DG or DT)"};
    if (dnaChains == 1)
        throw StructureFailure{"it holds a single DNA strand; a duplex needs two chains"};
    // The key puts the lower chain index first because a pair lists its purine first, whichever
    // chain that is on: without this, the pairs of two chains would be split over two counts.
    std::map<std::pair<int, int>, int> counts;
    for (const BasePair& pair : pairs)
        if (pair.first.chain != pair.second.chain)
            ++counts[{std::min(pair.first.chain, pair.second.chain),
                      std::max(pair.first.chain, pair.second.chain)}];
    if (counts.empty())
        throw StructureFailure{"no base of one DNA chain pairs with a base of another"};
    // Only a strictly larger count replaces the best, so on a tie the pair of chains that comes
    // first in the model wins: with 10 pairs each for (0,1) and (0,2), it is (0,1).
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    return best->first;
}

}  // namespace

// Compares every purine with every pyrimidine of the other chains, then accepts candidates
// greedily from the shortest distance up. In each pair returned, first is the purine and second
// the pyrimidine, so callers must not read first as the forward strand.
std::vector<BasePair> pairBases(const StructureModel& model) {
    struct Base {
        ResidueAt at;
        char base;
        const StructureAtom* pairing;
        const StructureAtom* c1;
    };
    std::vector<Base> purines, pyrimidines;
    for (int chain = 0; chain < static_cast<int>(model.chains.size()); ++chain)
        for (ResidueAt at : dnaResidues(model, chain)) {
            const StructureResidue& residue = residueAt(model, at);
            const char base = residue.base();
            const StructureAtom* pairing = residue.atom(isPurine(base) ? "N1" : "N3");
            const StructureAtom* c1 = residue.atom("C1'");
            // A base that lacks its pairing atom or its C1' cannot be measured and takes part in
            // no pair; findDuplex will list it as unpaired.
            if (pairing && c1)
                (isPurine(base) ? purines : pyrimidines).push_back({at, base, pairing, c1});
        }
    std::vector<BasePair> candidates;
    for (const Base& purine : purines)
        for (const Base& pyrimidine : pyrimidines) {
            if (purine.at.chain == pyrimidine.at.chain ||
                !complementary(purine.base, pyrimidine.base))
                continue;
            const double apart = distance(*purine.pairing, *pyrimidine.pairing);
            if (apart > kPairingDistance)
                continue;
            const double c1Apart = distance(*purine.c1, *pyrimidine.c1);
            if (c1Apart < kLeastC1Distance || c1Apart > kMostC1Distance)
                continue;
            candidates.push_back({purine.at, pyrimidine.at, apart});
        }
    // A stable sort keeps candidates of equal distance in model order, so the same model gives the
    // same pairs each time.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const BasePair& a, const BasePair& b) { return a.distance < b.distance; });
    std::vector<BasePair> pairs;
    std::set<std::pair<int, int>> taken;
    // Say purine 1 lies 2.9 Å from pyrimidine 1 and 3.1 Å from pyrimidine 2, and purine 2 lies 3.3
    // Å from pyrimidine 2. The first candidate is accepted, the second is skipped because purine 1
    // is taken, and the third is accepted.
    for (const BasePair& candidate : candidates) {
        const std::pair<int, int> first{candidate.first.chain, candidate.first.residue};
        const std::pair<int, int> second{candidate.second.chain, candidate.second.residue};
        if (taken.count(first) || taken.count(second))
            continue;
        taken.insert(first);
        taken.insert(second);
        pairs.push_back(candidate);
    }
    return pairs;
}

// Gives one letter per column, so a position in the string is a column index. Bulged residues have
// no column of their own and do not appear. Each column findDuplex makes holds at least one
// residue, so N is only a fallback.
std::string Duplex::forwardBases(const StructureModel& model) const {
    std::string bases;
    for (const DuplexColumn& column : columns) {
        if (column.forward)
            bases += residueAt(model, *column.forward).base();
        else if (column.reverse)
            bases += complementBase(residueAt(model, *column.reverse).base());
        else
            bases += 'N';
    }
    return bases;
}

std::optional<int> Duplex::columnOf(ResidueAt residue) const {
    for (int index = 0; index < static_cast<int>(columns.size()); ++index) {
        const DuplexColumn& column = columns[index];
        // An empty side compares unequal to any residue, so a missing partner never matches.
        if (column.forward == residue || column.reverse == residue)
            return index;
    }
    // A bulged residue gives the column it shares, so several residues of the reverse strand can
    // have the same answer.
    for (const auto& [bulge, column] : bulged)
        if (bulge == residue)
            return column;
    return std::nullopt;
}

// The pointer leads into the unpaired list and holds only while that list is unchanged. Null means
// either that the base is paired or that the residue is not in this duplex.
const UnpairedBase* Duplex::unpairedBase(ResidueAt residue) const {
    for (const UnpairedBase& base : unpaired)
        if (base.residue == residue)
            return &base;
    return nullptr;
}

Duplex findDuplex(const StructureModel& model, const DuplexChoice& choice) {
    const std::vector<BasePair> pairs = pairBases(model);
    auto [first, second] = choosePairOfChains(model, choice, pairs);
    Duplex duplex;
    duplex.forwardChain = first;
    duplex.reverseChain = second;
    if (choice.forward) {
        const int forward = chainIndex(model, *choice.forward);
        if (forward != first && forward != second)
            throw StructureFailure{"--forward " + quotedText(*choice.forward) +
                                   " is not a chain of the duplex"};
        if (forward == second)
            std::swap(duplex.forwardChain, duplex.reverseChain);
    }
    const std::vector<ResidueAt> forward = dnaResidues(model, duplex.forwardChain);
    const std::vector<ResidueAt> reverse = dnaResidues(model, duplex.reverseChain);
    // Gives the position among the DNA residues of the strand, which differs from the residue's
    // index in its chain when the chain also holds other residues. The residue must be in the
    // strand; otherwise the result is the strand's size.
    const auto indexIn = [](const std::vector<ResidueAt>& strand, ResidueAt at) {
        return static_cast<int>(std::find(strand.begin(), strand.end(), at) - strand.begin());
    };
    // The pairs as strand indexes, forward ascending; of those that cross, the longest run
    // whose reverse index falls as the forward one rises.
    std::vector<std::pair<int, int>> anchors;
    for (const BasePair& pair : pairs) {
        // Turns each pair so that f is on the forward strand, since pairBases puts the purine
        // first. Pairs that involve a third chain are dropped.
        ResidueAt f = pair.first, r = pair.second;
        if (f.chain == duplex.reverseChain)
            std::swap(f, r);
        if (f.chain == duplex.forwardChain && r.chain == duplex.reverseChain)
            anchors.push_back({indexIn(forward, f), indexIn(reverse, r)});
    }
    if (anchors.empty())
        throw StructureFailure{"no base of chain " + quotedText(model.chains[first].name) +
                               " pairs with one of chain " +
                               quotedText(model.chains[second].name)};
    std::sort(anchors.begin(), anchors.end());
    // length[i] is the longest run that ends at anchor i, and previous[i] the anchor before it in
    // that run, -1 at its start. For (0,9), (1,8), (2,3), (3,6) the lengths are 1, 2, 3, 3; the
    // first run to reach 3 is kept, so (3,6) is left out.
    std::vector<int> length(anchors.size(), 1), previous(anchors.size(), -1);
    int bestEnd = 0;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (anchors[j].first < anchors[i].first && anchors[j].second > anchors[i].second &&
                length[j] + 1 > length[i]) {
                length[i] = length[j] + 1;
                previous[i] = static_cast<int>(j);
            }
        if (length[i] > length[bestEnd])
            bestEnd = static_cast<int>(i);
    }
    std::vector<std::pair<int, int>> kept;
    // Walks back from the end of the best run, hence the reversal afterwards.
    for (int at = bestEnd; at >= 0; at = previous[at])
        kept.push_back(anchors[at]);
    std::reverse(kept.begin(), kept.end());
    duplex.pairCount = static_cast<int>(kept.size());

    const int forwardCount = static_cast<int>(forward.size());
    const int reverseCount = static_cast<int>(reverse.size());
    // An index outside its strand leaves that side of the column empty, so the loops below may run
    // past the end of the shorter strand, or pass -1 for no partner.
    const auto addColumn = [&](int f, int r, bool paired) {
        DuplexColumn column;
        if (f >= 0 && f < forwardCount)
            column.forward = forward[f];
        if (r >= 0 && r < reverseCount)
            column.reverse = reverse[r];
        column.paired = paired;
        duplex.columns.push_back(column);
    };
    // Before the first pair: the forward strand's 5' end and the reverse strand's 3' end.
    const auto [firstF, firstR] = kept.front();
    // The longer overhang sets the number of columns. With the first pair at (2,10) and 12 reverse
    // residues, before is max(2, 1) = 2: the columns are (0, empty) and (1, 11).
    const int before = std::max(firstF, reverseCount - 1 - firstR);
    for (int c = 0; c < before; ++c)
        addColumn(firstF - (before - c), firstR + (before - c), false);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto [f, r] = kept[k];
        addColumn(f, r, true);
        if (k + 1 == kept.size())
            break;
        const auto [nextF, nextR] = kept[k + 1];
        // The forward index rises and the reverse index falls from pair to pair, so the two gaps
        // are subtracted in opposite directions.
        const int forwardGap = nextF - f - 1;
        const int reverseGap = r - nextR - 1;
        // Each extra forward base gets a column of its own with an empty reverse side, so every
        // residue of the forward strand has exactly one column.
        for (int t = 1; t <= forwardGap; ++t)
            addColumn(f + t, t <= reverseGap ? r - t : -1, false);
        // Extra reverse bases open no column. Between pairs (4,7) and (6,3), the gaps are 1 and 3:
        // forward 5 faces reverse 6 in a new column, and reverse 5 and 4 are recorded with that
        // same column. With no forward gap they share the column of the pair before them.
        for (int t = forwardGap + 1; t <= reverseGap; ++t)
            duplex.bulged.push_back({reverse[r - t], static_cast<int>(duplex.columns.size()) - 1});
    }
    const auto [lastF, lastR] = kept.back();
    // Here the reverse strand runs down to its 5' end at index 0, so lastR is itself the number of
    // reverse residues left.
    const int after = std::max(forwardCount - 1 - lastF, lastR);
    for (int t = 1; t <= after; ++t)
        addColumn(lastF + t, lastR - t, false);

    // Anything outside the kept run counts as unpaired here, including a base whose pair was
    // dropped for crossing. The list goes by column, forward base before reverse, with the bulged
    // residues added at the end.
    for (int c = 0; c < static_cast<int>(duplex.columns.size()); ++c) {
        const DuplexColumn& column = duplex.columns[c];
        if (column.paired)
            continue;
        if (column.forward)
            duplex.unpaired.push_back({*column.forward, c, true,
                                       flippedOut(model, forward, indexIn(forward, *column.forward))});
        if (column.reverse)
            duplex.unpaired.push_back({*column.reverse, c, false,
                                       flippedOut(model, reverse, indexIn(reverse, *column.reverse))});
    }
    for (const auto& [residue, column] : duplex.bulged)
        duplex.unpaired.push_back(
            {residue, column, false, flippedOut(model, reverse, indexIn(reverse, residue))});
    return duplex;
}

}  // namespace duplora
