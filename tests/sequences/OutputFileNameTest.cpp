/*
 * Checks how output names are built. outputStem turns a source path into an upper-case stem with
 * its closing dot, defaultViewFileName works out the whole default for a ViewInfo, and
 * outputFileName joins a typed name, or the stem when nothing is typed, with an extension. The
 * tables stream their input into the failure message, so a failing row names itself.
 */
#include "sequences/OutputFileName.h"

#include <gtest/gtest.h>

#include "core/Error.h"
#include "core/ViewInfo.h"

namespace duplora {
namespace {

TEST(OutputStem, DropsTheLastExtensionAndUpperCasesTheFileNameButNotItsFolders) {
    struct Case {
        const char* source;
        const char* stem;
    };
    // A compression suffix goes first: genome.fa.gz loses .gz, then .fa, and gives "GENOME.". A
    // leading dot starts no extension, and a dot in a folder, as in run.2/demo, does not count.
    constexpr Case kCases[] = {
        {"demo.seq", "DEMO."},
        {"hg38.fa", "HG38."},
        {"x.gb", "X."},
        {"y.embl", "Y."},
        {"genome.fa.gz", "GENOME."},
        {"genome.fa.bgz", "GENOME."},
        {"reads.GZ", "READS."},
        {"v1.2.fa", "V1.2."},
        {"demo", "DEMO."},
        {"abc", "ABC."},
        {"ab", "AB."},
        {"a", "A."},
        {".hidden", ".HIDDEN."},
        {"seq/demo.seq", "seq/DEMO."},
        {"run.2/demo", "run.2/DEMO."},
        {"/home/lab/Data/pbr322.gcg", "/home/lab/Data/PBR322."},
        {"C:\\SEQ\\DEMO.SEQ", "C:\\SEQ\\DEMO."},
        {"ab/c.x", "ab/C."},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.stem, outputStem(c.source)) << c.source;
}

TEST(DefaultViewFileName, ALoadedViewKeepsItsNameAndASequenceGivesTheStem) {
    ViewInfo view;
    view.sourceFileName = "demo.dpl";
    EXPECT_EQ("DEMO.DPL", defaultViewFileName(view));
    view.sourceIsViewFile = true;
    EXPECT_EQ("demo.dpl", defaultViewFileName(view));
    view.sourceFileName = "runs/first view";
    EXPECT_EQ("runs/first view", defaultViewFileName(view));
}

// Each window of a named record has a default of its own, its record and first base after
// the stem; a record's name keeps only what a file name and the load's prompt take safely.
TEST(DefaultViewFileName, AWindowOfANamedRecordCarriesTheRecordAndItsFirstBase) {
    struct Case {
        const char* source;
        const char* record;
        std::int64_t first;
        const char* name;
    };
    // An empty record gives the plain name whatever the first base. Each replaced character
    // becomes one underscore, so the last bar of gi|123|ref|NC_1.2| and the separator after it
    // make two.
    constexpr Case kCases[] = {
        {"demo.seq", "", 101, "DEMO.DPL"},
        {"genome.fa", "chrA", 5001, "GENOME_chrA_5001.DPL"},
        {"genome.fa", "chrA", 5002, "GENOME_chrA_5002.DPL"},
        {"data/genome.fa.gz", "chrA", 5001, "data/GENOME_chrA_5001.DPL"},
        {"nt.fa", "gi|123|ref|NC_1.2|", 1, "NT_gi_123_ref_NC_1.2__1.DPL"},
        {"x.fa", "chr 1, part \"b\"", 7, "X_chr_1__part__b__7.DPL"},
        {"x.fa", "ch\xe9r/../../etc", 1000000001, "X_ch_r_.._.._etc_1000000001.DPL"},
        {"rodent.gb", "Z46957", 101, "RODENT_Z46957_101.DPL"},
    };
    for (const auto& c : kCases) {
        ViewInfo view;
        view.sourceFileName = c.source;
        view.windowRecord = c.record;
        view.windowFirstPosition = c.first;
        EXPECT_EQ(c.name, defaultViewFileName(view)) << c.source << " " << c.record;
    }
    ViewInfo view;
    view.sourceFileName = std::string("x.fa");
    // Only 100 of the 300 characters are kept, and the first base still follows them.
    view.windowRecord = std::string(300, 'r');
    view.windowFirstPosition = 1;
    EXPECT_EQ("X_" + std::string(100, 'r') + "_1.DPL", defaultViewFileName(view));
}

TEST(OutputFileName, DefaultsCutsAndExtensions) {
    struct Case {
        const char* typed;
        const char* stem;
        const char* name;
    };
    // Without a dot the typed file name is cut to eight characters, its folder not counted, and
    // then loses trailing blanks. A dot in it keeps it whole. With stem "D" the join gives DDPL,
    // which has no dot, so .DPL is added once more.
    constexpr Case kCases[] = {
        {"", "DEMO.", "DEMO.DPL"},
        {"myview", "DEMO.", "myview.DPL"},
        {"averylongname", "DEMO.", "averylon.DPL"},
        {"abc.txt", "DEMO.", "abc.txt"},
        {"a.very.long.name.given", "DEMO.", "a.very.long.name.given"},
        {"", "D", "DDPL.DPL"},
        {"", "", "DPL.DPL"},
        {"eight   x", "DEMO.", "eight.DPL"},
        {"", "seq/DEMO.", "seq/DEMO.DPL"},
        {"data/averylongname", "DEMO.", "data/averylon.DPL"},
        {"run.2/view", "DEMO.", "run.2/view.DPL"},
        {"", "C:\\SEQ\\DEMO.", "C:\\SEQ\\DEMO.DPL"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.name, outputFileName(c.typed, c.stem, "DPL")) << '"' << c.typed << '"';
    EXPECT_EQ("plot1.HPG", outputFileName("plot1", "DEMO.", "HPG"));
}

}  // namespace
}  // namespace duplora
