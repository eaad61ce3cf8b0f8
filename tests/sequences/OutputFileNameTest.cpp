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

TEST(OutputFileName, DefaultsCutsAndExtensions) {
    struct Case {
        const char* typed;
        const char* stem;
        const char* name;
    };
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
