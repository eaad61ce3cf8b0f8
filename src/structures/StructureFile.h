#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// What a residue of a structure is to the contacts: protein (the amino acids of gemmi's
// residue table, modified ones included), DNA (the four deoxynucleotides), water, or anything
// else (ligands, ions, RNA, modified bases), which takes no part.
enum class ResidueKind { Protein, Dna, Water, Other };

// A heavy atom: its name as the current PDB naming has it (O5', OP1, C7), its element's symbol,
// and its place in Å.
struct StructureAtom {
    std::string name;
    std::string element;
    double x = 0;
    double y = 0;
    double z = 0;
};

// A residue by its author numbering, with the first of any alternative conformations. DNA
// residues are named DA, DC, DG or DT, whatever the file called them.
struct StructureResidue {
    std::string name;
    int number = 0;
    // The insertion code, or a space.
    char insertion = ' ';
    ResidueKind kind = ResidueKind::Other;
    std::vector<StructureAtom> atoms;

    // The atom of that name, if the residue has it.
    const StructureAtom* atom(std::string_view atomName) const;
    // "14", or "14A" with an insertion code.
    std::string numberText() const;
    // A, C, G or T for a DNA residue; N for any other.
    char base() const;
};

// A chain by its author name ("_" for a blank one), its residues in the file's order.
struct StructureChain {
    std::string name;
    std::vector<StructureResidue> residues;
};

// One model: its number in the file (1 when the file has no models).
struct StructureModel {
    int number = 1;
    std::vector<StructureChain> chains;

    // The chain of that name, if the model has it.
    const StructureChain* chain(std::string_view chainName) const;
};

// A structure file's models, each a list of chains of residues of heavy atoms.
struct MolecularStructure {
    // The entry's identifier (such as 1A1F), or the file's name without its extensions.
    std::string name;
    std::vector<StructureModel> models;
};

// The most a structure file may hold, uncompressed, and the most atoms in all its models:
// more than any entry of the archives holds, so that a hostile file cannot take the memory.
inline constexpr std::size_t kMaxStructureBytes = std::size_t{1} << 30;
inline constexpr std::size_t kMaxStructureAtoms = 20'000'000;
// Coordinates beyond this many Å from the origin are no molecule's.
inline constexpr double kMaxCoordinate = 100'000;

// A structure file that cannot be used, and why, in words for the user (escaped already).
struct StructureFailure {
    std::string reason;
};

// Reads a PDB or mmCIF file (told apart by its content), plain or gzip-compressed. Names are
// read as the current PDB naming has them: A, C, G, T as DA, DC, DG, DT, "*" as "'", O1P and
// O2P as OP1 and OP2, C5M as C7; hydrogens are left out, and of alternative conformations the
// first is kept. Raises Error when the file cannot be opened or read, StructureFailure when
// its content is not a structure this program can use (empty, cut short, too large,
// coordinates that are not numbers).
MolecularStructure readStructureFile(const std::string& name);

// The same for the bytes of a file; name stands in messages.
MolecularStructure parseStructure(std::string bytes, const std::string& name);

}  // namespace duplora
