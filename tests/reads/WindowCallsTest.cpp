// The calls of a read decoded only at the bases the windows cover, against htslib's decoding
// of the whole read from its first base: the same counts for every window position, over the
// reads of the fuzz corpus (tags as odd as they come) and of synthetic modBAMs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <htslib/kstring.h>
#include <htslib/sam.h>

#include "export/ExportProcess.h"
#include "reads/ReadCalls.h"
#include "reads/ReadsRun.h"
#include "sequences/Htslib.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Everything the pileups hold, as text, or the failure.
std::string decoded(const bam1_t& read, std::vector<ReadPileup> pileups, CallDecoding decoding) {
    // The pileups come by value and the state is new, so nothing counted by one decoding reaches
    // the next, and the caller can pass the same windows twice.
    BaseModState state(hts_base_mod_state_alloc());
    std::ostringstream text;
    try {
        // The result is part of the text, so decodings with equal counts but different results
        // still compare unequal.
        text << static_cast<int>(addReadCalls(read, *state, pileups, decoding)) << "\n";
    } catch (const ReadTagsFailure& failure) {
        // Only the reason is kept: both decodings must fail alike, but counts added before the
        // failure are not compared.
        return "failure " + failure.reason;
    }
    for (const ReadPileup& pileup : pileups)
        for (long position = pileup.firstPosition(); position <= pileup.lastPosition();
             ++position) {
            for (long count : pileup.readBases(position))
                text << count << ",";
            for (Strand strand : {Strand::Forward, Strand::Reverse})
                for (const BaseCounts& base : pileup.at(position, strand).bases) {
                    text << " " << position << base.canonical << ":";
                    for (const auto& [code, probability] : base.calls)
                        text << code << "@" << probability << ",";
                    for (ModCode code : base.codes)
                        text << "c" << code;
                    text << " d" << base.deleted << " o" << base.otherBase << " n" << base.noCall;
                }
            text << "\n";
        }
    return text.str();
}

// Compares the two decodings for windows at every first position from..to, alone and, for
// some, in sets of windows apart, overlapping and touching.
void expectSameCalls(const bam1_t& read, long from, long to, const std::string& what) {
    // The first position may be below zero: a read at position 1 is swept from 1 - 82 = -81, and
    // such windows must decode alike too.
    for (long first = from; first <= to; ++first) {
        const std::vector<ReadPileup> alone{ReadPileup(first - 1, first + 80)};
        ASSERT_EQ(decoded(read, alone, CallDecoding::WholeRead),
                  decoded(read, alone, CallDecoding::CoveredBases))
            << what << ", window at " << first;
        if (first % 17 != 0)
            continue;
        // For first = 17 the bounds are 16 to 97, 47 to 128, 129 to 210 and 917 to 998: the second
        // overlaps the first, the third starts right after the second, and the fourth lies far
        // off.
        const std::vector<ReadPileup> several{ReadPileup(first - 1, first + 80),
                                              ReadPileup(first + 30, first + 111),
                                              ReadPileup(first + 112, first + 193),
                                              ReadPileup(first + 900, first + 981)};
        ASSERT_EQ(decoded(read, several, CallDecoding::WholeRead),
                  decoded(read, several, CallDecoding::CoveredBases))
            << what << ", windows from " << first;
    }
}

TEST(WindowCalls, EqualToTheWholeReadsOverTheFuzzCorpus) {
    static const char kHeader[] = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chrF\tLN:300\n";
    SamHeader header(sam_hdr_parse(sizeof kHeader - 1, kHeader));
    ASSERT_TRUE(header);
    long reads = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DUPLORA_SOURCE_DIR
                                                                 "/fuzz/corpus/ReadCallsFuzz")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        // The first byte is not part of the SAM line, so an entry needs at least two bytes to hold
        // any text.
        if (bytes.size() < 2)
            continue;
        BamRecord read(bam_init1());
        kstring_t text = KS_INITIALIZE;
        // sam_parse1 writes into the line as it splits it, so it gets a copy of its own, freed
        // once the record is filled.
        kputsn(bytes.data() + 1, bytes.size() - 1, &text);
        const int parsed = text.s ? sam_parse1(&text, header.get(), read.get()) : -1;
        ks_free(&text);
        if (parsed < 0)
            continue;
        ++reads;
        // The last windows run past chrF's 300 bases, up to 240 + 80 = 320. A difference ends only
        // this call, so the remaining entries are still compared.
        expectSameCalls(*read, 1, 240, entry.path().filename().string());
    }
    // Entries that do not parse are skipped, so this keeps the test from passing with next to
    // nothing compared.
    EXPECT_GT(reads, 10);
}

// Every read of a BAM, for every window reaching it.
void expectSameCallsOfBam(const std::string& bam) {
    HtsFileHandle file(hts_open(bam.c_str(), "r"));
    ASSERT_TRUE(file);
    SamHeader header(sam_hdr_read(file.get()));
    ASSERT_TRUE(header);
    BamRecord read(bam_init1());
    long reads = 0;
    while (sam_read1(file.get(), header.get(), read.get()) >= 0) {
        ++reads;
        const long start = read->core.pos + 1;
        const long end = bam_endpos(read.get());
        // The sweep begins with a window that ends just before the read and finishes with one that
        // starts at its end, so the read enters and leaves at both edges.
        expectSameCalls(*read, start - 82, end + 1, bam_get_qname(read.get()));
        // An ASSERT in expectSameCalls returns only from that function; without this check each
        // later read would be compared and reported as well.
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(reads, 50);
}

TEST(WindowCalls, EqualToTheWholeReadsOverSyntheticModBams) {
    TempDir folder;
    const std::string dir = folder.path().string();
    ProcessResult made = runProcess(
        "/usr/bin/python3", {DUPLORA_SOURCE_DIR "/tests/reads/synthetic_modbam.py", dir, "200", "0.05"},
        dir);
    ASSERT_EQ(0, made.status) << made.err;
    expectSameCallsOfBam(folder.file("reads.bam"));
    // Gives 50 reads on chrA and 28 on chrB, enough for the check of more than 50. No read is
    // filtered out here, so the secondary, duplicate and low-MAPQ ones are compared too.
    const ManyReads fixture = manyReads(false);
    expectSameCallsOfBam(writeBam(folder, "many", fixture.sam));
}

}  // namespace
}  // namespace duplora
