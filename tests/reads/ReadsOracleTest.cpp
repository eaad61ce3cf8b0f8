// The counts of --reads against htslib's own test files of base modifications: the calls
// each read has at each base, as htslib's test programs print them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reads/ReadsRun.h"

namespace duplora {
namespace {

std::string fileText(const std::string& name) {
    std::ifstream file(name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One read's base at a position, with the modifications listed there: code and ML value.
struct ListedBase {
    char base = 0;
    std::map<char, int> mods;
};

// "C[+m128]C[-m128+h0]" into its bases and their lists.
std::vector<ListedBase> listedBases(const std::string& text) {
    std::vector<ListedBase> bases;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '[') {
            bases.push_back({text[at], {}});
            continue;
        }
        const std::size_t end = text.find(']', at);
        std::string inside = text.substr(at + 1, end - at - 1);
        for (std::size_t mod = 0; mod < inside.size();) {
            // strand, code, digits
            std::size_t digits = mod + 2;
            while (digits < inside.size() &&
                   std::isdigit(static_cast<unsigned char>(inside[digits])))
                ++digits;
            bases.back().mods[inside[mod + 1]] =
                std::stoi(inside.substr(mod + 2, digits - mod - 2));
            mod = digits;
        }
        at = end;
    }
    return bases;
}

// How one read's base is called by the rule the manual page gives: the most probable of the
// canonical base and each code, each code at (ML + 0.5) / 256 when listed, 0 when unlisted
// under "."; no call when a code under "?" is unlisted. 0 for the canonical base, the code,
// or '?' for no call; '-' for a call below the threshold 0.5.
char expectedCall(const ListedBase& base, const std::map<char, bool>& implicitByCode) {
    double canonical = 1;
    char winner = 0;
    double best = 0;
    for (const auto& [code, implicit] : implicitByCode) {
        auto listed = base.mods.find(code);
        if (listed == base.mods.end() && !implicit)
            return '?';
        const double probability = listed == base.mods.end() ? 0 : (listed->second + 0.5) / 256;
        canonical -= probability;
        if (probability > best) {
            best = probability;
            winner = code;
        }
    }
    if (canonical >= best)
        return canonical < 0.5 ? '-' : 0;
    return best < 0.5 ? '-' : winner;
}

struct ExpectedRow {
    long valid = 0;
    long modified = 0;
    long canonical = 0;
    long otherMod = 0;
    long filtered = 0;
};

void addCall(std::map<char, ExpectedRow>& rows, char call, const std::map<char, bool>& codes) {
    for (const auto& code : codes) {
        ExpectedRow& row = rows[code.first];
        if (call == '-') {
            ++row.filtered;
            continue;
        }
        ++row.valid;
        if (call == 0)
            ++row.canonical;
        else if (call == code.first)
            ++row.modified;
        else
            ++row.otherMod;
    }
}

void expectRows(const std::map<PileupKey, PileupRow>& actual, long start,
                const std::map<char, ExpectedRow>& expected, const std::string& what) {
    for (const auto& [code, row] : expected) {
        auto found = actual.find({start, '+', std::string(1, code)});
        if (row.valid + row.filtered == 0) {
            EXPECT_EQ(actual.end(), found) << what << " start " << start << " code " << code;
            continue;
        }
        ASSERT_NE(actual.end(), found) << what << " start " << start << " code " << code;
        EXPECT_EQ(row.valid, found->second.valid) << what << " start " << start << " " << code;
        EXPECT_EQ(row.modified, found->second.modified)
            << what << " start " << start << " " << code;
        EXPECT_EQ(row.canonical, found->second.canonical)
            << what << " start " << start << " " << code;
        EXPECT_EQ(row.otherMod, found->second.otherMod)
            << what << " start " << start << " " << code;
        EXPECT_EQ(row.filtered, found->second.filtered)
            << what << " start " << start << " " << code;
    }
}

// Four reads on I: forward, reverse (its tag G-m marks the forward strand's Cs), and two
// soft-clipped; every C of them is called, the unlisted ones as unmodified.
TEST(ReadsOracle, CountsAreThoseOfHtslibsPileupOfMMPileupSam) {
    TempDir folder;
    // The reads' sequence, N and Y as they have them.
    folder.write("I.fa", ">I\nAGCTCTCCAGAGTCGNACGCCATYCGCGCGCCACCA" + std::string(100, 'T') + "\n");
    const std::string bam = writeBam(folder, "pileup", fileText(kBaseModsFolder + "MM-pileup.sam"));
    BuildRun run = runPileup(folder, {folder.file("I.fa"), "--reads", bam});
    ASSERT_EQ(0, run.status) << run.err;
    const std::map<PileupKey, PileupRow> actual = pileupRows(run.out);
    const std::map<char, bool> codes = {{'h', true}, {'m', true}};

    std::istringstream lines(fileText(kBaseModsFolder + "MM-pileup.out"));
    std::string line;
    int cPositions = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, position, bases;
        fields >> name >> position >> bases;
        std::map<char, ExpectedRow> expected = {{'h', {}}, {'m', {}}};
        for (const ListedBase& base : listedBases(bases))
            if (base.base == 'C')
                addCall(expected, expectedCall(base, codes), codes);
        cPositions += expected['m'].valid > 0;
        expectRows(actual, std::stol(position), expected, "MM-pileup.out");
    }
    EXPECT_EQ(15, cPositions);
    for (const auto& [key, row] : actual)
        EXPECT_NE('-', std::get<1>(key)) << "no read calls the reverse strand";
    EXPECT_NE(std::string::npos, run.err.find("'" + bam + "' (reads): 4 reads used; ")) << run.err;
}

// MM-explicit.sam's three reads, each put on a record of its own: "." (unlisted Cs are
// unmodified), "?" (unlisted Cs are not called), and a mixture of both.
TEST(ReadsOracle, UnlistedBasesCountByTheirTagsDotOrQuestionMark) {
    const std::string sequence = "ATCATCATTCCTACCGCTATAGCCT";
    TempDir folder;
    std::string fasta;
    std::string sam = "@HD\tVN:1.6\tSO:coordinate\n";
    for (const char* name : {"r1", "r2", "r3"}) {
        fasta += std::string(">") + name + "\n" + sequence + "\n";
        sam += std::string("@SQ\tSN:") + name + "\tLN:25\n";
    }
    // Each read of the file, aligned at the start of its own record.
    std::map<std::string, std::map<char, bool>> implicitByRead;
    std::istringstream source(fileText(kBaseModsFolder + "MM-explicit.sam"));
    std::string line;
    while (std::getline(source, line)) {
        if (line.empty() || line[0] == '@')
            continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        ASSERT_EQ(13u, fields.size()) << line;
        sam += fields[0] + "\t0\t" + fields[0] + "\t1\t60\t25M\t*\t0\t0\t" + fields[9] + "\t*\t" +
               fields[11] + "\t" + fields[12] + "\n";
        // Mm:Z:C+mh?,...;C+h?,...: each code with the mode of its group.
        std::istringstream groups(fields[11].substr(5));
        std::string group;
        while (std::getline(groups, group, ';')) {
            std::string head = group.substr(0, group.find(','));
            const bool implicit = head.back() != '?';
            for (char code : head.substr(2))
                if (code != '?' && code != '.')
                    implicitByRead[fields[0]][code] = implicit;
        }
    }
    folder.write("reads.fa", fasta);
    const std::string bam = writeBam(folder, "explicit", sam);
    ASSERT_EQ(3u, implicitByRead.size());

    // MM-explicit.out: a block per read of "position base calls" lines, up to "---".
    std::istringstream out(fileText(kBaseModsFolder + "MM-explicit.out"));
    for (const char* name : {"r1", "r2", "r3"}) {
        BuildRun run = runPileup(folder, {folder.file("reads.fa") + ":" + name, "--reads", bam});
        ASSERT_EQ(0, run.status) << name << run.err;
        const std::map<PileupKey, PileupRow> actual = pileupRows(run.out);
        const std::map<char, bool>& codes = implicitByRead[name];
        long noCalls = 0;
        while (std::getline(out, line) && line != "---") {
            std::istringstream fields(line);
            long position = 0;
            char base = 0;
            fields >> position >> base;
            ListedBase listed{base, {}};
            std::string mod;
            while (fields >> mod)  // C+m200
                listed.mods[mod[2]] = std::stoi(mod.substr(3));
            std::map<char, ExpectedRow> expected = {{'h', {}}, {'m', {}}};
            if (base == 'C') {
                const char call = expectedCall(listed, codes);
                if (call == '?')
                    ++noCalls;
                else
                    addCall(expected, call, codes);
            }
            expectRows(actual, position, expected, name);
        }
        while (std::getline(out, line) && line != "===") {
        }
        long actualNoCalls = 0;
        for (const auto& [key, row] : actual)
            actualNoCalls += std::get<2>(key) == "m" ? row.noCall : 0;
        // No-calls show only in the rows of called bases: none has one here.
        EXPECT_EQ(0, actualNoCalls) << name;
        EXPECT_EQ(std::string(name) == "r1" ? 0 : 4, noCalls) << name;
    }
}

}  // namespace
}  // namespace duplora
