/*
 * Checks the function that tells whether writing an output would change an input or one of its
 * index files, and which file that would be. The test lays out a small folder with links into it
 * and runs pairs of output and input names through the function.
 */
#include "files/InputOverwrite.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// An output hits an input, or an index a tool keeps beside it, by any name that leads there
// (., .., a link to it or to its folder, a hard link); near names do not.
TEST(InputWrittenOver, TheInputAndItsIndexesByNameAndByFile) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ::mkdir("data", 0755);
    writeFileBytes("data/reads.bam", "reads");
    writeFileBytes("data/genome.fa", ">a\nACGT\n");
    // This index really exists, because a hard link can only be recognised by the file behind it.
    // Other rows, such as those for reads.cram, name files that are not there and must match by
    // name alone.
    writeFileBytes("data/genome.fa.fai", "a\t4\t3\t4\t5\n");
    ::symlink("data", "linked");
    ::symlink("data/genome.fa", "genome.dpl");
    ::link("data/genome.fa.fai", "hard.dpl");
    // The hit is spelled after the input and not after the output: genome.dpl gives
    // data/genome.fa. A null hit marks a name that must pass, such as reads.bam.bai in the folder
    // above the input's.
    const struct {
        const char* output;
        const char* input;
        const char* hit;
    } cases[] = {
        {"data/reads.bam", "data/reads.bam", "data/reads.bam"},
        {"./data/../data/reads.bam", "data/reads.bam", "data/reads.bam"},
        {"data/reads.bam.bai", "data/reads.bam", "data/reads.bam.bai"},
        {"data/reads.bai", "data/reads.bam", "data/reads.bai"},
        {"data/reads.bam.csi", "data/reads.bam", "data/reads.bam.csi"},
        {"linked/reads.bam.bai", "data/reads.bam", "data/reads.bam.bai"},
        {"data/reads.cram.crai", "data/reads.cram", "data/reads.cram.crai"},
        {"data/reads.crai", "data/reads.cram", "data/reads.crai"},
        {"data/calls.bed.gz.tbi", "data/calls.bed.gz", "data/calls.bed.gz.tbi"},
        {"data/calls.bed.gz.csi", "data/calls.bed.gz", "data/calls.bed.gz.csi"},
        {"data/genome.fa.gz.gzi", "data/genome.fa.gz", "data/genome.fa.gz.gzi"},
        {"data/genome.fa.gz.fai", "data/genome.fa.gz", "data/genome.fa.gz.fai"},
        {"genome.dpl", "data/genome.fa", "data/genome.fa"},
        {"hard.dpl", "data/genome.fa", "data/genome.fa.fai"},
        {"data/reads.bam.DPL", "data/reads.bam", nullptr},
        {"data/reads.bam.bai2", "data/reads.bam", nullptr},
        {"data/other.bai", "data/reads.bam", nullptr},
        {"reads.bam.bai", "data/reads.bam", nullptr},
        {"data/genome.fai.fai", "data/genome.fa", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> hit = inputWrittenOver(c.output, c.input);
        // The fallback texts let a wrong answer print as a readable mismatch, with no access to an
        // empty optional.
        if (c.hit == nullptr)
            EXPECT_FALSE(hit) << c.output << " over " << c.input << ": " << hit.value_or("");
        else
            EXPECT_EQ(c.hit, hit.value_or("nothing")) << c.output << " over " << c.input;
    }
}

}  // namespace
}  // namespace duplora
