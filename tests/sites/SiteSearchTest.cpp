#include "sites/SiteSearch.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sequences/SequenceRecord.h"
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

const std::string kEmbossData = "/usr/share/EMBOSS/test/data";
const std::string kEmbossGenBank = "/usr/share/EMBOSS/test/genbank";

// A hit as fuzznuc reports it: first and last base from 1, and the strand.
using Hit = std::tuple<long, long, char>;

std::set<Hit> hitsOf(const std::vector<SiteMatch>& matches) {
    std::set<Hit> hits;
    for (const SiteMatch& match : matches) {
        const long first = static_cast<long>(match.index) + 1;
        const long last = first + static_cast<long>(match.length) - 1;
        if (match.strands != SiteStrands::Reverse)
            hits.insert({first, last, '+'});
        if (match.strands != SiteStrands::Forward)
            hits.insert({first, last, '-'});
    }
    return hits;
}

std::string strandsText(SiteStrands strands) {
    switch (strands) {
    case SiteStrands::Forward:
        return "+";
    case SiteStrands::Reverse:
        return "-";
    case SiteStrands::Both:
        return "both";
    }
    return "";
}

std::string matchesText(const std::vector<SiteMatch>& matches) {
    std::string text;
    for (const SiteMatch& match : matches)
        text += std::to_string(match.index) + "/" + std::to_string(match.length) + "/" +
                strandsText(match.strands) + " ";
    return text;
}

TEST(FindSites, OverlapsPalindromesAndTheReverseStrand) {
    struct Case {
        const char* bases;
        const char* pattern;
        const char* matches;
    };
    // clang-format off
    const Case cases[] = {
        {"AAAA", "AA", "0/2/+ 1/2/+ 2/2/+ "},
        {"AAAA", "TT", "0/2/- 1/2/- 2/2/- "},
        {"ttGAATTCaa", "GAATTC", "2/6/both "},
        {"ACGGTAC", "CCG", "1/3/- "},
        {"GATCGATC", "GATC", "0/4/both 4/4/both "},
        {"CCAGGCCTGG", "CCWGG", "0/5/both 5/5/both "},
        {"AGG", "NGG", "0/3/+ "},
        {"CCTGG", "NGG", "0/3/- 2/3/+ "},
        {"GAATTC", "GAATTCA", ""},
        {"", "A", ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, matchesText(findSites(c.bases, c.pattern)))
            << c.bases << " " << c.pattern;
}

// Patterns longer than a machine word are found as short ones are: at each length about a
// word's edge, a stretch of the sequence with ambiguous letters in the pattern, its place on
// the forward strand and its reverse complement's on the reverse, and no place where one
// base differs.
TEST(FindSites, PatternsLongerThanAWordAreFoundWhereverTheyRead) {
    std::string bases;
    std::uint32_t state = 12345;
    for (int index = 0; index < 3000; ++index) {
        state = state * 1103515245u + 12345u;
        bases += "ACGT"[(state >> 16) % 4];
    }
    for (std::size_t length : {63u, 64u, 65u, 127u, 128u, 129u, 1500u}) {
        std::string pattern = bases.substr(700, length);
        for (std::size_t at = 0; at < length; at += 7)
            pattern[at] = pattern[at] == 'A' || pattern[at] == 'G' ? 'R' : 'Y';
        pattern[length / 2] = 'N';
        EXPECT_EQ("700/" + std::to_string(length) + "/+ ", matchesText(findSites(bases, pattern)))
            << length;
        EXPECT_EQ("700/" + std::to_string(length) + "/- ",
                  matchesText(findSites(bases, reverseComplementPattern(pattern))))
            << length;
        std::string changed = bases;
        changed[700 + length - 1] = changed[700 + length - 1] == 'A' ? 'C' : 'A';
        EXPECT_EQ("", matchesText(findSites(changed, bases.substr(700, length)))) << length;
    }
    // 130 Ns read at every place on both strands.
    std::string everywhere;
    for (std::size_t index = 0; index + 130 <= 200; ++index)
        everywhere += std::to_string(index) + "/130/both ";
    EXPECT_EQ(everywhere, matchesText(findSites(bases.substr(0, 200), std::string(130, 'N'))));
}

// An ambiguous letter of the sequence stands for bases the pattern must all allow.
TEST(FindSites, AmbiguousSequenceLettersMatchOnlyWiderPatternLetters) {
    struct Case {
        const char* bases;
        const char* pattern;
        bool found;
    };
    // clang-format off
    const Case cases[] = {
        {"CACNT", "CACNT", true}, {"CACNT", "CACAT", false}, {"GNT", "GRT", false},
        {"GST", "GBT", true},     {"GST", "GKT", false},     {"GRTC", "GRTC", true},
        {"GRTC", "GGTC", false},  {"GUT", "GTT", true},      {"G-T", "GNT", false},
        {"gst", "GST", true},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.found, !findSites(c.bases, c.pattern).empty()) << c.bases << " " << c.pattern;
}

TEST(IupacPattern, TakesEitherCaseAndRefusesOtherLetters) {
    EXPECT_EQ("NGGT", iupacPattern("nggu"));
    EXPECT_EQ("RYSWKMBDHVN", iupacPattern("RYSWKMBDHVN"));
    EXPECT_FALSE(iupacPattern(""));
    EXPECT_FALSE(iupacPattern("GA-TC"));
    EXPECT_FALSE(iupacPattern("GAXTC"));
    EXPECT_EQ("CCN", reverseComplementPattern("NGG"));
    EXPECT_EQ("GANTC", reverseComplementPattern("GANTC"));
    EXPECT_EQ("BDHVKMWSRY", reverseComplementPattern("RYSWKMBDHV"));
}

// The letters of a one-record FASTA file as they stand, ambiguity codes included.
std::string fastaLetters(const std::string& file) {
    std::ifstream in(file);
    std::string letters;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with('>'))
            for (char letter : line)
                if (!std::isspace(static_cast<unsigned char>(letter)))
                    letters += letter;
    return letters;
}

std::set<Hit> fuzznucHits(const TempDir& folder, const std::string& file, const std::string& entry,
                          const std::string& pattern) {
    ToolOutput report =
        runEmboss(folder, "fuzznuc", file, entry,
                  "-pattern " + shellQuoted(pattern) + " -complement -outfile stdout -auto");
    EXPECT_TRUE(report.ran) << "fuzznuc " << file << " " << pattern;
    static const std::regex kHitLine(R"(^\s*(\d+)\s+(\d+)\s+([+-])\s)");
    std::set<Hit> hits;
    std::istringstream lines(report.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch parts;
        if (std::regex_search(line, parts, kHitLine))
            hits.insert({std::stol(parts[1]), std::stol(parts[2]), parts[3].str()[0]});
    }
    return hits;
}

// Every site of real entries, both strands, as EMBOSS fuzznuc -complement finds them:
// motifs that overlap themselves, palindromes, PAMs, the methylation sites and ambiguity
// codes in the pattern and in the sequence.
TEST(FindSites, FindsWhatFuzznucFindsInRealEntries) {
    if (!haveTool("fuzznuc") || !fs::exists(kEmbossData))
        GTEST_SKIP() << "needs fuzznuc and its test entries (Debian emboss, emboss-test)";
    TempDir folder;
    struct Entry {
        std::string file;
        std::string entry;
        std::string bases;
    };
    const std::string ecolac = kEmbossGenBank + "/gbbct1.seq";
    // clang-format off
    const Entry entries[] = {
        {ecolac, "ECOLAC", allBasesOf(ecolac + ":ECOLAC")},
        {kEmbossData + "/bluescript.seq", "", fastaLetters(kEmbossData + "/bluescript.seq")},
        {kEmbossData + "/litmus.seq", "", fastaLetters(kEmbossData + "/litmus.seq")},
        {kEmbossData + "/ambignuc.fasta", "", fastaLetters(kEmbossData + "/ambignuc.fasta")},
    };
    // clang-format on
    const char* patterns[] = {"AA",    "GAATTC",  "NGG",          "CG", "GATC", "CCWGG", "TATAWAW",
                              "GANTC", "RGGNCCY", "AATTGTGAGCGS", "N",  "KMN",  "BDHV",  "ACGT"};
    for (const Entry& entry : entries) {
        ASSERT_FALSE(entry.bases.empty()) << entry.file;
        for (const char* pattern : patterns) {
            std::set<Hit> expected = fuzznucHits(folder, entry.file, entry.entry, pattern);
            if (std::string(pattern) == "N") {
                EXPECT_EQ(2 * entry.bases.size(), expected.size()) << entry.file;
            }
            EXPECT_EQ(expected, hitsOf(findSites(entry.bases, pattern)))
                << entry.file << " " << entry.entry << " " << pattern;
        }
    }
}

}  // namespace
}  // namespace duplora
