#pragma once
#include <optional>
#include <string>
#include <vector>

#include "structures/StructureFile.h"

namespace duplora {

// A Watson-Crick pair found by its geometry: purine N1 to pyrimidine N3 at most
// kPairingDistance Å, the bases complementary, their C1' atoms 10 to 12.5 Å apart.
inline constexpr double kPairingDistance = 3.6;
inline constexpr double kLeastC1Distance = 10.0;
inline constexpr double kMostC1Distance = 12.5;
// An unpaired base whose ring lies further than this from the rings of its neighbours in
// the chain stacks on neither: it is flipped out of the helix.
inline constexpr double kFlippedOutDistance = 6.0;

// A residue of a model by its chain's and its own index in the model.
struct ResidueAt {
    int chain = -1;
    int residue = -1;
    bool operator==(const ResidueAt&) const = default;
};

// A base pair: the two residues and the N1-N3 distance.
struct BasePair {
    ResidueAt first;
    ResidueAt second;
    double distance = 0;
};

// Every Watson-Crick pair of the model's DNA, each base in at most one: of the candidates,
// the shortest N1-N3 first.
std::vector<BasePair> pairBases(const StructureModel& model);

// A column of the duplex as the view shows it: the residue of the forward strand there, the
// one of the reverse strand, either missing at an overhang.
struct DuplexColumn {
    std::optional<ResidueAt> forward;
    std::optional<ResidueAt> reverse;
    bool paired = false;
};

// A base of the duplex that pairs with none, in its column; flipped out when it stacks on
// neither neighbour.
struct UnpairedBase {
    ResidueAt residue;
    int column = 0;
    bool forwardStrand = true;
    bool flippedOut = false;
};

// The duplex of two chains laid out in columns from the forward chain's 5' end. Between two
// pairs, unpaired bases face each other one for one; where one strand holds more (a bulge),
// its extra bases share the column of the last base before them.
struct Duplex {
    int forwardChain = -1;
    int reverseChain = -1;
    std::vector<DuplexColumn> columns;
    int pairCount = 0;
    std::vector<UnpairedBase> unpaired;
    // Residues of a bulge: each with the column it shares.
    std::vector<std::pair<ResidueAt, int>> bulged;

    // The forward strand's letter in each column: its residue's base, or the complement of
    // the reverse strand's at an overhang.
    std::string forwardBases(const StructureModel& model) const;
    // The column a residue of the duplex stands in; nothing for a residue of another chain.
    std::optional<int> columnOf(ResidueAt residue) const;
    // Whether the residue's base pairs with none.
    const UnpairedBase* unpairedBase(ResidueAt residue) const;
};

// Which duplex to take: --dna FIRST,SECOND and --forward CHAIN.
struct DuplexChoice {
    std::vector<std::string> chains;
    std::optional<std::string> forward;
};

// The duplex of the two DNA chains with the most pairs between them (or of the chains
// chosen), the first of them in the file (or the chosen one) as the forward strand.
// StructureFailure when the model has no DNA, one strand only, no two chains that pair, or a
// chosen chain is not there.
Duplex findDuplex(const StructureModel& model, const DuplexChoice& choice);

}  // namespace duplora
