#include "sequences/FastaIndex.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Error.h"
#include "sequences/FastaReader.h"
#include "files/FileAccess.h"
#include "sequences/IndexedFastaReader.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Every base of a record.
std::string allBases(const SequenceRecord& record) {
    return record.readBases(record.firstPosition, record.positionCount());
}

namespace fs = std::filesystem;
using namespace std::string_literals;

bool haveTool(const char* name) {
    return std::system(("command -v "s + name + " >/dev/null 2>&1").c_str()) == 0;
}

int errorNumberOf(auto&& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

// Two records: "one first", a million bases in lines of 60 (bgzip makes 16 blocks of it),
// and "two second", GGGGCCCCTTTT. The bases of one come from a fixed linear congruential
// generator, so that a wrong offset anywhere gives other bases.
std::string twoRecords() {
    std::string text = ">one first\n";
    std::uint64_t state = 12345;
    for (int base = 0; base < 1000000; ++base) {
        state = (state * 1103515245 + 12345) % (1u << 31);
        text += "ACGT"[(state >> 16) & 3];
        if (base % 60 == 59 || base == 999999)
            text += '\n';
    }
    return text + ">two second\nGGGGCCCC\nTTTT\n";
}

// What samtools faidx writes for twoRecords(), and what it gives for the stretches read.
const std::string kTwoRecordsFai = "one\t1000000\t11\t60\t61\ntwo\t12\t1016690\t8\t9\n";
const char* const kOneStart = "AACGTCCGGC";  // one:1-10
const char* const kOneEnd = "GATCGGAATT";    // one:999991-1000000

std::string le64(std::uint64_t value) {
    std::string bytes;
    for (int index = 0; index < 8; ++index)
        bytes += static_cast<char>(value >> (8 * index) & 0xff);
    return bytes;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An index that lies about the file beside it, newer than the file unless said otherwise.
struct LyingIndex {
    const char* what;
    const char* extension;  // ".fai" or ".gzi"
    enum Kind { Bytes, Fifo, LinkToDevice } kind = Bytes;
    std::string bytes;
    bool older = false;
};

// The lies, given the genuine .gzi of the bgzip file and the size of that file.
std::vector<LyingIndex> lyingIndexes(const std::string& gzi, std::uintmax_t gzSize) {
    const std::string entry1 = gzi.substr(8, 16);
    const std::string entry2 = gzi.substr(24, 16);
    return {
        {"an empty .fai", ".fai", LyingIndex::Bytes, ""},
        {"letters for a number", ".fai", LyingIndex::Bytes,
         "one\t1000000\t11\t60\t61\ntwo\ttwelve\t1016690\t8\t9\n"},
        {"a line cut short", ".fai", LyingIndex::Bytes,
         "one\t1000000\t11\t60\t61\ntwo\t12\t1016690\n"},
        {"no bases in a line", ".fai", LyingIndex::Bytes,
         "one\t1000000\t11\t0\t61\ntwo\t12\t1016690\t0\t9\n"},
        {"fewer bytes than bases in a line", ".fai", LyingIndex::Bytes,
         "one\t1000000\t11\t60\t59\ntwo\t12\t1016690\t8\t7\n"},
        {"lines of another length", ".fai", LyingIndex::Bytes,
         "one\t1000000\t11\t61\t62\ntwo\t12\t1016690\t8\t9\n"},
        {"offsets past the end", ".fai", LyingIndex::Bytes,
         "one\t1000000\t90000011\t60\t61\ntwo\t12\t91016690\t8\t9\n"},
        {"lengths past the end", ".fai", LyingIndex::Bytes,
         "one\t9000000\t11\t60\t61\ntwo\t1200000\t1016690\t8\t9\n"},
        {"a shorter length", ".fai", LyingIndex::Bytes,
         "one\t12\t11\t60\t61\ntwo\t12\t1016690\t8\t9\n"},
        {"the largest length", ".fai", LyingIndex::Bytes,
         "one\t9223372036854775807\t11\t60\t61\ntwo\t9223372036854775807\t1016690\t8\t9\n"},
        {"a number past 64 bits", ".fai", LyingIndex::Bytes,
         "one\t1000000\t11\t60\t61\ntwo\t12\t99999999999999999999\t8\t9\n"},
        {"each record at the other's offset", ".fai", LyingIndex::Bytes,
         "one\t12\t1016690\t8\t9\ntwo\t1000000\t11\t60\t61\n"},
        {"an older .fai of another file", ".fai", LyingIndex::Bytes,
         "one\t20\t11\t60\t61\ntwo\t12\t33\t8\t9\n", true},
        {"a pipe for the .fai", ".fai", LyingIndex::Fifo, ""},
        {"a device for the .fai", ".fai", LyingIndex::LinkToDevice, ""},
        {"an empty .gzi", ".gzi", LyingIndex::Bytes, ""},
        {"a .gzi of zero entries", ".gzi", LyingIndex::Bytes, le64(0)},
        {"a count of 2^62 entries", ".gzi", LyingIndex::Bytes, le64(1ull << 62)},
        {"fewer entries than counted", ".gzi", LyingIndex::Bytes, le64(3) + entry1 + entry2},
        {"an entry past the end", ".gzi", LyingIndex::Bytes,
         le64(1) + le64(gzSize + 100) + le64(65280)},
        {"entries out of order", ".gzi", LyingIndex::Bytes, le64(2) + entry2 + entry1},
        {"the start of the .gzi only", ".gzi", LyingIndex::Bytes, le64(1) + entry1},
        {"an older .gzi of another file", ".gzi", LyingIndex::Bytes, le64(1) + entry2, true},
        {"a pipe for the .gzi", ".gzi", LyingIndex::Fifo, ""},
        {"a device for the .gzi", ".gzi", LyingIndex::LinkToDevice, ""},
    };
}

void plant(const LyingIndex& lie, const std::string& index, const std::string& file) {
    fs::remove(index);
    if (lie.kind == LyingIndex::Fifo)
        ASSERT_EQ(0, ::mkfifo(index.c_str(), 0644));
    else if (lie.kind == LyingIndex::LinkToDevice)
        fs::create_symlink("/dev/zero", index);
    else
        writeBytes(index, lie.bytes);
    if (lie.kind == LyingIndex::Bytes)
        fs::last_write_time(index, fs::last_write_time(file) + (lie.older ? -std::chrono::hours(1)
                                                                          : std::chrono::hours(1)));
}

// A folder holding the FASTA file plain and bgzip, each with the index htslib makes.
class IndexedFasta : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("bgzip"))
            GTEST_SKIP() << "needs bgzip (Debian package tabix)";
        plain_ = folder_.write("two.fa", twoRecords());
        compressed_ = plain_ + ".gz";
        ASSERT_EQ(0, std::system(("bgzip -c " + plain_ + " > " + compressed_).c_str()));
        for (const std::string& file : {plain_, compressed_})
            ASSERT_EQ("GGCCCCTT", allBases(openFastaRecord(file, "two:3-10"s)));
        ASSERT_EQ(kTwoRecordsFai, readBytes(plain_ + ".fai"));
        ASSERT_EQ(kTwoRecordsFai, readBytes(compressed_ + ".fai"));
        gzi_ = readBytes(compressed_ + ".gzi");
        ASSERT_EQ(8 + 15 * 16u, gzi_.size());
    }

    // Reads three stretches through whatever index lies beside the file.
    void expectTheRecords(const std::string& file, const std::string& what) {
        SequenceRecord two = openFastaRecord(file, "two:3-10"s);
        EXPECT_EQ("GGCCCCTT", allBases(two)) << what;
        EXPECT_EQ("two second", two.nameLine) << what;
        EXPECT_EQ(3, two.firstPosition) << what;
        EXPECT_EQ(kOneStart, allBases(openFastaRecord(file, "one:1-10"s))) << what;
        SequenceRecord end = openFastaRecord(file, "one:999,991-1,000,000"s);
        EXPECT_EQ(kOneEnd, allBases(end)) << what;
        EXPECT_EQ("one first", end.nameLine) << what;
    }

    TempDir folder_;
    std::string plain_;
    std::string compressed_;
    std::string gzi_;
};

TEST_F(IndexedFasta, ALyingIndexIsMadeAgainWhereTheFolderTakesIt) {
    for (const LyingIndex& lie : lyingIndexes(gzi_, fs::file_size(compressed_))) {
        for (const std::string& file : {plain_, compressed_}) {
            if (lie.extension == ".gzi"s && file == plain_)
                continue;
            const std::string index = file + lie.extension;
            plant(lie, index, file);
            expectTheRecords(file, lie.what + " beside "s + file);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(index))) << lie.what;
            EXPECT_EQ(lie.extension == ".fai"s ? kTwoRecordsFai : gzi_, readBytes(index))
                << lie.what << " beside " << file;
        }
    }
}

TEST_F(IndexedFasta, ALyingIndexLeadsToStreamingWhereTheFolderTakesNoFile) {
    const fs::perms everyone = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    for (const LyingIndex& lie : lyingIndexes(gzi_, fs::file_size(compressed_))) {
        for (const std::string& file : {plain_, compressed_}) {
            if (lie.extension == ".gzi"s && file == plain_)
                continue;
            const std::string index = file + lie.extension;
            const std::string genuine = readBytes(index);
            fs::permissions(folder_.path(), everyone);
            plant(lie, index, file);
            fs::permissions(folder_.path(), everyone & ~fs::perms::owner_write);
            {
                OrdinaryUser user;
                if (!user.ready())
                    GTEST_SKIP() << "root cannot become an ordinary user here";
                expectTheRecords(file, lie.what + " beside "s + file);
            }
            if (lie.kind == LyingIndex::Bytes) {
                EXPECT_EQ(lie.bytes, readBytes(index)) << lie.what << " was replaced";
            }
            fs::permissions(folder_.path(), everyone);
            fs::remove(index);
            writeBytes(index, genuine);
            fs::last_write_time(index, fs::last_write_time(file) + std::chrono::hours(1));
        }
    }
}

// A record opened once gives any window asked for later, in any order, after the file it
// was opened from is closed: as a batch of windows reads one record.
TEST_F(IndexedFasta, ARecordOpenedOnceGivesEveryWindowAskedFor) {
    for (const std::string& file : {plain_, compressed_}) {
        std::optional<IndexedFastaRecord> one;
        {
            InputFile opened(file, NameForm::System);
            one = openIndexedFastaRecord(opened, file, file == compressed_, "one"s);
        }
        ASSERT_TRUE(one) << file;
        EXPECT_EQ("one first", one->nameLine());
        EXPECT_EQ(1000000, one->length());
        EXPECT_EQ(0, one->stretch().begin);
        EXPECT_EQ(1000000, one->stretch().end);
        EXPECT_EQ(kOneEnd, one->readBases(999990, 1000000)) << file;
        EXPECT_EQ(kOneStart, one->readBases(0, 10)) << file;
        EXPECT_EQ("GATCG", one->readBases(999990, 999995)) << file;
        EXPECT_EQ("AATT", one->readBases(999996, 1000004)) << file;
        EXPECT_EQ("", one->readBases(1000000, 1000080)) << file;
        // Any length is read: the limit of held texts is the GCG sequence's alone.
        EXPECT_EQ(40000u, one->readBases(0, 40000).size()) << file;
    }
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// A record of 2^31 + 80 bases ("ACGT" over and over in lines of 60, then a last line of 28
// that differs) and a short one after it, written in a temporary folder with the .fai that
// samtools faidx makes of it.
class LongRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file takes 2.2 GB; a machine short of disk skips rather than fails half-way.
        if (fs::space(folder_.path()).available < kFreeSpaceNeeded)
            GTEST_SKIP() << "fewer than 4 GiB free in " << folder_.path();
        fasta_ = folder_.file("line.fa");
        std::FILE* file = std::fopen(fasta_.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::string line;
        for (int base = 0; base < 60; ++base)
            line += "ACGT"[base % 4];
        line += '\n';
        std::string block;
        for (int copy = 0; copy < 16384; ++copy)
            block += line;
        const long long lines = 35791395;  // of 60 bases: 2,147,483,700 of them
        std::fputs(">one\n", file);
        for (long long written = 0; written < lines; written += 16384) {
            const long long count = std::min<long long>(16384, lines - written);
            ASSERT_EQ(static_cast<std::size_t>(count) * 61,
                      std::fwrite(block.data(), 1, static_cast<std::size_t>(count) * 61, file));
        }
        std::fputs("TTTTGGGGCCCCAAAATTTTGGGGCCCC\n>two\nACGT\n", file);
        ASSERT_EQ(0, std::fclose(file));
        writeBytes(fasta_ + ".fai", "one\t2147483728\t5\t60\t61\ntwo\t4\t2183275134\t4\t5\n");
        fs::last_write_time(fasta_ + ".fai", fs::last_write_time(fasta_) + std::chrono::hours(1));
    }

    static constexpr std::uintmax_t kFreeSpaceNeeded = std::uintmax_t{4} << 30;
    TempDir folder_;
    std::string fasta_;
};

TEST_F(LongRecordTest, ReadsAlikeThroughTheIndexAndStreaming) {
    const std::string lastBases = "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT"
                                  "TTTTGGGGCCCCAAAATTTTGGGGCCCC";
    for (FastaIndexUse use : {FastaIndexUse::WhereItCan, FastaIndexUse::Never}) {
        const char* road = use == FastaIndexUse::Never ? "streaming" : "through the index";
        SequenceRecord first = openFastaRecord(fasta_, "one:1-80"s, use);
        EXPECT_EQ(
            "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT",
            allBases(first))
            << road;
        SequenceRecord last = openFastaRecord(fasta_, "one:2,147,483,649-2,147,483,728"s, use);
        EXPECT_EQ(lastBases, allBases(last)) << road;
        EXPECT_EQ(2147483649, last.firstPosition) << road;
        EXPECT_EQ("one", last.nameLine) << road;
        // The first record is taken whole, any length; streaming would count it to its end.
        if (use == FastaIndexUse::WhereItCan) {
            SequenceRecord whole = openFastaRecord(fasta_, std::nullopt, use);
            EXPECT_EQ(2147483728, whole.lastPosition) << road;
            EXPECT_EQ(lastBases, whole.readBases(2147483649, 80)) << road;
        }
    }
    // Streaming would read the whole file again for each of these.
    EXPECT_EQ(53, errorNumberOf([&] { openFastaRecord(fasta_, "one:2147483729"s); }));
    EXPECT_EQ("ACGT", allBases(openFastaRecord(fasta_, "two"s)));
    // The index given was trusted, not made again from the file.
    EXPECT_EQ("one\t2147483728\t5\t60\t61\ntwo\t4\t2183275134\t4\t5\n", readBytes(fasta_ + ".fai"));
}

// Old Macintosh programs end lines with a carriage return alone; htslib cannot index such a
// file, and before it was read as one header line.
TEST(FastaCarriageReturnLines, AreReadAsLines) {
    TempDir folder;
    const std::string fasta = folder.write("mac.fa", ">one first\rACGTAC\rGT\r>two\rGGCC\r");
    for (FastaIndexUse use : {FastaIndexUse::WhereItCan, FastaIndexUse::Never}) {
        SequenceRecord one = openFastaRecord(fasta, std::nullopt, use);
        EXPECT_EQ("ACGTACGT", allBases(one));
        EXPECT_EQ("one first", one.nameLine);
        EXPECT_EQ("GGCC", allBases(openFastaRecord(fasta, "two"s, use)));
        EXPECT_EQ("CGTA", allBases(openFastaRecord(fasta, "one:2-5"s, use)));
    }
    // Lines ended by carriage return and line feed stay as they were.
    const std::string windows = folder.write("dos.fa", ">one first\r\nACGTAC\r\nGT\r\n");
    SequenceRecord one = openFastaRecord(windows, "one:2-5"s, FastaIndexUse::Never);
    EXPECT_EQ("CGTA", allBases(one));
    EXPECT_EQ("one first", one.nameLine);
}

}  // namespace
}  // namespace duplora
