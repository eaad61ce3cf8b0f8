#include "sites/EnzymeTable.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sequences/SequenceRecord.h"
#include "marks/MarkedRows.h"
#include "sites/SiteMarks.h"
#include "support/EmbossRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Every base of the record a typed name means.
std::string allBasesOf(const std::string& name) {
    SequenceRecord record = openSequenceRecord(name);
    return record.readBases(record.firstPosition, record.positionCount());
}

namespace fs = std::filesystem;

const std::string kEmbossTest = "/usr/share/EMBOSS/test";

// Where Bio.Restriction cuts a linear sequence: for each enzyme named, the bases (from 1)
// just after each cut of the forward strand, and the same for the reverse strand, found by
// searching the reverse complement, so counted along the reverse strand 5' to 3'.
constexpr const char* kBioCuts = R"(
import sys
from Bio.Seq import Seq
from Bio import Restriction
forward = Seq(open(sys.argv[1]).read().strip())
reverse = forward.reverse_complement()
for name in sys.argv[2:]:
    enzyme = getattr(Restriction, name)
    top = enzyme.search(forward, linear=True)
    bottom = enzyme.search(reverse, linear=True)
    print(name, len(top), *top, len(bottom), *bottom)
)";

struct Cuts {
    std::vector<long> forward;
    std::vector<long> reverse;
    bool operator==(const Cuts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cuts& cuts) {
    out << "forward";
    for (long at : cuts.forward)
        out << " " << at;
    out << "; reverse";
    for (long at : cuts.reverse)
        out << " " << at;
    return out;
}

std::map<std::string, Cuts> bioRestrictionCuts(const TempDir& folder, const std::string& bases) {
    const std::string basesFile = folder.write("bases.txt", bases);
    std::string command =
        "/usr/bin/python3 -c " + shellQuoted(kBioCuts) + " " + shellQuoted(basesFile);
    for (const Enzyme& enzyme : enzymeTable())
        command += " " + std::string(enzyme.name);
    ToolOutput output = runTool(command);
    EXPECT_TRUE(output.ran) << "Bio.Restriction";
    std::map<std::string, Cuts> cuts;
    std::istringstream lines(output.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        std::size_t count = 0;
        words >> name >> count;
        Cuts& enzymeCuts = cuts[name];
        enzymeCuts.forward.resize(count);
        for (long& at : enzymeCuts.forward)
            words >> at;
        words >> count;
        enzymeCuts.reverse.resize(count);
        for (long& at : enzymeCuts.reverse)
            words >> at;
    }
    return cuts;
}

// The carets of an enzyme's sites in Bio.Restriction's terms: the base after each cut,
// from 1 along its strand 5' to 3'.
Cuts caretsOf(const Enzyme& enzyme, const std::string& bases) {
    Cuts cuts;
    const long length = static_cast<long>(bases.size());
    for (const FoundSite& site : findRequestSites(enzymeRequest(enzyme, std::nullopt), bases))
        for (const SiteMark& mark : site.marks) {
            EXPECT_EQ(RowPlace::Backbone, mark.place) << enzyme.name;
            EXPECT_EQ('^', mark.symbol) << enzyme.name;
            if (mark.strand == Strand::Forward)
                cuts.forward.push_back(mark.index + 1);
            else
                cuts.reverse.push_back(length - mark.index);
        }
    std::sort(cuts.forward.begin(), cuts.forward.end());
    cuts.forward.erase(std::unique(cuts.forward.begin(), cuts.forward.end()), cuts.forward.end());
    std::sort(cuts.reverse.begin(), cuts.reverse.end());
    cuts.reverse.erase(std::unique(cuts.reverse.begin(), cuts.reverse.end()), cuts.reverse.end());
    return cuts;
}

// Every enzyme of the table cuts real entries where Biopython's restriction module, with
// REBASE's data, says it does, on each strand: the polylinkers of pBluescript KS+, LITMUS
// and pTYB1 and the 7.5 kb lac operon of E. coli, plus a sequence that puts sites at both
// ends, where a cut outside the sequence is none.
TEST(EnzymeTable, CutsWhereBioRestrictionCutsOnBothStrands) {
    if (!haveTool("/usr/bin/python3") ||
        !runTool("/usr/bin/python3 -c 'import Bio.Restriction'").ran || !fs::exists(kEmbossTest))
        GTEST_SKIP() << "needs Biopython and EMBOSS's test entries (python3-biopython, "
                        "emboss-test)";
    TempDir folder;
    const std::string entries[] = {
        kEmbossTest + "/data/bluescript.seq",
        kEmbossTest + "/data/litmus.seq",
        kEmbossTest + "/data/pTYB1.seq",
        kEmbossTest + "/genbank/gbbct1.seq:ECOLAC",
    };
    std::vector<std::string> sequences;
    for (const std::string& entry : entries)
        sequences.push_back(allBasesOf(entry));
    sequences.push_back("GATCGGATGGGTCTCAAGGCCTGCAGGAATTCGCGGCCGCGAGACCCATCCGATC");
    for (std::size_t index = 0; index < sequences.size(); ++index) {
        const std::string& bases = sequences[index];
        ASSERT_GT(bases.size(), 50u) << index;
        std::map<std::string, Cuts> expected = bioRestrictionCuts(folder, bases);
        ASSERT_EQ(enzymeTable().size(), expected.size()) << index;
        long cutCount = 0;
        for (const Enzyme& enzyme : enzymeTable()) {
            const Cuts& theirs = expected[std::string(enzyme.name)];
            EXPECT_EQ(theirs, caretsOf(enzyme, bases)) << enzyme.name << " in sequence " << index;
            cutCount += static_cast<long>(theirs.forward.size() + theirs.reverse.size());
        }
        EXPECT_GT(cutCount, 0) << index;
    }
}

// The columns of a row that hold a symbol, from 1.
std::vector<long> markedColumns(const std::string& row) {
    std::vector<long> columns;
    for (std::size_t index = 0; index < row.size(); ++index)
        if (row[index] != ' ')
            columns.push_back(static_cast<long>(index) + 1);
    return columns;
}

// In a window of the lac operon, the first, one at the operator and the last, each enzyme's
// carets stand on the backbone rows where Bio.Restriction's cuts fall: the forward strand's
// under the base after the cut, the reverse strand's under the base before it.
TEST(EnzymeTable, CaretsInAWindowStandWhereBioRestrictionCuts) {
    if (!runTool("/usr/bin/python3 -c 'import Bio.Restriction'").ran || !fs::exists(kEmbossTest))
        GTEST_SKIP() << "needs Biopython and EMBOSS's test entries";
    TempDir folder;
    const std::string bases = allBasesOf(kEmbossTest + "/genbank/gbbct1.seq:ECOLAC");
    ASSERT_EQ(7477u, bases.size());
    const long length = static_cast<long>(bases.size());
    std::map<std::string, Cuts> expected = bioRestrictionCuts(folder, bases);
    long caretsSeen = 0;
    for (long start : {1L, 1201L, length - 79}) {
        const std::string window = bases.substr(static_cast<std::size_t>(start - 1), 80);
        for (const Enzyme& enzyme : enzymeTable()) {
            MarkedRows rows(start, window);
            placeSites(enzymeRequest(enzyme, std::nullopt), bases, 1, rows);
            const Cuts& theirs = expected[std::string(enzyme.name)];
            std::vector<long> forward, reverse;
            for (long after : theirs.forward)
                if (after - start + 1 >= 1 && after - start + 1 <= 80)
                    forward.push_back(after - start + 1);
            for (long after : theirs.reverse) {
                const long column = length - after - start + 2;
                if (column >= 1 && column <= 80)
                    reverse.push_back(column);
            }
            std::sort(reverse.begin(), reverse.end());
            EXPECT_EQ(forward, markedColumns(rows.row(2))) << enzyme.name << " from " << start;
            EXPECT_EQ(reverse, markedColumns(rows.row(6))) << enzyme.name << " from " << start;
            caretsSeen += static_cast<long>(forward.size() + reverse.size());
        }
    }
    EXPECT_GT(caretsSeen, 50);
}

TEST(EnzymeTable, NamesInAnyCaseAndCutSitesAsText) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"ecori", "G^AATT_C"},
        {"EcoRV", "GAT^ATC"},
        {"PSTI", "C_TGCA^G"},
        {"BsaI", "GGTCTCN^NNNN_"},
        {"DpnII", "^GATC_"},
        {"NlaIII", "_CATG^"},
        {"MmeI", "TCCRACNNNNNNNNNNNNNNNNNN_NN^"},
    };
    for (const Case& c : cases) {
        const Enzyme* enzyme = enzymeNamed(c.name);
        ASSERT_NE(nullptr, enzyme) << c.name;
        EXPECT_EQ(c.text, cutSiteText(*enzyme)) << c.name;
    }
    EXPECT_EQ(nullptr, enzymeNamed("EcoRI-HF"));
    EXPECT_EQ(nullptr, enzymeNamed(""));
}

}  // namespace
}  // namespace duplora
