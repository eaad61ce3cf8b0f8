// duplora-build --structure: the duplex found on a window of a reference, the options that
// choose chains and models, and the inputs that are refused with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/BuildRun.h"
#include "structures/StructureFixtures.h"
#include "support/EmbossRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// An absolute path outside the source tree, so each test that reads this structure skips itself
// when the file is missing. The other tests write their own small structures and run without it.
const char* const k1A1F = "/usr/share/BALL-1.5/structures/1A1F.pdb";
// The columns of 1A1F's duplex, chain B from its 5' end, and their reverse complement.
const char* const k1A1FBases = "AGCGTGGGACCA";
const char* const k1A1FReversed = "TGGTCCCACGCT";

// A FASTA record chrZ of 200 bases of A and T, with stretches put in at reference positions.
std::string referenceWith(const std::vector<std::pair<int, std::string>>& stretches) {
    // The ten-base unit is appended 20 times, giving exactly 200 bases. It holds no G or C, so
    // neither 1A1F sequence can turn up in the filler or across a joint between units, and a
    // duplex lies only where a stretch was put.
    std::string bases;
    while (bases.size() < 200)
        bases += "ATTATAATTT";
    // Positions count from 1, so 121 overwrites from index 120. Each stretch replaces as many
    // bases as it has, which leaves later positions unmoved. One that ran past base 200 would
    // lengthen the record, and position 0 would wrap to a huge index and make replace throw.
    for (const auto& [position, stretch] : stretches)
        bases.replace(static_cast<std::size_t>(position - 1), stretch.size(), stretch);
    return ">chrZ test record\n" + bases + "\n";
}

// The view's cell at row 1 to 8, column 1 to 80, or a space.
char cellAt(const std::vector<std::string>& records, int row, int column) {
    // Record 0 holds the bases and record 1 the title, so rows 1 to 8 are records 2 to 9. The
    // index is unchecked, which is why callers first assert that there are 10 records.
    const std::string& text = records[static_cast<std::size_t>(row + 1)];
    // A record may be shorter than 80 characters. A column past its end counts as blank instead of
    // being read out of bounds.
    return column <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(column - 1)] : ' ';
}

// Returns the text from the first occurrence of start up to, but without, the newline. When
// nothing matches it returns an empty string, so a missing contact shows up as a failed
// comparison. On a last line without a newline, the oversized length is clamped by substr to the
// end of the table.
std::string contactLine(const std::string& table, const std::string& start) {
    const std::size_t at = table.find(start);
    return at == std::string::npos ? "" : table.substr(at, table.find('\n', at) - at);
}

// Builds a view of the structure alone first and uses it as the yardstick. The same duplex is then
// placed in a reference, once as chain B reads and once as its reverse complement, and each mark
// must reappear at the translated row and column.
TEST(BuildStructure, DuplexIsFoundOnEitherStrandOfTheWindow) {
    if (!std::filesystem::exists(k1A1F))
        GTEST_SKIP() << k1A1F << " is missing: install libball1.5-data";
    TempDir folder;
    const BuildRun own = runBuild({"--structure", k1A1F, "-o", folder.file("own.dpl")});
    ASSERT_EQ(0, own.status) << own.err;
    const std::vector<std::string> ownRecords = viewRecords(folder.read("own.dpl"));
    // This has to be an assertion that ends the test, since the records are indexed directly below
    // and in cellAt.
    ASSERT_EQ(10u, ownRecords.size());
    ASSERT_EQ(k1A1FBases, ownRecords[0]);

    struct PlaceCase {
        const char* name;
        std::string stretch;
        bool reversed;
        const char* summary;
        // ARG 174 NH1 to DG 4 N7 of chain B.
        const char* arginineLine;
    };
    // The reference position in the contact line follows from the strand. DG 4 is the fourth base
    // of chain B, so forward it lies at 121 + 3 = 124 on the + strand, and reversed at 132 - 3 =
    // 129 on the - strand. The other fields stay the same, because the geometry does not depend on
    // the placement.
    const PlaceCase cases[] = {
        {"forward", k1A1FBases, false, "at 121-132 with B on the forward strand",
         "A\tARG\t174\tNH1\tB\tDG\t4\tN7\t124\t+\tmajor\t2.86\thydrogen-bond\t1"},
        {"reverse", k1A1FReversed, true, "at 121-132 with B on the reverse strand",
         "A\tARG\t174\tNH1\tB\tDG\t4\tN7\t129\t-\tmajor\t2.86\thydrogen-bond\t1"},
    };
    // Both cases use the same file names in one folder, so the second run overwrites the output of
    // the first. Asserting the status stops the test before files left from the first case could
    // be read as the second's.
    for (const PlaceCase& c : cases) {
        const std::string fasta = folder.write("ref.fa", referenceWith({{121, c.stretch}}));
        // Starting at 101, the window covers 101 to 180, which puts reference position 121 in
        // column 21. The offset of 20 in the comparison below comes from this.
        const BuildRun run = runBuild({fasta, "--start", "101", "--structure", k1A1F, "-o",
                                       folder.file("view.dpl"), "--contacts-out",
                                       folder.file("contacts.tsv")});
        ASSERT_EQ(0, run.status) << c.name << "\n" << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.summary)) << c.name << "\n" << run.err;
        EXPECT_EQ(c.arginineLine, contactLine(folder.read("contacts.tsv"), "A\tARG\t174\tNH1\tB\tDG\t4\tN7"));
        const std::vector<std::string> records = viewRecords(folder.read("view.dpl"));
        ASSERT_EQ(10u, records.size());
        // Finding the text at index 0 requires the title to begin with it, while whatever follows
        // is left open.
        EXPECT_EQ(0u, records[1].find("1A1F DNA B/C, protein A, model 1: chrZ:101-180"))
            << records[1];
        // Each mark of the duplex's own view, at column 21 on: the same strand forward, the
        // other strand and the mirrored column reversed.
        for (int row = 1; row <= 8; ++row)
            for (int column = 1; column <= 12; ++column) {
                // Rows 1 to 4 and rows 5 to 8 hold the same four lanes for the two strands, so
                // turning the duplex over moves a mark by four rows. A mark at row 3, column 4 of
                // the duplex's own view is expected at row 7, column 20 + 13 - 4 = 29 when
                // reversed, and at row 3, column 24 when forward.
                const int windowRow = c.reversed ? (row <= 4 ? row + 4 : row - 4) : row;
                const int windowColumn = c.reversed ? 20 + 13 - column : 20 + column;
                EXPECT_EQ(cellAt(ownRecords, row, column), cellAt(records, windowRow, windowColumn))
                    << c.name << ", row " << row << ", column " << column;
            }
    }
}

// Placement needs exactly one match, counted over both strands and lying wholly inside the window.
// With none or several the run ends with status 1 and leaves no output behind.
TEST(BuildStructure, DuplexNowhereOrTwiceInTheWindowWritesNothing) {
    if (!std::filesystem::exists(k1A1F))
        GTEST_SKIP() << k1A1F << " is missing: install libball1.5-data";
    struct RefusedCase {
        const char* name;
        std::vector<std::pair<int, std::string>> stretches;
        const char* message;
    };
    // The second case puts one copy on each strand, at 111 to 122 and 151 to 162, so a search that
    // stopped at its first match would wrongly succeed. In the third, the stretch starts inside
    // the window at 170, but its 12 bases reach 181, one past the end at 180.
    const RefusedCase cases[] = {
        {"nowhere", {}, "its duplex AGCGTGGGACCA lies nowhere in chrZ:101-180, on either strand"},
        {"twice",
         {{111, k1A1FBases}, {151, k1A1FReversed}},
         "lies in 2 places of the window: 111 (forward strand), 151 (reverse strand)"},
        // Beyond the window: its last base at 181.
        {"cut by the window's end", {{170, k1A1FBases}}, "lies nowhere in chrZ:101-180"},
    };
    for (const RefusedCase& c : cases) {
        // A new folder for each case, so a file left by one case cannot make the absence checks of
        // another fail.
        TempDir folder;
        const std::string fasta = folder.write("ref.fa", referenceWith(c.stretches));
        // All three outputs are requested, so that the checks below show that none was written
        // before the refusal.
        const BuildRun run = runBuild({fasta, "--start", "101", "--structure", k1A1F, "-o",
                                       folder.file("view.dpl"), "--contacts-out",
                                       folder.file("contacts.tsv"), "--figure",
                                       folder.file("figure.svg")});
        EXPECT_EQ(1, run.status) << c.name;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.name << "\n" << run.err;
        for (const char* written : {"view.dpl", "contacts.tsv", "figure.svg"})
            EXPECT_FALSE(std::filesystem::exists(folder.file(written))) << c.name << " " << written;
    }
}

// AT is its own reverse complement, so the sequence alone cannot tell which chain runs forward. In
// the coordinates, the N1 and N3 of each pair are 2.9 apart with C1' atoms 10.5 apart, and the
// arginine NH1 lies 5.3 - 2.5 = 2.8 from the N7 of DA 1. That one contact shows which way the
// duplex was laid.
TEST(BuildStructure, SelfComplementaryDuplexTakesItsForwardChainForward) {
    // AT paired with AT: B DA 1 with C DT 4, B DT 2 with C DA 3, and an arginine on DA 1's N7.
    const std::vector<FixtureAtom> atoms = {
        {"ATOM", "B", "DA", 1, "C1'", 0.0, 0.0, 0.0},  {"ATOM", "B", "DA", 1, "N1", 4.0, 0.0, 0.0},
        {"ATOM", "B", "DA", 1, "N7", 2.0, 2.5, 0.0},   {"ATOM", "B", "DT", 2, "C1'", 0.0, 0.0, 3.4},
        {"ATOM", "B", "DT", 2, "N3", 3.6, 0.0, 3.4},   {"ATOM", "C", "DA", 3, "C1'", 10.5, 0.0, 3.4},
        {"ATOM", "C", "DA", 3, "N1", 6.5, 0.0, 3.4},   {"ATOM", "C", "DT", 4, "C1'", 10.5, 0.0, 0.0},
        {"ATOM", "C", "DT", 4, "N3", 6.9, 0.0, 0.0},   {"ATOM", "A", "ARG", 10, "NH1", 2.0, 5.3, 0.0},
    };
    TempDir folder;
    const std::string file = folder.write("palindrome.pdb", pdbText(atoms));
    // The filler is all G and C, so the AT put in at index 120, reference position 121, is the
    // only one in the record. In the window from 101 it fills columns 21 and 22.
    std::string bases;
    while (bases.size() < 200)
        bases += "GGCGCCGCGG";
    bases.replace(120, 2, "AT");
    const std::string fasta = folder.write("ref.fa", ">chrG\n" + bases + "\n");
    struct ForwardCase {
        std::vector<std::string> options;
        Cell arginine;
    };
    // By default chain B runs forward, so its DA 1 is in column 21 and the mark in row 3. With
    // chain C forward, DA 3 takes column 21 and B becomes the reverse strand, so DA 1 moves to
    // column 22 and its mark to row 3 + 4 = 7.
    const ForwardCase cases[] = {{{}, {3, 21, 'C'}}, {{"--forward", "C"}, {7, 22, 'C'}}};
    for (const ForwardCase& c : cases) {
        std::vector<std::string> arguments = {fasta, "--start", "101", "--structure", file, "-o", "-"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const BuildRun run = runBuild(arguments);
        ASSERT_EQ(0, run.status) << run.err;
        // The notice is expected in both cases, even when --forward has already settled the
        // choice.
        EXPECT_NE(std::string::npos, run.err.find("reads the same on both strands")) << run.err;
        EXPECT_TRUE(rowsAre(run.out, {c.arginine})) << run.err;
    }
}

// With --regions, a window that lacks the duplex is no error as long as another holds it. The
// empty window is still written, with blank rows, and the summary counts the windows that were
// marked.
TEST(BuildStructure, RegionsMarkTheWindowsThatHoldTheDuplex) {
    if (!std::filesystem::exists(k1A1F))
        GTEST_SKIP() << k1A1F << " is missing: install libball1.5-data";
    TempDir folder;
    // The command line below uses relative names, and the outputs are then read back through the
    // folder, so the run has to work inside it. Being declared after folder, this object is also
    // destroyed before it.
    WorkingDirectory here(folder.path());
    folder.write("genome.fa", referenceWith({{121, k1A1FBases}}));
    // BED intervals count from 0 and leave out their end, so 100 to 180 is the window 101 to 180
    // and 0 to 80 is 1 to 80. The duplex at 121 to 132 lies only in the first. The fourth column
    // gives the names of the view files read below.
    folder.write("windows.bed", "chrZ\t100\t180\tbound\nchrZ\t0\t80\tempty\n");
    const BuildRun run = runBuild({"genome.fa", "--regions", "windows.bed", "--structure", k1A1F,
                                   "-o", "views/", "--figure", "book.pdf"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("its duplex lies in 1 of the windows written"))
        << run.err;
    const std::vector<std::string> bound = viewRecords(folder.read("views/bound.DPL"));
    const std::vector<std::string> empty = viewRecords(folder.read("views/empty.DPL"));
    ASSERT_EQ(10u, bound.size());
    ASSERT_EQ(10u, empty.size());
    // DG 4 is at 121 + 3 = 124, column 24 of the window that starts at 101.
    EXPECT_EQ('C', cellAt(bound, 3, 24)) << "ARG 174 on DG 4";
    // These are records 2 to 9, the eight rows of marks. A row passes whether it is padded with
    // spaces or has no characters at all.
    for (int row = 2; row < 10; ++row)
        EXPECT_EQ(std::string::npos, empty[static_cast<std::size_t>(row)].find_first_not_of(' '))
            << empty[static_cast<std::size_t>(row)];
    EXPECT_TRUE(std::filesystem::exists(folder.file("book.pdf")));
}

// For a stretch, the duplex is sought in the whole range before it is divided into windows of 80.
// A duplex that crosses a boundary is therefore still placed, and its marks are shared between two
// views, whereas a single window that cuts it is refused.
TEST(BuildStructure, StretchPlacesADuplexThatItsWindowsCut) {
    if (!std::filesystem::exists(k1A1F))
        GTEST_SKIP() << k1A1F << " is missing: install libball1.5-data";
    TempDir folder;
    WorkingDirectory here(folder.path());
    // Columns 75 to 86: the first window's last six and the second's first six.
    folder.write("ref.fa", referenceWith({{75, k1A1FBases}}));
    const BuildRun run = runBuild({"ref.fa:chrZ:1-200", "--structure", k1A1F, "-o", "views/"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("at 75-86 with B on the forward strand")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("; 29 marks placed over the stretch")) << run.err;
    // Views are named after the sequence and their first position, 80 bases apart, so these two
    // cover 1 to 80 and 81 to 160.
    const std::vector<std::string> first = viewRecords(folder.read("views/chrZ_1.DPL"));
    const std::vector<std::string> second = viewRecords(folder.read("views/chrZ_81.DPL"));
    ASSERT_EQ(10u, first.size());
    ASSERT_EQ(10u, second.size());
    // DA 1 is at reference position 75, the same column of the first view. DG 8 is at 75 + 7 = 82,
    // which is column 2 of the view that starts at 81.
    EXPECT_EQ('^', cellAt(first, 1, 75)) << "the unpaired DA 1";
    EXPECT_EQ('C', cellAt(second, 3, 2)) << "ARG 124 on DG 8";

    // This range begins after the duplex ends at 86. The refusal must come before even the output
    // folder is created.
    const BuildRun nowhere =
        runBuild({"ref.fa:chrZ:101-200", "--structure", k1A1F, "-o", "elsewhere/"});
    EXPECT_EQ(1, nowhere.status);
    EXPECT_NE(std::string::npos, nowhere.err.find("lies nowhere in chrZ:101-200")) << nowhere.err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("elsewhere")));
}

// Runs without a reference, so the view shows the duplex alone from column 1. Expected cells and
// bases together show which protein chains were counted and which DNA chain was laid forward.
TEST(BuildStructure, ChainsChosenByTheOptions) {
    TempDir folder;
    std::vector<FixtureAtom> atoms = twoPairComplex(false);
    // A second protein chain E with an arginine on DC 3's N4 in the major groove.
    atoms.push_back({"ATOM", "E", "ARG", 5, "NH2", 8.5, 5.3, 3.4});
    const std::string file = folder.write("complex.pdb", pdbText(atoms));
    struct ChoiceCase {
        const char* name;
        std::vector<std::string> options;
        std::vector<Cell> cells;
        const char* bases;
    };
    // The cells without --protein are those of A and E joined: five from A, and row 7, column 2
    // from E. Putting C forward turns each of A's cells over, by four rows and from column n to 3
    // - n, so 'S' at row 2, column 1 goes to row 6, column 2. Naming the DNA chains as C,B only
    // selects them: B still runs forward, and the result equals the first case.
    const ChoiceCase cases[] = {
        {"every protein chain",
         {},
         {{2, 1, 'S'}, {2, 2, 's'}, {3, 1, 'C'}, {7, 2, 'C'}, {8, 1, 'C'}, {8, 2, 'c'}},
         "AG"},
        {"--protein A", {"--protein", "A"},
         {{2, 1, 'S'}, {2, 2, 's'}, {3, 1, 'C'}, {8, 1, 'C'}, {8, 2, 'c'}}, "AG"},
        {"--protein E", {"--protein", "E"}, {{7, 2, 'C'}}, "AG"},
        // Chain C forward: DC 3 then DT 4 from its 5' end.
        {"--forward C",
         {"--forward", "C", "--protein", "A"},
         {{4, 1, 'c'}, {4, 2, 'C'}, {6, 1, 's'}, {6, 2, 'S'}, {7, 2, 'C'}},
         "CT"},
        {"--dna C,B", {"--dna", "C,B", "--protein", "A,E"},
         {{2, 1, 'S'}, {2, 2, 's'}, {3, 1, 'C'}, {7, 2, 'C'}, {8, 1, 'C'}, {8, 2, 'c'}}, "AG"},
    };
    for (const ChoiceCase& c : cases) {
        std::vector<std::string> arguments = {"--structure", file, "-o", "-"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const BuildRun run = runBuild(arguments);
        ASSERT_EQ(0, run.status) << c.name << "\n" << run.err;
        EXPECT_TRUE(rowsAre(run.out, c.cells)) << c.name;
        EXPECT_EQ(c.bases, viewRecords(run.out).at(0)) << c.name;
    }
}

// Each case derives a faulty structure from one good complex, so a refusal comes from the single
// change made to it. The error must name the file and the cause, with status 1 and no output.
TEST(BuildStructure, BadStructuresAreNamedAndNothingIsWritten) {
    const std::vector<FixtureAtom> complex = twoPairComplex(false);
    // Keeping only chain A leaves no DNA, and dropping chain C leaves one strand beside the
    // protein. Moving chain C by 30 along x keeps both strands but takes their bases out of
    // pairing reach.
    std::vector<FixtureAtom> protein, oneStrand, apart, notANumber, far;
    for (const FixtureAtom& atom : complex) {
        if (atom.chain == "A")
            protein.push_back(atom);
        if (atom.chain != "C")
            oneStrand.push_back(atom);
        FixtureAtom moved = atom;
        if (atom.chain == "C")
            moved.x += 30;
        apart.push_back(moved);
    }
    notANumber = complex;
    // This and the index 5 below are unchecked, so the fixture complex must keep at least six
    // atoms.
    notANumber[3].y = std::nan("");
    // The value goes into an mmCIF file, whose fields have no fixed width. The coordinate columns
    // of a PDB file are eight characters wide and could not hold 1e30 written out.
    far = complex;
    far[5].z = 1e30;
    const std::string cif = mmcifText(complex);
    std::vector<FixtureAtom> hugeNumber = complex;
    // The largest 32-bit int serves as a marker that can be found in the finished text, where it
    // is then exchanged for a number that the fixture's own field could not hold. The 12
    // characters replaced are its 10 digits and a space on each side. If the marker were absent,
    // replace would throw rather than leave the file valid.
    hugeNumber[0].number = 2147483647;
    std::string hugeCif = mmcifText(hugeNumber);
    // A number past any int, in the author's numbering of the first atom's residue.
    hugeCif.replace(hugeCif.find(" 2147483647 "), 12, " 21474836470000 ");
    // The last row of the atom loop cut in the middle.
    const std::string truncated = cif.substr(0, cif.size() - 30);
    struct BadCase {
        const char* name;
        const char* file;
        std::string bytes;
        const char* message;
    };
    const BadCase cases[] = {
        {"empty", "empty.pdb", "", "it holds no atoms"},
        {"protein only", "protein.pdb", pdbText(protein), "it holds no DNA"},
        {"one strand", "strand.pdb", pdbText(oneStrand), "it holds a single DNA strand"},
        {"strands apart", "apart.pdb", pdbText(apart),
         "no base of one DNA chain pairs with a base of another"},
        {"truncated mmCIF", "cut.cif", truncated, "Wrong number of values in the loop"},
        {"NaN coordinate", "nan.pdb", pdbText(notANumber), "has a coordinate that is no place"},
        {"coordinate of 1e30", "far.cif", mmcifText(far), "has a coordinate that is no place"},
        {"residue number past any int", "huge.cif", hugeCif,
         "its _atom_site.auth_seq_id '21474836470000' is larger than any structure's numbers"},
        {"text", "notes.pdb", "Dear colleague,\n\x1b[31mthe structure is attached.\n",
         "it holds no atoms"},
    };
    for (const BadCase& c : cases) {
        TempDir folder;
        const BuildRun run = runBuild({"--structure", folder.write(c.file, c.bytes), "-o",
                                       folder.file("view.dpl"), "--contacts-out",
                                       folder.file("contacts.tsv")});
        EXPECT_EQ(1, run.status) << c.name;
        EXPECT_NE(std::string::npos,
                  run.err.find("cannot use the structure '" + folder.file(c.file) + "': "))
            << c.name << "\n" << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.name << "\n" << run.err;
        // The last case holds a terminal escape character in its text. Messages must not pass such
        // a byte on from the file to the terminal.
        EXPECT_EQ(std::string::npos, run.err.find('\x1b')) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder.file("view.dpl"))) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder.file("contacts.tsv"))) << c.name;
    }
}

// The whole compressed file is read first and must give the bases AG. That shows the failure
// further down to be caused by the cut and not by compression as such.
TEST(BuildStructure, CompressedStructureCutShortIsNamed) {
    if (!haveTool("gzip"))
        GTEST_SKIP() << "gzip is not installed";
    TempDir folder;
    const std::string whole = folder.write("complex.pdb", pdbText(twoPairComplex(false)));
    ASSERT_TRUE(runTool("gzip -c " + shellQuoted(whole) + " > " +
                        shellQuoted(folder.file("complex.pdb.gz")))
                    .ran);
    const BuildRun read = runBuild({"--structure", folder.file("complex.pdb.gz"), "-o", "-"});
    ASSERT_EQ(0, read.status) << read.err;
    EXPECT_EQ("AG", viewRecords(read.out).at(0));
    const std::string bytes = folder.read("complex.pdb.gz");
    // Half the bytes keep the start of the gzip stream but lose its end, so the file is still
    // recognised as compressed and fails while being unpacked.
    folder.write("cut.pdb.gz", bytes.substr(0, bytes.size() / 2));
    const BuildRun cut = runBuild(
        {"--structure", folder.file("cut.pdb.gz"), "-o", folder.file("view.dpl")});
    EXPECT_EQ(1, cut.status);
    EXPECT_NE(std::string::npos, cut.err.find("its compressed stream is damaged or cut short"))
        << cut.err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("view.dpl")));
}

TEST(BuildStructure, ModelAndChainRequestsTheFileCannotMeet) {
    TempDir folder;
    const std::string file = folder.write("complex.pdb", pdbText(twoPairComplex(false)));
    struct RequestCase {
        std::vector<std::string> options;
        // Status 2 is for a command line that is wrong in itself, status 1 for a request that only
        // the structure can show to be impossible. So --forward A beside --dna B,C gives 2, as the
        // two options contradict each other, while --forward A alone gives 1, once the duplex is
        // known to lack that chain.
        int status;
        const char* message;
    };
    // The value 99999999999 does not fit a 32-bit int and must get the range message, not wrap to
    // some valid model number. The --contacts-out case clashes with the -o - that every case
    // passes, since two outputs cannot share standard output.
    const RequestCase cases[] = {
        {{"--model", "0"}, 2, "--model needs a whole number from 1 to 100000, not '0'"},
        {{"--model", "99999999999"}, 2, "--model needs a whole number from 1 to 100000"},
        {{"--models-min", "two"}, 2, "--models-min needs a whole number from 1 to 100000"},
        {{"--model", "1", "--models-min", "1"}, 2, "give one"},
        {{"--dna", "B"}, 2, "--dna needs the two chains of the duplex, such as B,C, not 'B'"},
        {{"--dna", "B,,C"}, 2, "--dna needs chain names separated by commas"},
        {{"--forward", "A", "--dna", "B,C"}, 2, "--forward 'A' is not one of the chains of --dna"},
        {{"--contacts-out", "-"}, 2, "only one of the view, --pileup-out and --contacts-out"},
        {{"--model", "5"}, 1, "it has no model 5 (it has 1 model, numbered 1 to 1)"},
        {{"--models-min", "2"}, 1, "--models-min 2 asks for more models than its 1"},
        {{"--protein", "Z"}, 1, "--protein 'Z': the structure has no such chain"},
        {{"--protein", "B"}, 1, "--protein 'B': that chain holds no protein"},
        {{"--dna", "B,Z"}, 1, "it has no chain 'Z'"},
        {{"--dna", "A,B"}, 1, "its chain 'A' holds no DNA"},
        {{"--forward", "A"}, 1, "--forward 'A' is not a chain of the duplex"},
    };
    for (const RequestCase& c : cases) {
        std::vector<std::string> arguments = {"--structure", file, "-o", "-"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const BuildRun run = runBuild(arguments);
        EXPECT_EQ(c.status, run.status) << c.options.front();
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.options.front() << "\n" << run.err;
        // The view would go to standard output here, so an empty stream means that nothing was
        // written before the refusal.
        EXPECT_TRUE(run.out.empty()) << c.options.front();
    }
    // Contacts come from a structure, so asking for them without one is a command line error.
    const BuildRun alone = runBuild({"--contacts-out", "c.tsv", "-o", "-"});
    EXPECT_EQ(2, alone.status);
    EXPECT_NE(std::string::npos, alone.err.find("give --structure FILE")) << alone.err;
    // The contact table is pointed at the input file itself. This is refused with status 2, as
    // writing it would replace the structure being read.
    const BuildRun onItself =
        runBuild({"--structure", file, "-o", folder.file("view.dpl"), "--contacts-out", file});
    EXPECT_EQ(2, onItself.status);
    EXPECT_NE(std::string::npos, onItself.err.find("is the structure file")) << onItself.err;
}

// The legend lists only the kinds of mark that the figure contains. The test therefore looks both
// for the four meanings this complex gives and for the absence of two it does not.
TEST(BuildStructure, FigureLegendSaysWhatEachKindOfMarkMeans) {
    TempDir folder;
    const std::string file = folder.write("complex.pdb", pdbText(twoPairComplex(false)));
    const BuildRun run =
        runBuild({"--structure", file, "-o", folder.file("view.dpl"), "--figure", folder.file("figure.svg")});
    ASSERT_EQ(0, run.status) << run.err;
    const std::string svg = folder.read("figure.svg");
    // The phrases are sought in the raw SVG, so each must stand there as one unbroken piece of
    // text.
    for (const char* meaning :
         {"possible hydrogen bond to a base", "other contact with a base",
          "possible hydrogen bond to a phosphate", "other contact with a phosphate"})
        EXPECT_NE(std::string::npos, svg.find(meaning)) << meaning;
    // No sugar contact and no unpaired base: their symbols are not in the legend.
    EXPECT_EQ(std::string::npos, svg.find("contact with a sugar"));
    EXPECT_EQ(std::string::npos, svg.find("base paired with none"));
}

}  // namespace
}  // namespace duplora
