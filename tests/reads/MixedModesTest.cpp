// An MM tag's groups each say how the bases they do not list count: "." or nothing, as
// unmodified; "?", as not called. A tag may mix them, and each group keeps its own whatever
// comes before or after it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "reads/ReadsRun.h"

namespace duplora {
namespace {

// A group of a tag and its call on the first of its bases in the reads that list one: the
// codes of a base are decided together, the canonical base taking one less their sum, so a
// strong code wins its base and a weak one alone leaves it canonical.
struct Section {
    const char* head;  // such as "C+m"
    const char* code;  // as --pileup-out writes it
    char base;
    int probability;  // ML
    bool strong;
};

const Section kSections[] = {
    {"C+m", "m", 'C', 200, true},
    {"C+h", "h", 'C', 40, false},
    {"A+a", "a", 'A', 230, true},
    {"A+17596", "17596", 'A', 30, false},
};

// Each case's reads: 4 that list the first base of each group, 6 that list none, all 8
// bases aligned at the start of the case's own record.
const std::string kSequence = "ACGTACGT";
constexpr long kListing = 4;
constexpr long kNotListing = 6;

struct Case {
    std::vector<const Section*> sections;
    std::vector<std::string> modes;  // "?", "." or "" (the same as ".")
};

std::string tagOf(const Case& c, bool listing) {
    std::string mm = "MM:Z:";
    std::string ml = "ML:B:C";
    for (std::size_t index = 0; index < c.sections.size(); ++index) {
        // The first A is base 0, the first C base 1: each the first of its kind.
        mm += std::string(c.sections[index]->head) + c.modes[index] + (listing ? ",0;" : ";");
        ml += "," + std::to_string(c.sections[index]->probability);
    }
    return listing ? mm + "\t" + ml : mm;
}

struct Counts {
    long valid = 0;
    long modified = 0;
    long canonical = 0;
    long otherMod = 0;
    long noCall = 0;
};

// The rows the case's reads give: at the listed base (0 for A, 1 for C) the listing reads'
// calls, and the others' as canonical when every group of the base says so, else as no
// calls; at the next base of each kind (4, 5) every read's canonical call, or no row.
std::map<PileupKey, Counts> expectedRows(const Case& c) {
    std::map<PileupKey, Counts> rows;
    for (char base : {'A', 'C'}) {
        bool any = false;
        bool allImplicit = true;
        bool strong = false;
        for (std::size_t index = 0; index < c.sections.size(); ++index)
            if (c.sections[index]->base == base) {
                any = true;
                allImplicit = allImplicit && c.modes[index] != "?";
                strong = strong || c.sections[index]->strong;
            }
        if (!any)
            continue;
        const long listed = base == 'A' ? 0 : 1;
        const long unlisted = listed + 4;
        const long others = allImplicit ? kNotListing : 0;
        for (const Section* section : c.sections) {
            if (section->base != base)
                continue;
            Counts atListed;
            atListed.valid = kListing + others;
            atListed.modified = section->strong ? kListing : 0;
            atListed.otherMod = strong && !section->strong ? kListing : 0;
            atListed.canonical = (strong ? 0 : kListing) + others;
            atListed.noCall = kNotListing - others;
            rows[{listed, '+', section->code}] = atListed;
            if (allImplicit)
                rows[{unlisted, '+', section->code}] =
                    Counts{kListing + kNotListing, 0, kListing + kNotListing, 0, 0};
        }
    }
    return rows;
}

std::string caseText(const Case& c) {
    std::string text;
    for (std::size_t index = 0; index < c.sections.size(); ++index)
        text += std::string(c.sections[index]->head) +
                (c.modes[index].empty() ? "(none)" : c.modes[index]) + ";";
    return text;
}

TEST(ReadsMixedModes, EachGroupCountsItsUnlistedBasesByItsOwnMode) {
    const std::vector<std::string> modes = {"?", ".", ""};
    std::vector<Case> cases;
    for (const Section& only : kSections)
        for (const std::string& mode : modes)
            cases.push_back({{&only}, {mode}});
    // Every pair of groups in both orders, with every pair of modes.
    for (const Section& first : kSections)
        for (const Section& second : kSections)
            if (&first != &second)
                for (const std::string& firstMode : modes)
                    for (const std::string& secondMode : modes)
                        cases.push_back({{&first, &second}, {firstMode, secondMode}});

    TempDir folder;
    std::string fasta;
    std::string sam = "@HD\tVN:1.6\tSO:coordinate\n";
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const std::string record = "c" + std::to_string(index);
        fasta += ">" + record + "\n" + kSequence + "\n";
        sam += "@SQ\tSN:" + record + "\tLN:8\n";
    }
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const std::string record = "c" + std::to_string(index);
        for (long read = 0; read < kListing + kNotListing; ++read)
            sam += record + "_" + std::to_string(read) + "\t0\t" + record +
                   "\t1\t60\t8M\t*\t0\t0\t" + kSequence + "\t*\t" +
                   tagOf(cases[index], read < kListing) + "\n";
    }
    folder.write("reads.fa", fasta);
    const std::string bam = writeBam(folder, "mixed", sam);

    for (std::size_t index = 0; index < cases.size(); ++index) {
        const std::string name = caseText(cases[index]);
        BuildRun run = runPileup(
            folder, {folder.file("reads.fa") + ":c" + std::to_string(index), "--reads", bam});
        ASSERT_EQ(0, run.status) << name << run.err;
        EXPECT_NE(std::string::npos, run.err.find("(reads): 10 reads used; ")) << name << run.err;
        const std::map<PileupKey, PileupRow> actual = pileupRows(run.out);
        const std::map<PileupKey, Counts> expected = expectedRows(cases[index]);
        for (const auto& [key, row] : actual)
            EXPECT_TRUE(expected.count(key))
                << name << " has a row at " << std::get<0>(key) << " for " << std::get<2>(key);
        for (const auto& [key, counts] : expected) {
            const std::string where =
                name + " at " + std::to_string(std::get<0>(key)) + " for " + std::get<2>(key);
            auto found = actual.find(key);
            if (found == actual.end()) {
                ADD_FAILURE() << where << ": no row";
                continue;
            }
            const PileupRow& row = found->second;
            EXPECT_EQ(counts.valid, row.valid) << where;
            EXPECT_EQ(counts.modified, row.modified) << where;
            EXPECT_EQ(counts.canonical, row.canonical) << where;
            EXPECT_EQ(counts.otherMod, row.otherMod) << where;
            EXPECT_EQ(counts.noCall, row.noCall) << where;
            EXPECT_EQ(0, row.deleted + row.filtered + row.otherBase) << where;
        }
    }
}

}  // namespace
}  // namespace duplora
