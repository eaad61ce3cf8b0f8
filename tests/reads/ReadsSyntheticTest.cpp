// --reads on a synthetic modBAM written with pysam (reads on both strands with soft clips,
// indels and mismatches over hemimethylated CpGs), against the truth it was made from and
// against samtools mpileup -M.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportProcess.h"
#include "reads/ReadsRun.h"

namespace duplora {
namespace {

// Modified and canonical calls by 0-based start and strand.
using CallCounts = std::map<std::pair<long, char>, std::pair<long, long>>;

CallCounts truthTable(const std::string& text) {
    CallCounts calls;
    std::istringstream lines(text);
    long start = 0, modified = 0, canonical = 0;
    char strand = 0;
    while (lines >> start >> strand >> modified >> canonical)
        calls[{start, strand}] = {modified, canonical};
    return calls;
}

// samtools mpileup -M lines: for each read's base at a position, its orientation, the base
// and the 5mC value listed there. A forward read's C or a reverse read's G is a 5mC call on
// the read's strand: modified when listed at 128 or more, else unmodified. Any other base is
// counted in others (deletions, "*" forward and "#" reverse, in deletions), by strand.
CallCounts mpileupCalls(const std::string& text, std::map<std::pair<long, char>, long>& others,
                        std::map<std::pair<long, char>, long>& deletions) {
    CallCounts calls;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, bases;
        long position = 0;
        char reference = 0;
        int depth = 0;
        fields >> name >> position >> reference >> depth >> bases;
        struct Entry {
            char base;
            bool reverse;
            int value;
        };
        std::vector<Entry> entries;
        for (std::size_t at = 0; at < bases.size(); ++at) {
            const char c = bases[at];
            if (c == '^') {
                ++at;  // the read's MAPQ follows its start
            } else if (c == '+' || c == '-') {
                std::size_t digits = at + 1;
                while (std::isdigit(static_cast<unsigned char>(bases[digits])))
                    ++digits;
                at = digits + std::stoul(bases.substr(at + 1, digits - at - 1)) - 1;
            } else if (c == '[') {
                const std::size_t end = bases.find(']', at);
                const std::string mod = bases.substr(at + 1, end - at - 1);  // +m200
                if (mod.size() > 2 && mod[1] == 'm')
                    entries.back().value = std::stoi(mod.substr(2));
                at = end;
            } else if (c == '.' || c == ',') {
                entries.push_back({reference, c == ',', -1});
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '*' || c == '#') {
                entries.push_back({static_cast<char>(std::toupper(static_cast<unsigned char>(c))),
                                   std::islower(static_cast<unsigned char>(c)) != 0 || c == '#',
                                   -1});
            }
        }
        EXPECT_EQ(static_cast<std::size_t>(depth), entries.size()) << line;
        for (const Entry& entry : entries) {
            const char strand = entry.reverse ? '-' : '+';
            if (entry.base == '*' || entry.base == '#') {
                ++deletions[{position - 1, strand}];
                continue;
            }
            if (entry.base != (entry.reverse ? 'G' : 'C')) {
                ++others[{position - 1, strand}];
                continue;
            }
            auto& counts = calls[{position - 1, strand}];
            (entry.value >= 128 ? counts.first : counts.second) += 1;
        }
    }
    return calls;
}

TEST(ReadsSynthetic, CountsEqualTheTruthAndSamtoolsMpileup) {
    TempDir folder;
    const std::string dir = folder.path().string();
    ProcessResult made = runProcess(
        "/usr/bin/python3", {DUPLORA_SOURCE_DIR "/tests/reads/synthetic_modbam.py", dir}, dir);
    ASSERT_EQ(0, made.status) << made.err;
    const CallCounts truth = truthTable(folder.read("truth.tsv"));
    const std::string reference = folder.file("ref.fa");
    std::string bases;
    {
        std::istringstream lines(folder.read("ref.fa"));
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty() && line[0] != '>')
                bases += line;
    }
    ASSERT_EQ(2000u, bases.size());
    int hemimethylatedCpGs = 0;
    long otherBases = 0;
    long deleted = 0;
    for (long start : {1L, 13L, 701L, 1451L, 1921L}) {
        const long last = std::min(start + 79, 2000L);
        BuildRun run = runPileup(folder, {reference + ":chrS", "--start", std::to_string(start),
                                          "--reads", folder.file("reads.bam")});
        ASSERT_EQ(0, run.status) << start << run.err;
        const std::map<PileupKey, PileupRow> rows = pileupRows(run.out);

        ProcessResult pileup =
            runProcess("/usr/bin/samtools",
                       {"mpileup", "-M", "-Q0", "--no-output-ins-mods", "--reverse-del", "--ff",
                        "UNMAP,SECONDARY,QCFAIL,DUP,SUPPLEMENTARY", "-f", reference, "-r",
                        "chrS:" + std::to_string(start) + "-" + std::to_string(last), "reads.bam"},
                       dir);
        ASSERT_EQ(0, pileup.status) << pileup.err;
        std::map<std::pair<long, char>, long> others;
        std::map<std::pair<long, char>, long> deletions;
        const CallCounts oracle = mpileupCalls(pileup.out, others, deletions);

        long compared = 0;
        for (long position = start - 1; position < last; ++position) {
            for (char strand : {'+', '-'}) {
                auto known = truth.find({position, strand});
                auto seen = oracle.find({position, strand});
                auto row = rows.find({position, strand, "m"});
                // Calls where a read's mismatch made a C of another base give no row.
                const char base = bases[static_cast<std::size_t>(position)];
                if (base != (strand == '+' ? 'C' : 'G')) {
                    EXPECT_EQ(rows.end(), row) << "start " << position << strand;
                    continue;
                }
                if (known == truth.end()) {
                    EXPECT_EQ(rows.end(), row) << "start " << position << strand;
                    continue;
                }
                ASSERT_NE(rows.end(), row) << "start " << position << strand;
                ASSERT_NE(oracle.end(), seen) << "start " << position << strand;
                EXPECT_EQ(known->second, seen->second) << "mpileup, start " << position << strand;
                EXPECT_EQ(known->second.first, row->second.modified)
                    << "start " << position << strand;
                EXPECT_EQ(known->second.second, row->second.canonical)
                    << "start " << position << strand;
                EXPECT_EQ(0, row->second.filtered) << "start " << position << strand;
                EXPECT_EQ(others[std::make_pair(position, strand)], row->second.otherBase)
                    << "start " << position << strand;
                EXPECT_EQ(deletions[std::make_pair(position, strand)], row->second.deleted)
                    << "start " << position << strand;
                otherBases += row->second.otherBase;
                deleted += row->second.deleted;
                ++compared;
            }
            // A CpG methylated on one strand only.
            auto forward = rows.find({position, '+', "m"});
            auto reverse = rows.find({position + 1, '-', "m"});
            if (forward != rows.end() && reverse != rows.end() &&
                (forward->second.modified == 0) != (reverse->second.modified == 0))
                ++hemimethylatedCpGs;
        }
        EXPECT_GT(compared, 20) << start;
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(compared)) << start;
    }
    EXPECT_GT(hemimethylatedCpGs, 0);
    // The comparisons of the other bases and deletions mean something.
    EXPECT_GT(otherBases, 0);
    EXPECT_GT(deleted, 0);
}

// 30x of reads with a sequencer's errors (8 % of their bases replaced): the errors put Cs, and
// so calls, where the reference has none, but no window is refused for it; aligned to another
// sequence (the reference turned by 7 bases), every window is.
TEST(ReadsSynthetic, ReadErrorsLoseNoWindowAndAnotherReferenceIsRefused) {
    TempDir folder;
    const std::string dir = folder.path().string();
    ProcessResult made = runProcess(
        "/usr/bin/python3",
        {DUPLORA_SOURCE_DIR "/tests/reads/synthetic_modbam.py", dir, "520", "0.08"}, dir);
    ASSERT_EQ(0, made.status) << made.err;
    std::string bases;
    {
        std::istringstream lines(folder.read("ref.fa"));
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty() && line[0] != '>')
                bases += line;
    }
    ASSERT_EQ(2000u, bases.size());
    folder.write("turned.fa", ">chrS\n" + bases.substr(7) + bases.substr(0, 7) + "\n");
    std::string windows;
    long count = 0;
    for (long start = 0; start + 80 <= 2000; start += 20, ++count)
        windows += "chrS\t" + std::to_string(start) + "\t" + std::to_string(start + 80) + "\n";
    folder.write("windows.bed", windows);

    BuildRun run = runBuild({folder.file("ref.fa"), "--regions", folder.file("windows.bed"),
                             "--reads", folder.file("reads.bam"), "-o", folder.file("views/")});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("wrote " + std::to_string(count) + " of " +
                                              std::to_string(count) + " windows"))
        << run.err;
    // The calls on the errors' Cs are counted in the summary of a window alone.
    BuildRun alone = runPileup(
        folder, {folder.file("ref.fa") + ":chrS:1921-2000", "--reads", folder.file("reads.bam")});
    EXPECT_EQ(0, alone.status) << alone.err;
    EXPECT_NE(std::string::npos,
              alone.err.find(" where the reference has another base (the reads' errors or "
                             "variants)\n"))
        << alone.err;

    BuildRun turned = runBuild({folder.file("turned.fa"), "--regions", folder.file("windows.bed"),
                                "--reads", folder.file("reads.bam"), "-o", folder.file("turned/")});
    EXPECT_EQ(1, turned.status) << turned.err;
    long refused = 0;
    for (std::size_t at = 0;
         (at = turned.err.find(" bases of its reads in the window differ from the reference's: "
                               "the reference, the record name or the reads' alignment do not "
                               "match\n",
                               at)) != std::string::npos;
         ++at)
        ++refused;
    EXPECT_EQ(count, refused) << turned.err;
}

}  // namespace
}  // namespace duplora
