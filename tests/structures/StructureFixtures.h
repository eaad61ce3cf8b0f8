#pragma once
#include <string>
#include <vector>

namespace duplora {

// An atom of a small structure written for a test.
struct FixtureAtom {
    std::string record;  // ATOM or HETATM
    std::string chain;
    std::string residue;
    int number;
    std::string atom;
    double x, y, z;
    char altloc = ' ';
    double occupancy = 1.0;
};

// The atoms as a PDB file, each in its fixed columns, with the element from the atom name.
std::string pdbText(const std::vector<FixtureAtom>& atoms);

// The same atoms as an mmCIF file with one atom_site loop.
std::string mmcifText(const std::vector<FixtureAtom>& atoms);

// Two base pairs, B DA 1 with C DT 4 and B DG 2 with C DC 3, 3.4 A apart, each base with its
// C1', pairing, groove and phosphate atoms; and around them a protein chain A whose contacts
// are known by construction: ARG 10 NH1 2.8 A from DA 1 N7 (a hydrogen bond in the major
// groove of the forward strand) and its CZ 4.1 A away (none); LYS 11 NZ 3.9 A from DG 2's P (a
// contact, the end included) and its CE 3.91 A from DA 1's P (none); SER 12 OG 3.5 A from
// DT 4 O2 (a hydrogen bond in the minor groove of the reverse strand, the end included);
// THR 13 OG1 3.51 A from DC 3 O2 (a contact, not a bond); GLY 14 N 3 A from DA 1's OP1 (a
// bond to the phosphate). ARG 10 NH1 has a second conformation, B, more occupied than its
// first, 2.8 A from DG 2 N3 in the minor groove. A water 2.5 A from DG 2 N7 and a ligand atom
// near DG 2 N3 take no part. oldNaming writes the residues A, G, C, T, "*" for "'" and O1P for
// OP1, as older files do.
std::vector<FixtureAtom> twoPairComplex(bool oldNaming);

}  // namespace duplora
