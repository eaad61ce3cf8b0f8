#pragma once
#include <string>
#include <vector>

#include "structures/DuplexPairing.h"
#include "structures/StructureFile.h"

namespace duplora {

// A protein heavy atom this close to a DNA heavy atom touches it; an N or O pair this close
// is a possible hydrogen bond. In Å, both ends included.
inline constexpr double kContactDistance = 3.9;
inline constexpr double kHydrogenBondDistance = 3.5;
// Coordinates come in thousandths of an Å; a distance this much over a limit is the limit,
// missed only by the rounding of the coordinates to binary.
inline constexpr double kDistanceSlack = 1e-6;

enum class ContactKind { HydrogenBond, Other };

// One protein atom against one DNA atom of the duplex.
struct AtomContact {
    std::string proteinChain;
    std::string proteinResidue;
    int proteinNumber = 0;
    char proteinInsertion = ' ';
    std::string proteinAtom;
    // The DNA residue in the model the duplex was found in.
    ResidueAt dna;
    std::string dnaAtom;
    // The distance in Å; with several models, the shortest among those that have it.
    double distance = 0;
    ContactKind kind = ContactKind::Other;
    // The models that have it.
    int models = 1;
};

// The contacts of the protein chains named (every protein chain when none is) with the
// duplex's strands, in the model the duplex was found in. Waters, ions and ligands are no
// protein. StructureFailure when a named chain holds no protein, or when the DNA's atoms
// spread wider than any molecule (a hostile file).
std::vector<AtomContact> findContacts(const StructureModel& model, const Duplex& duplex,
                                      const std::vector<std::string>& proteinChains);

// The contacts found in at least leastModels of the models, each residue of the duplex found
// in the other models by its chain and number: every contact with the number of models that
// have it and its shortest distance. duplexModel is the index of the model the duplex was
// found in.
std::vector<AtomContact> findContactsInModels(const MolecularStructure& structure,
                                              std::size_t duplexModel, const Duplex& duplex,
                                              const std::vector<std::string>& proteinChains,
                                              int leastModels);

}  // namespace duplora
