/*
 * Finds the pairs of protein and DNA atoms that lie close together, in one model or pooled over
 * the models of a structure. Both entry points first check the named protein chains, then collect
 * the DNA residues of the duplex's two chains and pass them to contactsWith. That copies the DNA
 * atoms into a small gemmi model and asks a neighbour search about each protein atom near them.
 * With several models, the duplex's residues are looked up in each one, equal contacts are merged
 * under one key, and those found in too few models are dropped at the end.
 */
#include "structures/StructureContacts.h"

#include <cmath>
#include <map>
#include <tuple>

#include <gemmi/neighbor.hpp>

#include "core/MessageText.h"

namespace duplora {
namespace {

// The most grid cells the search may lay over the DNA: a box of about 1,000 Å each way at
// the cells' 3.9 Å, more than the DNA of any structure spans.
constexpr double kMaxSearchCells = double{1 << 24};

bool isNitrogenOrOxygen(const std::string& element) { return element == "N" || element == "O"; }

// Computed in doubles from the model's own coordinates, because the search works on its own
// positions and in single precision near the limit.
double distance(const StructureAtom& a, const StructureAtom& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The residues of the duplex's two strands.
std::vector<ResidueAt> duplexResidues(const StructureModel& model, const Duplex& duplex) {
    std::vector<ResidueAt> residues;
    // Whole chains are taken, not only the residues in the duplex's columns, so a contact with a
    // DNA residue outside the columns is found as well. Residues of the forward chain come first.
    for (int chain : {duplex.forwardChain, duplex.reverseChain}) {
        const std::vector<StructureResidue>& all = model.chains[chain].residues;
        for (int index = 0; index < static_cast<int>(all.size()); ++index)
            if (all[index].kind == ResidueKind::Dna)
                residues.push_back({chain, index});
    }
    return residues;
}

// An empty list passes, since it stands for every protein chain. The first name that fails ends
// the run, and whether the chain was found at all picks between the two messages.
void checkProteinChains(const StructureModel& model, const std::vector<std::string>& chains) {
    for (const std::string& name : chains) {
        const StructureChain* chain = model.chain(name);
        bool protein = false;
        if (chain)
            for (const StructureResidue& residue : chain->residues)
                protein = protein || residue.kind == ResidueKind::Protein;
        if (!protein)
            throw StructureFailure{"--protein " + quotedText(name) + ": " +
                                   (chain ? "that chain holds no protein"
                                          : "the structure has no such chain")};
    }
}

// No names means every chain is wanted; otherwise a name must match exactly, letter case included.
bool chainWanted(const std::string& name, const std::vector<std::string>& chains) {
    if (chains.empty())
        return true;
    for (const std::string& wanted : chains)
        if (wanted == name)
            return true;
    return false;
}

// The contacts with the given DNA residues of a model.
std::vector<AtomContact> contactsWith(const StructureModel& model,
                                      const std::vector<ResidueAt>& dnaResidues,
                                      const std::vector<std::string>& proteinChains) {
    gemmi::Model dna("dna");
    dna.chains.emplace_back("dna");
    // A box that was never extended has its minimum above its maximum, which is how the test below
    // sees that no atom was copied.
    gemmi::Box<gemmi::Position> box;
    for (ResidueAt at : dnaResidues) {
        const StructureResidue& residue = model.chains[at.chain].residues[at.residue];
        // One gemmi residue is made for each entry of dnaResidues, in the same order and even when
        // it has no atoms, and the atoms keep their order too. The search answers with these
        // indices, so leaving out a residue or an atom here would make its hits point at the wrong
        // one.
        gemmi::Residue& made = dna.chains[0].residues.emplace_back();
        for (const StructureAtom& atom : residue.atoms) {
            gemmi::Atom& copy = made.atoms.emplace_back();
            copy.pos = gemmi::Position(atom.x, atom.y, atom.z);
            box.extend(copy.pos);
        }
    }
    std::vector<AtomContact> contacts;
    // DNA residues with no heavy atom give the search nothing to hold.
    if (box.minimum.x > box.maximum.x)
        return contacts;
    const gemmi::Position size = box.get_size();
    // Three cells are added to each side before the count, which is done in doubles so that huge
    // coordinates cannot overflow it. DNA of 40 by 40 by 100 Å gives about 13.3 × 13.3 × 28.6,
    // some 5,000 cells. The check has to come before the search is built, as that is what takes
    // the memory.
    const double margin = 3 * kContactDistance;
    if ((size.x + margin) / kContactDistance * ((size.y + margin) / kContactDistance) *
            ((size.z + margin) / kContactDistance) >
        kMaxSearchCells)
        throw StructureFailure{"its DNA's atoms spread over more than any molecule does"};
    // The default unit cell means there is no crystal, so no symmetry copies are searched. The
    // extra 0.01 Å makes the search slightly too generous, so that its rounding cannot lose a pair
    // at exactly 3.9 Å; the exact test in the callback decides.
    gemmi::NeighborSearch search(dna, gemmi::UnitCell(), kContactDistance + 0.01);
    search.populate();
    // Most atoms of a large complex lie far from the duplex: those outside its box, widened
    // by the contact distance, are passed by before the search.
    const double reach = kContactDistance + 0.01;
    const auto nearBox = [&box, reach](const StructureAtom& atom) {
        return atom.x >= box.minimum.x - reach && atom.x <= box.maximum.x + reach &&
               atom.y >= box.minimum.y - reach && atom.y <= box.maximum.y + reach &&
               atom.z >= box.minimum.z - reach && atom.z <= box.maximum.z + reach;
    };
    for (const StructureChain& chain : model.chains) {
        if (!chainWanted(chain.name, proteinChains))
            continue;
        for (const StructureResidue& residue : chain.residues) {
            if (residue.kind != ResidueKind::Protein)
                continue;
            for (const StructureAtom& atom : residue.atoms) {
                if (!nearBox(atom))
                    continue;
                // The search's box wraps around, so a far atom may meet the image of a near
                // one: the distance is measured again between the atoms themselves.
                search.for_each(gemmi::Position(atom.x, atom.y, atom.z), '\0',
                                static_cast<float>(kContactDistance + 0.01),
                                [&](gemmi::NeighborSearch::Mark& mark, float) {
                                    // The mark's indices lead back to the model's own atom, which
                                    // has the name, the element and the coordinates as read.
                                    const ResidueAt at = dnaResidues[mark.residue_idx];
                                    const StructureAtom& dnaAtom =
                                        model.chains[at.chain].residues[at.residue].atoms[mark.atom_idx];
                                    const double apart = distance(atom, dnaAtom);
                                    // Returning leaves the callback only, and the search goes on
                                    // to the next atom. The slack keeps a pair written as exactly
                                    // 3.900 Å apart whose computed distance comes out a hair above
                                    // 3.9.
                                    if (apart > kContactDistance + kDistanceSlack)
                                        return;
                                    AtomContact contact;
                                    contact.proteinChain = chain.name;
                                    contact.proteinResidue = residue.name;
                                    contact.proteinNumber = residue.number;
                                    contact.proteinInsertion = residue.insertion;
                                    contact.proteinAtom = atom.name;
                                    contact.dna = at;
                                    contact.dnaAtom = dnaAtom.name;
                                    contact.distance = apart;
                                    // Both elements and the shorter limit must agree: N to O at
                                    // 3.2 Å is a hydrogen bond, while C to O at 3.2 Å and N to O
                                    // at 3.7 Å are other contacts. No angles are looked at, hence
                                    // only a possible bond.
                                    contact.kind = isNitrogenOrOxygen(atom.element) &&
                                                           isNitrogenOrOxygen(dnaAtom.element) &&
                                                           apart <= kHydrogenBondDistance + kDistanceSlack
                                                       ? ContactKind::HydrogenBond
                                                       : ContactKind::Other;
                                    contacts.push_back(std::move(contact));
                                });
            }
        }
    }
    return contacts;
}

}  // namespace

std::vector<AtomContact> findContacts(const StructureModel& model, const Duplex& duplex,
                                      const std::vector<std::string>& proteinChains) {
    checkProteinChains(model, proteinChains);
    return contactsWith(model, duplexResidues(model, duplex), proteinChains);
}

// The duplex is known from the model at duplexModel, so its residues and the named protein chains
// are checked there alone. A protein chain that another model lacks simply adds no contacts from
// that model. The result comes out in the order of the key, by protein chain and residue number
// first.
std::vector<AtomContact> findContactsInModels(const MolecularStructure& structure,
                                              std::size_t duplexModel, const Duplex& duplex,
                                              const std::vector<std::string>& proteinChains,
                                              int leastModels) {
    const StructureModel& reference = structure.models[duplexModel];
    checkProteinChains(reference, proteinChains);
    const std::vector<ResidueAt> residues = duplexResidues(reference, duplex);
    using Key = std::tuple<std::string, int, char, std::string, std::string, int, int, std::string>;
    // The key names both atoms but not the distance or the kind, since those may differ from model
    // to model for what is still the same contact.
    std::map<Key, AtomContact> found;
    for (const StructureModel& model : structure.models) {
        // Each residue of the duplex in this model, by its chain's name and its number.
        std::vector<ResidueAt> here;
        // Grows in step with here: the entries at one index are the same residue in this model and
        // in the reference.
        std::vector<ResidueAt> inReference;
        for (ResidueAt at : residues) {
            const StructureResidue& wanted = reference.chains[at.chain].residues[at.residue];
            const std::string& chainName = reference.chains[at.chain].name;
            // Chains are compared by name because their index may differ between models. A residue
            // that this model lacks adds no entry, so it can have no contacts here.
            for (int c = 0; c < static_cast<int>(model.chains.size()); ++c) {
                if (model.chains[c].name != chainName)
                    continue;
                const std::vector<StructureResidue>& all = model.chains[c].residues;
                for (int r = 0; r < static_cast<int>(all.size()); ++r)
                    if (all[r].kind == ResidueKind::Dna && all[r].number == wanted.number &&
                        all[r].insertion == wanted.insertion) {
                        here.push_back({c, r});
                        inReference.push_back(at);
                        break;
                    }
            }
        }
        // Keys already met in this model, so that a contact met twice in it still counts as one
        // model.
        std::map<Key, bool> seenHere;
        for (AtomContact& contact : contactsWith(model, here, proteinChains)) {
            for (std::size_t i = 0; i < here.size(); ++i)
                if (here[i] == contact.dna)
                    contact.dna = inReference[i];
            const Key key{contact.proteinChain, contact.proteinNumber, contact.proteinInsertion,
                          contact.proteinResidue, contact.proteinAtom, contact.dna.chain,
                          contact.dna.residue, contact.dnaAtom};
            auto [entry, added] = found.try_emplace(key, contact);
            if (added) {
                entry->second.models = 1;
            } else if (!seenHere.count(key)) {
                ++entry->second.models;
                if (contact.distance < entry->second.distance) {
                    // The copy brings its own count of 1, so the running count is saved around it.
                    // For N to O at 3.8, 3.4 and 3.6 Å in three models, the entry starts as
                    // another contact, is replaced by the 3.4 Å one, and ends with 3 models. The
                    // kind thus belongs to the distance that is kept.
                    const int models = entry->second.models;
                    entry->second = contact;
                    entry->second.models = models;
                }
            }
            seenHere[key] = true;
        }
    }
    std::vector<AtomContact> kept;
    // The limit is inclusive: a contact in exactly leastModels models stays.
    for (auto& [key, contact] : found)
        if (contact.models >= leastModels)
            kept.push_back(std::move(contact));
    return kept;
}

}  // namespace duplora
