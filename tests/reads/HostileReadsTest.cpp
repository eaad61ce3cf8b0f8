// Reads htslib accepts but whose bases cannot carry their calls: passed by and counted, never
// read past their end.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "reads/ReadsRun.h"

namespace duplora {
namespace {

std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int index = 0; index < count; ++index)
        all += text;
    return all;
}

TEST(ReadsHostile, ReadsWithoutTheirBasesArePassedByAndCounted) {
    const std::string reference = repeated("ACGT", 100);
    struct Crafted {
        const char* cigar;
        const char* tags;
    };
    // SEQ "*" with a CIGAR that takes far more bases than a read has: soft clips and
    // insertions that move the read's position past any sequence, nine insertions that sum
    // past an int, empty groups (no base to count, so the tag fits any read) and calls.
    const std::string nine = repeated("268435455I", 9);
    const Crafted crafted[] = {
        {"268435455S100M", "MM:Z:C+m.;"},
        {"100000I100M", "MM:Z:C+m?;"},
        {"", "MM:Z:C+m.;"},  // nine
        {"268435455S100M", "MM:Z:C+m.,0,1;\tML:B:C,200,10"},
        {"100M", "MM:Z:N+n.;"},
    };
    TempDir folder;
    std::string sam = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:r\tLN:400\n";
    int number = 0;
    for (const Crafted& read : crafted) {
        const std::string cigar = *read.cigar ? read.cigar : nine + "100M";
        sam += "bad" + std::to_string(number++) + "\t0\tr\t11\t60\t" + cigar + "\t*\t0\t0\t*\t*\t" +
               read.tags + "\n";
    }
    // One read with its bases, calling the C at 14 and leaving the other Cs unmodified.
    sam += "good\t0\tr\t11\t60\t100M\t*\t0\t0\t" + reference.substr(10, 100) +
           "\t*\tMM:Z:C+m.,0;\tML:B:C,250\n";
    folder.write("ref.fa", ">r\n" + reference + "\n");
    const std::string bam = writeBam(folder, "crafted", sam);

    BuildRun run = runPileup(folder, {folder.file("ref.fa") + ":r:11-90", "--reads", bam});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("(reads): 1 read used, 5 passed by (5 with MM but SEQ *); 20 calls "
                           "counted, 0 filtered below 0.5\n"))
        << run.err;
    const std::map<PileupKey, PileupRow> rows = pileupRows(run.out);
    ASSERT_EQ(20u, rows.size()) << run.out;
    for (const auto& [key, row] : rows) {
        EXPECT_EQ(1, row.valid) << std::get<0>(key);
        EXPECT_EQ(std::get<0>(key) == 13 ? 1 : 0, row.modified) << std::get<0>(key);
    }
}

}  // namespace
}  // namespace duplora
