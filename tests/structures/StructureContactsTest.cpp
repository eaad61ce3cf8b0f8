// Contacts of a small complex whose every distance is known by construction, written in the
// current PDB naming, in the old one and as mmCIF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/BuildRun.h"
#include "structures/DuplexPairing.h"
#include "structures/StructureFile.h"
#include "structures/StructureFixtures.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

const char* const kTwoPairTable =
    "protein_chain\tresidue\tnumber\tatom\tdna_chain\tbase\tnumber\tatom\tposition\tstrand\t"
    "place\tdistance\tkind\tmodels\n"
    "A\tARG\t10\tNH1\tB\tDA\t1\tN7\t1\t+\tmajor\t2.80\thydrogen-bond\t1\n"
    "A\tGLY\t14\tN\tB\tDA\t1\tOP1\t1\t+\tphosphate\t3.00\thydrogen-bond\t1\n"
    "A\tGLY\t14\tN\tB\tDA\t1\tP\t1\t+\tphosphate\t3.31\tcontact\t1\n"
    "A\tSER\t12\tOG\tC\tDT\t4\tO2\t1\t-\tminor\t3.50\thydrogen-bond\t1\n"
    "A\tLYS\t11\tNZ\tB\tDG\t2\tP\t2\t+\tphosphate\t3.90\tcontact\t1\n"
    "A\tTHR\t13\tOG1\tC\tDC\t3\tO2\t2\t-\tminor\t3.51\tcontact\t1\n";

struct FormCase {
    const char* name;
    std::string file;
    std::string bytes;
    // The structure's name: the entry's, or the file's without its extension.
    std::string entry;
};

TEST(StructureContacts, EveryFormAndNamingGivesTheContactsByConstruction) {
    const FormCase cases[] = {
        {"current PDB naming", "complex.pdb", pdbText(twoPairComplex(false)), "complex"},
        {"old PDB naming", "pdb1abc.ent", pdbText(twoPairComplex(true)), "1ABC"},
        {"mmCIF", "complex.cif", mmcifText(twoPairComplex(false)), "FIXT"},
        // A LINK record cut short after its first atom, CR LF line ends: the record's missing
        // columns are blank, never read past the line.
        {"short LINK record", "short.pdb",
         "LINK         O3'  DA B   1\r\n" + pdbText(twoPairComplex(false)), "short"},
    };
    for (const FormCase& c : cases) {
        TempDir folder;
        const BuildRun run =
            runBuild({"--structure", folder.write(c.file, c.bytes), "-o", folder.file("view.dpl"),
                      "--contacts-out", folder.file("contacts.tsv")});
        ASSERT_EQ(0, run.status) << c.name << "\n" << run.err;
        EXPECT_EQ(kTwoPairTable, folder.read("contacts.tsv")) << c.name;
        // The first conformation of ARG 10 NH1 touches DA 1; the second, more occupied one,
        // would have marked the minor groove of DG 2. The water and the ligand mark nothing.
        EXPECT_TRUE(rowsAre(folder.read("view.dpl"),
                            {{2, 1, 'S'}, {2, 2, 's'}, {3, 1, 'C'}, {8, 1, 'C'}, {8, 2, 'c'}}))
            << c.name;
        const std::vector<std::string> records = viewRecords(folder.read("view.dpl"));
        ASSERT_EQ(10u, records.size());
        EXPECT_EQ("AG", records[0]) << c.name;
        EXPECT_EQ(c.entry + " DNA B/C, protein A, model 1: " + c.entry + "_B:1-2", records[1]);
        EXPECT_NE(std::string::npos, run.err.find("6 contacts of protein chain A, 3 of them possible "
                                                  "hydrogen bonds: 1 major groove, 2 minor groove, 3 phosphate"))
            << c.name << "\n" << run.err;
    }
}

TEST(StructureContacts, PairsOnlyComplementaryBasesAtPairingDistance) {
    std::vector<FixtureAtom> atoms = twoPairComplex(false);
    MolecularStructure structure = parseStructure(pdbText(atoms), "complex.pdb");
    std::vector<BasePair> pairs = pairBases(structure.models.front());
    ASSERT_EQ(2u, pairs.size());
    for (const BasePair& pair : pairs)
        EXPECT_NEAR(2.9, pair.distance, 1e-9);
    // DC 3 moved 0.8 A away along x: N1-N3 3.7 A is too far, and C1'-C1' stays in range.
    for (FixtureAtom& atom : atoms)
        if (atom.chain == "C" && atom.number == 3)
            atom.x += 0.8;
    structure = parseStructure(pdbText(atoms), "complex.pdb");
    pairs = pairBases(structure.models.front());
    ASSERT_EQ(1u, pairs.size());
    const StructureModel& model = structure.models.front();
    EXPECT_EQ(1, model.chains[pairs[0].first.chain].residues[pairs[0].first.residue].number);
    const Duplex duplex = findDuplex(model, {});
    EXPECT_EQ(1, duplex.pairCount);
    ASSERT_EQ(2u, duplex.columns.size());
    ASSERT_EQ(2u, duplex.unpaired.size());
    EXPECT_FALSE(duplex.unpaired[0].flippedOut);
}

}  // namespace
}  // namespace duplora
