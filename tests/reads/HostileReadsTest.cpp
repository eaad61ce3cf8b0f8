// Reads htslib accepts but whose bases cannot carry their calls: passed by and counted, never
// read past their end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "export/ExportProcess.h"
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

// A BAM or CRAM file cut short at a block's end reads as a shorter file, and an index older
// than its file finds other reads or none: both refused, not counted as fewer reads.
TEST(ReadsHostile, AFileCutShortOrAStaleIndexIsRefused) {
    TempDir folder;
    const std::string dir = folder.path().string();
    const std::string reference = repeated("ACGT", 100);
    folder.write("ref.fa", ">r\n" + reference + "\n");
    std::string sam = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:r\tLN:400\n";
    for (int read = 0; read < 20; ++read)
        sam += "q" + std::to_string(read) + "\t0\tr\t" + std::to_string(1 + read * 10) +
               "\t60\t100M\t*\t0\t0\t" + reference.substr(read * 10, 100) +
               "\t*\tMM:Z:C+m.,0;\tML:B:C,250\n";
    const std::string bam = writeBam(folder, "reads", sam);
    ASSERT_EQ(0, runProcess("/usr/bin/samtools",
                            {"view", "-C", "-T", "ref.fa", "-o", "reads.cram", "reads.bam"}, dir)
                     .status);
    // The end-of-file block of BGZF is 28 bytes, CRAM 3's end-of-file container 38.
    const std::string bamBytes = folder.read("reads.bam");
    const std::string cramBytes = folder.read("reads.cram");
    folder.write("cut.bam", bamBytes.substr(0, bamBytes.size() - 28));
    folder.write("cut.cram", cramBytes.substr(0, cramBytes.size() - 38));
    folder.write("stale.bam", bamBytes);
    folder.write("stale.cram", cramBytes);
    for (const char* name : {"reads.cram", "cut.bam", "cut.cram", "stale.bam", "stale.cram"})
        ASSERT_EQ(0, runProcess("/usr/bin/samtools", {"index", name}, dir).status) << name;
    // Written again after its index was made, as a file replaced in place is.
    for (const char* name : {"stale.bam", "stale.cram"})
        std::filesystem::last_write_time(
            folder.file(name), std::filesystem::last_write_time(folder.file(
                                   std::string(name) + (name[6] == 'b' ? ".bai" : ".crai"))) +
                                   std::chrono::seconds(10));

    WorkingDirectory inside(folder.path());
    for (const char* name : {"reads.bam", "reads.cram"}) {
        BuildRun run =
            runBuild({"ref.fa:r:1-80", "--reference", "ref.fa", "--reads", name, "-o", "view.dpl"});
        EXPECT_EQ(0, run.status) << name << run.err;
        EXPECT_NE(std::string::npos, run.err.find("(reads): 9 reads used; ")) << name << run.err;
    }
    struct Refused {
        const char* name;
        std::string message;
    };
    const Refused refused[] = {
        {"cut.bam", "it ends without its end-of-file block, so it was cut short: copy or write it "
                    "again whole and index it again with 'samtools index cut.bam'"},
        {"cut.cram", "it ends without its end-of-file block, so it was cut short: copy or write "
                     "it again whole and index it again with 'samtools index cut.cram'"},
        {"stale.bam", "its index 'stale.bam.bai' is older than the file and may not match it: "
                      "index the file again with 'samtools index stale.bam'"},
        {"stale.cram", "its index 'stale.cram.crai' is older than the file and may not match "
                       "it: index the file again with 'samtools index stale.cram'"},
    };
    for (const Refused& c : refused) {
        std::filesystem::remove("view.dpl");
        BuildRun run = runBuild(
            {"ref.fa:r:1-80", "--reference", "ref.fa", "--reads", c.name, "-o", "view.dpl"});
        EXPECT_EQ(1, run.status) << c.name;
        EXPECT_EQ("duplora-build: '" + std::string(c.name) + "': " + c.message + "\n", run.err)
            << c.name;
        EXPECT_FALSE(std::filesystem::exists("view.dpl")) << c.name;
    }
}

}  // namespace
}  // namespace duplora
