#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

const std::string kMenuTitle = "                               Options Menu";

const std::string kRuler =
    "1       10        20        30        40        50        60        70        80";

// 200 bases: GATTACA repeated, so that any window of 80 differs from the next.
std::string basesOf(int count) {
    std::string bases;
    for (int index = 0; index < count; ++index)
        bases += "GATTACA"[index % 7];
    return bases;
}

struct CommentCase {
    const char* what;
    const char* fileName;
    std::string content;
    // What the program is started with, the first base typed, and the view's comment after
    // the screen view has been shown and the view saved.
    const char* started;
    const char* start;
    std::string comment;
    // The save's default name: a record's window carries the record and its first base.
    std::string savedAs;
};

// A window of a reference record keeps where it lies as its comment, so the screen view
// stores no ruler in it and the saved view and its figure say where it is; a GCG file's
// window keeps the ruler of its base numbers.
TEST(WindowCommentE2e, ReferenceWindowsStartWithTheirLocationAndGcgKeepsTheRuler) {
    const std::string bases = basesOf(200);
    const std::vector<CommentCase> cases = {
        {"FASTA", "small.fa", ">chrT test record\n" + bases.substr(0, 100) + "\n" +
                                  bases.substr(100) + "\n",
         "small.fa:chrT", "101", "chrT:101-180", "SMALL_chrT_101.DPL"},
        {"FASTA region near the end", "small.fa",
         ">chrT test record\n" + bases.substr(0, 100) + "\n" + bases.substr(100) + "\n",
         "small.fa:chrT:151-200", "", "chrT:151-200", "SMALL_chrT_151.DPL"},
        {"GenBank", "small.gb",
         "LOCUS       SMALL        200 bp    DNA     linear   SYN 01-JAN-2000\nORIGIN\n        1 " +
             bases.substr(0, 60) + "\n       61 " + bases.substr(60, 60) + "\n      121 " +
             bases.substr(120) + "\n//\n",
         "small.gb", "41", "SMALL:41-120", "SMALL_SMALL_41.DPL"},
        {"GCG", "small.gcg", "test\r\n  small.gcg  Length: 200  ..\r\n" + bases + "\r\n",
         "small.gcg", "3", kRuler, "SMALL.DPL"},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        folder.write(c.fileName, c.content);
        ProgramOptions options;
        options.arguments = {DUPLORA_PROGRAM, c.started};
        options.workingDirectory = folder.path().string();
        PtyProgram program(options);
        ASSERT_TRUE(program.waitFor("Begin (* ")) << program.screenDump();
        program.type(std::string(c.start) + "\r");
        ASSERT_TRUE(program.waitFor("'Y' to continue")) << program.screenDump();
        program.type("Y");
        ASSERT_TRUE(program.waitForRow(5, kMenuTitle)) << program.screenDump();
        program.type("1\r");
        ASSERT_TRUE(program.waitFor([&] { return program.rowText(5) != kMenuTitle; },
                                    "the picture in place of the Options Menu"));
        program.type(" ");
        ASSERT_TRUE(program.waitForRow(5, kMenuTitle));
        program.type("4\r");
        ASSERT_TRUE(program.waitFor("File name: (* " + c.savedAs + " *)")) << program.screenDump();
        program.type("\r");
        ASSERT_TRUE(program.waitFor("Press any key to return")) << program.screenDump();
        program.type(" ");
        ASSERT_TRUE(program.waitForRow(5, kMenuTitle));
        program.type("5\r");
        ASSERT_TRUE(program.waitForExit());

        const std::string& expected = c.comment;
        const std::string view = folder.read(c.savedAs);
        const std::size_t lineEnd = view.find("\r\n");
        ASSERT_NE(std::string::npos, lineEnd);
        EXPECT_EQ("\"" + expected + "\"", view.substr(lineEnd + 2, expected.size() + 2)) << view;

        ProcessResult exported = runExport({c.savedAs, "view.svg"}, folder.path().string());
        ASSERT_EQ(0, exported.status) << exported.err;
        const std::string svg = folder.read("view.svg");
        const std::size_t comment = svg.find("class=\"comment\"");
        ASSERT_NE(std::string::npos, comment) << svg.substr(0, 2000);
        const std::size_t text = svg.find('>', comment) + 1;
        EXPECT_EQ(expected, svg.substr(text, svg.find('<', text) - text));
    }
}

}  // namespace
}  // namespace duplora
