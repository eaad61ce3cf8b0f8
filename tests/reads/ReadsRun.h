#pragma once
#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "builder/BuildRun.h"
#include "support/TempDir.h"

namespace duplora {

// Where htslib's test files of base modifications lie (Debian package htslib-test).
inline const std::string kBaseModsFolder = "/usr/share/htslib-test/test/base_mods/";

// Writes SAM text as a sorted BAM file with its index (through samtools) and gives its path.
std::string writeBam(const TempDir& folder, const std::string& name, const std::string& sam);

// A row of --pileup-out: columns 10 to 18 (valid coverage, percent, then the counts) by
// 0-based start, strand and code.
using PileupKey = std::tuple<long, char, std::string>;
struct PileupRow {
    long valid = 0;
    std::string percent;
    long modified = 0;
    long canonical = 0;
    long otherMod = 0;
    long deleted = 0;
    long filtered = 0;
    long otherBase = 0;
    long noCall = 0;
};
std::map<PileupKey, PileupRow> pileupRows(const std::string& bedMethyl);

// Runs duplora-build with --pileup-out - (and the view to a file in the folder) and gives the
// run; the rows are its standard output.
BuildRun runPileup(const TempDir& folder, const std::vector<std::string>& arguments);

}  // namespace duplora

namespace duplora {

// Two records of bases drawn from a fixed seed (chrA of 1,200 bases, chrB of 700) as FASTA,
// and SAM text of reads over them every 23 bases, 80 to 380 bases long, on both strands:
// plain, soft-clipped, with deletions and insertions, a mismatch every 53 aligned bases, C+m
// calls as "?" and as "." with skips, C+h beside them in some, and secondary, duplicate and
// low-MAPQ reads among them. With badRead, one read of chrB at 300 to 379 has an ML tag one value
// short, which stops the windows it reaches.
struct ManyReads {
    std::string fasta;
    std::string sam;
    std::vector<std::pair<std::string, std::string>> records;
};
ManyReads manyReads(bool badRead);

}  // namespace duplora
