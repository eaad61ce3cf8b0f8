/*
 * Checks how an output file gets its name. The source name, less its last three characters and
 * with the file part in upper case, becomes a stem; what the user typed, or that stem when nothing
 * was typed, is then completed with an extension.
 */
#include "files/OutputFileName.h"

#include <gtest/gtest.h>

#include "core/Error.h"

namespace duplora {
namespace {

TEST(OutputStem, UpperCasesTheFileNameButNotItsFolders) {
    struct Case { const char* source; const char* stem; };
    // The cut takes three characters whatever they are: demo leaves D, and abc leaves nothing.
    constexpr Case kCases[] = {
        {"demo.seq", "DEMO."},
        {"demo", "D"},
        {"abc", ""},
        {"seq/demo.seq", "seq/DEMO."},
        {"/home/lab/Data/pbr322.gcg", "/home/lab/Data/PBR322."},
        {"C:\\SEQ\\DEMO.SEQ", "C:\\SEQ\\DEMO."},
        {"ab/c.x", "ab/"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.stem, outputStem(c.source)) << c.source;
}

TEST(OutputStem, NamesShorterThanThreeAreIllegal) {
    for (const char* source : {"", "a", "ab"}) {
        try {
            outputStem(source);
            ADD_FAILURE() << source;
        } catch (const Error& error) {
            EXPECT_EQ(5, error.number()) << source;
        }
    }
}

TEST(OutputFileName, DefaultsCutsAndExtensions) {
    struct Case { const char* typed; const char* stem; const char* name; };
    // A name without a dot is cut to eight characters, loses spaces at its end and gets the
    // extension; one with a dot stays whole. A dot in a folder does not count. An empty entry
    // joins stem and extension first: D gives DDPL, which has no dot and so becomes DDPL.DPL.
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
