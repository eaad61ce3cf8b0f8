/*
 * Builds a small protein-DNA complex from chosen coordinates and writes atoms as PDB or mmCIF
 * text, so that tests can state every contact and pairing distance in advance. twoPairComplex
 * gives the atoms in either naming, and pdbText or mmcifText turns such a list into a file's text.
 * Distances are in angstroms.
 */
#include "structures/StructureFixtures.h"

#include <cstdio>

namespace duplora {
namespace {

// The first capital of the name is enough for the one-letter elements used here: OP1 and O1P both
// give O.
std::string elementOf(const std::string& atom) {
    for (char c : atom)
        if (c >= 'A' && c <= 'Z')
            return std::string(1, c);
    return "X";
}

// An atom of a base, in the plane of its pair.
struct PlacedAtom {
    std::string atom;
    double x;
    double y;
};

}  // namespace

std::string pdbText(const std::vector<FixtureAtom>& atoms) {
    std::string text;
    int serial = 1;
    for (const FixtureAtom& a : atoms) {
        // PDB columns are fixed: a name of up to three characters starts in column 14, a longer
        // one in column 13.
        const std::string name = a.atom.size() < 4 ? " " + a.atom : a.atom;
        char line[128];
        std::snprintf(line, sizeof line, "%-6s%5d %-4s%c%3s %1s%4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s\n",
                      a.record.c_str(), serial++, name.c_str(), a.altloc, a.residue.c_str(),
                      a.chain.c_str(), a.number, a.x, a.y, a.z, a.occupancy, 20.0,
                      elementOf(a.atom).c_str());
        text += line;
    }
    return text + "END\n";
}

std::string mmcifText(const std::vector<FixtureAtom>& atoms) {
    std::string text =
        "data_FIXT\n_entry.id FIXT\nloop_\n_atom_site.group_PDB\n_atom_site.id\n"
        "_atom_site.type_symbol\n_atom_site.label_atom_id\n_atom_site.label_alt_id\n"
        "_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_seq_id\n"
        "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n"
        "_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n"
        "_atom_site.pdbx_PDB_model_num\n";
    int serial = 1;
    for (const FixtureAtom& a : atoms) {
        const std::string name = a.atom.find('\'') != std::string::npos ? "\"" + a.atom + "\"" : a.atom;
        char line[160];
        // The values must keep the order of the loop_ names above. A blank altloc becomes '.',
        // since a space would leave a value out and shift the rest.
        std::snprintf(line, sizeof line, "%s %d %s %s %c %s %s . %.3f %.3f %.3f %.2f 20.0 %d %s 1\n",
                      a.record.c_str(), serial++, elementOf(a.atom).c_str(), name.c_str(),
                      a.altloc == ' ' ? '.' : a.altloc, a.residue.c_str(), a.chain.c_str(), a.x,
                      a.y, a.z, a.occupancy, a.number, a.chain.c_str());
        text += line;
    }
    return text;
}

std::vector<FixtureAtom> twoPairComplex(bool oldNaming) {
    const auto residue = [oldNaming](const char* name) {
        return oldNaming ? std::string(1, name[1]) : std::string(name);
    };
    const std::string c1 = oldNaming ? "C1*" : "C1'";
    const std::string op1 = oldNaming ? "O1P" : "OP1";
    std::vector<FixtureAtom> atoms;
    for (int pair = 0; pair < 2; ++pair) {
        const double z = 3.4 * pair;
        const std::string purine = residue(pair == 0 ? "DA" : "DG");
        const int number = pair + 1;
        const PlacedAtom placed[] = {{"P", -2.0, 1.0}, {c1, 0.0, 0.0}, {"N1", 4.0, 0.0},
                                     {"N7", 2.0, 2.5}, {"N3", 2.0, -2.0}};
        for (const PlacedAtom& atom : placed)
            atoms.push_back({"ATOM", "B", purine, number, atom.atom, atom.x, atom.y, z});
        if (pair == 0)
            atoms.push_back({"ATOM", "B", purine, number, op1, -2.0, 2.4, z});
    }
    // Chain C runs antiparallel to B, so residue 3 pairs with B 2 and residue 4 with B 1.
    for (int pair = 1; pair >= 0; --pair) {
        const double z = 3.4 * pair;
        const bool cytosine = pair == 1;
        const std::string pyrimidine = residue(cytosine ? "DC" : "DT");
        const int number = 4 - pair;
        // N3 at x 6.9 lies 2.9 from the purine's N1 at x 4.0, and the C1' atoms are 10.5 apart.
        const PlacedAtom placed[] = {{"P", 12.5, 1.0},
                                     {c1, 10.5, 0.0},
                                     {"N3", 6.9, 0.0},
                                     {cytosine ? "N4" : "O4", 8.5, 2.5},
                                     {"O2", 8.5, -2.0}};
        for (const PlacedAtom& atom : placed)
            atoms.push_back({"ATOM", "C", pyrimidine, number, atom.atom, atom.x, atom.y, z});
    }
    // Several atoms sit just on or past a limit. SER OG is 3.50 from O2, a possible hydrogen bond,
    // and THR OG1 3.51, only a contact; LYS NZ is 3.90 from P, a contact, and CE 3.91, none. ARG
    // NH1 is 2.8 from N7 of base 1 in conformation A and 2.8 from N3 of base 2 in B, so the marks
    // tell which one was used. The water and EDO lie within 3 of DNA atoms, so they would show up
    // if they were counted.
    const std::vector<FixtureAtom> protein = {
        {"ATOM", "A", "ARG", 10, "NH1", 2.0, 5.3, 0.0, 'A', 0.4},
        {"ATOM", "A", "ARG", 10, "NH1", 2.0, -4.8, 3.4, 'B', 0.6},
        {"ATOM", "A", "ARG", 10, "CZ", 2.0, 6.6, 0.0},
        {"ATOM", "A", "LYS", 11, "NZ", -5.9, 1.0, 3.4},
        {"ATOM", "A", "LYS", 11, "CE", -5.91, 1.0, 0.0},
        {"ATOM", "A", "SER", 12, "OG", 8.5, -5.5, 0.0},
        {"ATOM", "A", "THR", 13, "OG1", 8.5, -5.51, 3.4},
        {"ATOM", "A", "GLY", 14, "N", -5.0, 2.4, 0.0},
        {"HETATM", "A", "HOH", 101, "O", 2.0, 5.0, 3.4},
        {"HETATM", "A", "EDO", 102, "C1", 0.0, -3.0, 3.4},
    };
    atoms.insert(atoms.end(), protein.begin(), protein.end());
    return atoms;
}

}  // namespace duplora
