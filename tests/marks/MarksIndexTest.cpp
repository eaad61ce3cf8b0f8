// Compressed marks files whose tabix index, or whose own end, cannot be trusted: the run
// stops and says to index again, instead of reading no lines or waiting on a pipe.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "export/ExportProcess.h"
#include "builder/BuildRun.h"
#include "reads/ReadsRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Stands in view.dpl before each run of the IndexedMarks tests; a run that fails must leave these
// bytes as they were.
constexpr const char* kOldView = "the old view\r\n";

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What is done to the indexed marks file, or to its index, before the run.
struct IndexedMarksCase {
    const char* name;
    // Receives the folder and the offset at which the last block of marks.bed.gz starts, for the
    // case that cuts the file there.
    std::function<void(const fs::path& folder, std::uintmax_t lastBlock)> spoil;
    // The expected message without the program name in front and the line end, which the test
    // adds.
    std::string err;
};

// Sets the time of path one hour after that of than. An index older than its file is refused for
// that reason alone, so the cases about other damage need an index that is clearly younger,
// whatever the resolution of the file times.
void touchLater(const fs::path& path, const fs::path& than) {
    fs::last_write_time(path, fs::last_write_time(than) + std::chrono::hours(1));
}

// A genome of two records and marks.bed.gz: 60,000 lines on chrA (some 23 blocks of bgzip),
// then 27 on chrB, the record the view is made of, with its .tbi (and the .gzi bgzip makes,
// which tells where the last block starts).
class IndexedMarks : public testing::Test {
protected:
    void SetUp() override {
        bgzip_ = findTool("bgzip");
        tabix_ = findTool("tabix");
        ASSERT_TRUE(bgzip_ && tabix_) << "bgzip and tabix are needed (Debian package tabix)";
        folder_.write("genome.fa", ">chrA\n" + std::string(100, 'A') + "\n>chrB\n" +
                                       std::string(100, 'C') + "\n");
        std::string bed;
        // These lines fill many blocks ahead of chrB, so the marks of the viewed record lie at the
        // end of the file, where a cut loses them.
        for (int start = 0; start < 60000; ++start)
            bed +=
                "chrA\t" + std::to_string(start) + "\t" + std::to_string(start + 1) + "\tmajor:C\n";
        for (int start = 0; start < 54; start += 2)
            bed +=
                "chrB\t" + std::to_string(start) + "\t" + std::to_string(start + 1) + "\tmajor:C\n";
        folder_.write("marks.bed", bed);
        const std::string dir = folder_.path().string();
        // The -i option writes the .gzi. Without -k, bgzip replaces marks.bed by marks.bed.gz.
        ASSERT_EQ(0, runProcess(*bgzip_, {"-i", "marks.bed"}, dir).status);
        ASSERT_EQ(0, runProcess(*tabix_, {"-p", "bed", "marks.bed.gz"}, dir).status);
        touchLater(folder_.path() / "marks.bed.gz.tbi", folder_.path() / "marks.bed.gz");
        const std::string gzi = readBytes(folder_.path() / "marks.bed.gz.gzi");
        // A .gzi is a count of 8 bytes followed by pairs of 8-byte offsets, compressed then
        // uncompressed. At least one pair must be there, 24 bytes in all, before the last 16 are
        // read.
        ASSERT_GE(gzi.size(), 24u);
        // Reads the compressed offset of the last pair, lowest byte first, by starting at its
        // highest byte. With bytes 10 27 and six zeros in hex, the value stays 0 until index 1
        // gives 0x27, then index 0 gives 0x2710, which is 10,000. The cast keeps bytes from 0x80
        // up from turning negative.
        for (int index = 7; index >= 0; --index)
            lastBlock_ = lastBlock_ << 8 | static_cast<unsigned char>(gzi[gzi.size() - 16 + index]);
        fs::remove(folder_.path() / "marks.bed.gz.gzi");
        folder_.write("view.dpl", kOldView);
    }

    // Runs from inside the folder with relative names, so the messages quote 'marks.bed.gz'
    // without the path of the temporary folder.
    BuildRun build() {
        WorkingDirectory inside(folder_.path());
        return runBuild({"genome.fa:chrB", "--marks", "marks.bed.gz", "-o", "view.dpl"});
    }

    TempDir folder_;
    std::optional<std::string> bgzip_;
    std::optional<std::string> tabix_;
    std::uintmax_t lastBlock_ = 0;
};

// Shows that the unspoiled files are accepted, which gives the failing cases their meaning. The 27
// lines of one base name no strand and mark two cells each, hence 54.
TEST_F(IndexedMarks, AGenuineIndexGivesEveryMarkOfTheWindow) {
    BuildRun run = build();
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("read through its index): 27 lines read")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("54 cells marked")) << run.err;
}

TEST_F(IndexedMarks, AnIndexOrFileThatCannotBeTrustedStopsTheRun) {
    const std::string notPlain = "'marks.bed.gz': its index 'marks.bed.gz.tbi' is not a plain "
                                 "file: remove it and index the file again with tabix";
    const std::string unreadable = "'marks.bed.gz': its index 'marks.bed.gz.tbi' cannot be "
                                   "read: index the file again with tabix";
    const std::string cutShort = "'marks.bed.gz': it ends without bgzip's end-of-file block, "
                                 "so it may be cut short: compress it again with bgzip and "
                                 "index it again with tabix";
    const IndexedMarksCase cases[] = {
        {"the file compressed again after its index",
         [](const fs::path& folder, std::uintmax_t) {
             // Moves the file's time 2 seconds past that of the index; the bytes of both stay as
             // they were.
             fs::last_write_time(folder / "marks.bed.gz",
                                 fs::last_write_time(folder / "marks.bed.gz.tbi") +
                                     std::chrono::seconds(2));
         },
         "'marks.bed.gz': its index 'marks.bed.gz.tbi' is older than the file and may not "
         "match it: index the file again with 'tabix -f'"},
        {"a pipe for the .tbi",
         [](const fs::path& folder, std::uintmax_t) {
             fs::remove(folder / "marks.bed.gz.tbi");
             // Opening a pipe for reading waits until something opens it for writing, and nothing
             // here does, so the run has to look at the kind of file before opening it. A failed
             // assertion in this lambda leaves the lambda only.
             ASSERT_EQ(0, ::mkfifo((folder / "marks.bed.gz.tbi").c_str(), 0644));
         },
         notPlain},
        {"a pipe for the .csi",
         [](const fs::path& folder, std::uintmax_t) {
             // The .tbi has to go so that the .csi is the index to be used.
             fs::remove(folder / "marks.bed.gz.tbi");
             ASSERT_EQ(0, ::mkfifo((folder / "marks.bed.gz.csi").c_str(), 0644));
         },
         "'marks.bed.gz': its index 'marks.bed.gz.csi' is not a plain file: remove it and "
         "index the file again with tabix"},
        {"a device for the .tbi",
         [](const fs::path& folder, std::uintmax_t) {
             fs::remove(folder / "marks.bed.gz.tbi");
             // The name leads through a link to a device that gives zeros without end, so reading
             // to its end would never finish.
             fs::create_symlink("/dev/zero", folder / "marks.bed.gz.tbi");
         },
         notPlain},
        {"an empty .tbi",
         [](const fs::path& folder, std::uintmax_t) {
             fs::resize_file(folder / "marks.bed.gz.tbi", 0);
             touchLater(folder / "marks.bed.gz.tbi", folder / "marks.bed.gz");
         },
         unreadable},
        {"a .tbi cut in half",
         [](const fs::path& folder, std::uintmax_t) {
             fs::resize_file(folder / "marks.bed.gz.tbi",
                             fs::file_size(folder / "marks.bed.gz.tbi") / 2);
             touchLater(folder / "marks.bed.gz.tbi", folder / "marks.bed.gz");
         },
         unreadable},
        {"a .tbi that counts 2^31 - 1 sequences",
         [](const fs::path& folder, std::uintmax_t) {
             // The whole index is 8 bytes: the magic and a count stored lowest byte first, ff ff
             // ff 7f being 2,147,483,647. No sequence follows, so the count cannot be believed.
             // The temporary stream is closed at the end of this statement, before the time is
             // set.
             std::ofstream(folder / "marks.bed.gz.tbi", std::ios::binary)
                 << "TBI\x01\xff\xff\xff\x7f"s;
             touchLater(folder / "marks.bed.gz.tbi", folder / "marks.bed.gz");
         },
         unreadable},
        {"the file cut before its last block, with the whole file's index",
         [](const fs::path& folder, std::uintmax_t lastBlock) {
             // The index still points at the blocks that are gone, and the lines of chrB went with
             // them.
             fs::resize_file(folder / "marks.bed.gz", lastBlock);
             touchLater(folder / "marks.bed.gz.tbi", folder / "marks.bed.gz");
         },
         cutShort},
        {"the file without its end-of-file block only",
         [](const fs::path& folder, std::uintmax_t) {
             // The end-of-file block of bgzip is an empty block of 28 bytes. No mark is lost
             // without it, yet the file is refused, because a cut between two blocks looks the
             // same.
             fs::resize_file(folder / "marks.bed.gz", fs::file_size(folder / "marks.bed.gz") - 28);
             touchLater(folder / "marks.bed.gz.tbi", folder / "marks.bed.gz");
         },
         cutShort},
    };
    // The sound bytes are kept in memory so that each case starts from whole files and not from
    // what the previous one left.
    const std::string gz = readBytes(folder_.path() / "marks.bed.gz");
    const std::string tbi = readBytes(folder_.path() / "marks.bed.gz.tbi");
    for (const IndexedMarksCase& c : cases) {
        // Removal comes before writing: writing to a name that is still a pipe or a link to a
        // device would go into it instead of making a plain file. A name that is absent is no
        // error.
        for (const char* name : {"marks.bed.gz", "marks.bed.gz.tbi", "marks.bed.gz.csi"})
            fs::remove(folder_.path() / name);
        folder_.write("marks.bed.gz", gz);
        folder_.write("marks.bed.gz.tbi", tbi);
        // The file and index were just written, so their order in time is set before the case
        // spoils them.
        touchLater(folder_.path() / "marks.bed.gz.tbi", folder_.path() / "marks.bed.gz");
        c.spoil(folder_.path(), lastBlock_);
        BuildRun run = build();
        EXPECT_EQ(1, run.status) << c.name;
        EXPECT_EQ("duplora-build: " + c.err + "\n", run.err) << c.name;
        // The view is compared byte for byte, so a failed run may neither empty nor replace it.
        EXPECT_EQ(kOldView, folder_.read("view.dpl")) << c.name;
    }
}

// htslib looks for a BAM file's index under several names; a pipe at any of them held the
// run up for ever.
TEST(ReadsIndex, APipeWhereTheIndexIsLookedForStopsTheRun) {
    TempDir folder;
    folder.write("ref.fa", ">chrT\n" + std::string(100, 'C') + "\n");
    writeBam(folder, "reads",
             "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chrT\tLN:100\n"
             "r1\t0\tchrT\t1\t60\t20M\t*\t0\t0\tCCCCCCCCCCCCCCCCCCCC\t*\n");
    // Frees this name for mkfifo, which fails on one that exists, and leaves the pipe as the only
    // index to be found.
    fs::remove(folder.path() / "reads.bam.bai");
    WorkingDirectory inside(folder.path());
    for (const char* index : {"reads.bam.bai", "reads.bai", "reads.bam.csi", "reads.bam.crai"}) {
        ASSERT_EQ(0, ::mkfifo(index, 0644)) << index;
        BuildRun run = runBuild({"ref.fa", "--reads", "reads.bam", "-o", "view.dpl"});
        EXPECT_EQ(1, run.status) << index;
        EXPECT_EQ("duplora-build: 'reads.bam': its index '"s + index +
                      "' is not a plain file: remove it and index the file again with "
                      "'samtools index'\n",
                  run.err);
        // No view existed before this run, so none may appear.
        EXPECT_FALSE(fs::exists("view.dpl")) << index;
        // Each pipe goes before the next is made, so the message can name only the one under test.
        fs::remove(index);
    }
}

}  // namespace
}  // namespace duplora
