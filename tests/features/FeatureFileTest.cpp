/*
 * Checks readFeatures, which takes an annotation file, a sequence name and a stretch of positions
 * and returns the features that touch the stretch. Each test writes small BED, GFF3 or GTF texts
 * to a temporary folder and reads them back, some through gzip or a tabix index. Whatever the
 * form, results are expected in positions from 1 with both ends included. A broken line must end
 * the read with a ToolFailure that names the line and the reason.
 */
#include "features/FeatureFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EmbossRun.h"
#include "support/TempDir.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// One file and the single feature it must give; the file name matters, as its extension can tell
// the form.
struct FeatureCase {
    const char* what;
    const char* fileName;
    const char* text;
    // The one feature read from chr1 positions 100 to 200.
    long first;
    // Included in the feature, and not cut to the stretch: the CpG_island row ends at 300 although
    // only 100 to 200 is asked for.
    long last;
    // A dot stands for no strand, also where the column is absent or holds a question mark.
    char strand;
    // Empty when the file gives no name, as with a BED line of three columns or a dot in the name
    // column.
    const char* name;
    // The type column in GFF3 and GTF. BED has none, so the file's name without its extensions
    // serves: sites.bed.gz gives "sites".
    const char* kind;
};

// Each form's own rules: BED from 0 and half open, GFF3 and GTF from 1 and inclusive; the
// names each form gives; GFF3's percent escapes; CR LF line ends.
const FeatureCase kCases[] = {
    {"BED six columns", "cpg.bed", "chr1\t99\t120\tisland1\t0\t-\n", 100, 120, '-', "island1",
     "cpg"},
    {"BED three columns", "sites.bed.gz", "chr1\t150\t151\n", 151, 151, '.', "", "sites"},
    {"BED name dot", "x.bed", "track name=x\nchr1\t10\t100\t.\t0\t.\n", 11, 100, '.', "", "x"},
    {"GFF3 Name", "a.gff3", "##gff-version 3\nchr1\tsrc\tgene\t100\t200\t.\t+\t.\tID=g;Name=lacZ\n",
     100, 200, '+', "lacZ", "gene"},
    {"GFF3 ID when no Name", "a.gff", "chr1\tsrc\texon\t90\t100\t.\t-\t0\tID=exon%3B1;Parent=g\n",
     90, 100, '-', "exon;1", "exon"},
    {"GFF3 strand unknown", "a.gff3", "chr1\tsrc\tCpG_island\t150\t300\t.\t?\t.\tName=a%2Cb,c\r\n",
     150, 300, '.', "a,b", "CpG_island"},
    {"GTF gene_name", "a.gtf",
     "chr1\tsrc\ttranscript\t120\t180\t.\t+\t.\tgene_id \"G1\"; gene_name \"TP53\";\n", 120, 180,
     '+', "TP53", "transcript"},
    {"GTF gene_id alone", "a.gtf", "chr1\tsrc\tCDS\t120\t180\t.\t-\t0\tgene_id \"G7\";\n", 120, 180,
     '-', "G7", "CDS"},
    {"told by content", "features.txt",
     "chr1\tsrc\tgene\t100\t110\t.\t+\t.\tgene_id \"G2\"; transcript_name \"T\";\n", 100, 110, '+',
     "T", "gene"},
};

TEST(ReadFeatures, EachFormByItsOwnRules) {
    for (const FeatureCase& c : kCases) {
        TempDir folder;
        std::string name = c.fileName;
        std::string path;
        if (name.ends_with(".gz")) {
            path = folder.write(name.substr(0, name.size() - 3), c.text);
            // gzip replaces the plain file with one that has .gz added, so the path must gain the
            // same ending before it is read.
            ASSERT_TRUE(runTool("gzip " + shellQuoted(path)).ran) << c.what;
            path += ".gz";
        } else {
            path = folder.write(name, c.text);
        }
        // Lines on other sequences and outside the positions are not read.
        const std::vector<Feature> features = readFeatures(path, "chr1", 100, 200);
        // Stops the test here when the count is wrong, because front() on an empty vector is
        // undefined.
        ASSERT_EQ(1u, features.size()) << c.what;
        const Feature& feature = features.front();
        EXPECT_EQ(c.first, feature.first) << c.what;
        EXPECT_EQ(c.last, feature.last) << c.what;
        EXPECT_EQ(c.strand, feature.strand) << c.what;
        EXPECT_EQ(c.name, feature.name) << c.what;
        EXPECT_EQ(c.kind, feature.kind) << c.what;
    }
}

TEST(ReadFeatures, OnlyTheSequenceAndStretchAskedFor) {
    TempDir folder;
    // The rows sit on the edges of 100 to 200: "before" covers 1 to 99 and "after" starts at 201,
    // both one position outside, while "first" is 100 alone and "last" starts at 200. The chr10
    // row catches a match on the start of the sequence name.
    const std::string path = folder.write("f.bed", "chr1\t0\t99\tbefore\n"
                                                   "chr1\t99\t100\tfirst\n"
                                                   "chr2\t150\t160\tother\n"
                                                   "chr10\t150\t160\tprefix\n"
                                                   "chr1\t199\t250\tlast\n"
                                                   "chr1\t200\t250\tafter\n");
    std::vector<std::string> names;
    for (const Feature& feature : readFeatures(path, "chr1", 100, 200))
        names.push_back(feature.name);
    EXPECT_EQ((std::vector<std::string>{"first", "last"}), names);
}

struct BadLine {
    const char* fileName;
    const char* text;
    // Compared exactly, while the reason only has to contain its text.
    const char* where;
    const char* reason;
};

TEST(ReadFeatures, ABrokenLineIsNamedWithWhy) {
    const BadLine kBad[] = {
        {"f.bed", "chr1\t10\t20\n# c\nchr1\t5\n", "line 3", "at least 3 tab-separated columns"},
        {"f.bed", "chr1\tten\t20\n", "line 1", "whole numbers from 0"},
        {"f.bed", "chr1\t20\t20\n", "line 1", "the BED end 20 is not past the start 20"},
        {"f.bed", "chr1\t10\t20\tn\t0\tx\n", "line 1", "a BED strand is +, - or ., not 'x'"},
        {"f.gff3", "chr1\ts\tgene\t0\t20\t.\t+\t.\tName=a\n", "line 1", "whole numbers from 1"},
        {"f.gff3", "chr1\ts\tgene\t1\t20\t.\t+\n", "line 1", "9 tab-separated columns, this one 7"},
        {"f.gtf", "chr1\ts\tgene\t1\t20\t.\t*\t.\tgene_id \"a\";\n", "line 1",
         "a GTF strand is +, -, . or ?"},
    };
    for (const BadLine& bad : kBad) {
        TempDir folder;
        const std::string path = folder.write(bad.fileName, bad.text);
        try {
            readFeatures(path, "chr1", 1, 1000);
            // Reached only if the broken line was accepted without an exception.
            ADD_FAILURE() << bad.text;
        } catch (const ToolFailure& failure) {
            EXPECT_EQ(bad.where, failure.where) << bad.text;
            EXPECT_NE(std::string::npos, failure.reason.find(bad.reason))
                << bad.text << ": " << failure.reason;
        }
    }
}

// A bgzip file with a tabix index gives through the index what the whole file gives, and
// a GFF3's FASTA section is no features.
TEST(ReadFeatures, TabixIndexedFileByRegion) {
    if (!haveTool("bgzip") || !haveTool("tabix"))
        GTEST_SKIP() << "needs bgzip and tabix";
    TempDir folder;
    std::string text = "##gff-version 3\n";
    // Each feature is 60 long and starts 50 after the one before, so neighbours overlap by 10. The
    // starts rise, as tabix needs sorted positions.
    for (int index = 0; index < 2000; ++index)
        text += "chr1\tsrc\tgene\t" + std::to_string(index * 50 + 1) + "\t" +
                std::to_string(index * 50 + 60) + "\t.\t" + (index % 2 ? "-" : "+") +
                "\t.\tName=g" + std::to_string(index) + "\n";
    const std::string plain = folder.write("plain.gff3", text + "##FASTA\n>chr1\nACGT\n");
    const std::string packed = folder.write("packed.gff3", text);
    // bgzip turns packed.gff3 into packed.gff3.gz, and tabix then writes its index beside that
    // file.
    ASSERT_TRUE(
        runTool("bgzip " + shellQuoted(packed) + " && tabix -p gff " + shellQuoted(packed + ".gz"))
            .ran);
    const std::vector<Feature> whole = readFeatures(plain, "chr1", 30001, 31000);
    const std::vector<Feature> indexed = readFeatures(packed + ".gz", "chr1", 30001, 31000);
    // Feature 599 covers 29951 to 30010 and feature 619 covers 30951 to 31010, the first and last
    // to touch the stretch, which makes 21. The fixed count also keeps two empty results from
    // passing as equal.
    ASSERT_EQ(21u, whole.size());
    ASSERT_EQ(whole.size(), indexed.size());
    for (std::size_t index = 0; index < whole.size(); ++index) {
        EXPECT_EQ(whole[index].name, indexed[index].name);
        EXPECT_EQ(whole[index].first, indexed[index].first);
        EXPECT_EQ(whole[index].strand, indexed[index].strand);
    }
    // A sequence that the index does not know gives no features rather than a failure.
    EXPECT_TRUE(readFeatures(packed + ".gz", "chrX", 1, 1000).empty());
}

}  // namespace
}  // namespace duplora
