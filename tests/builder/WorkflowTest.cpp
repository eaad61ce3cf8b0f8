// The Snakefile of workflow/ on Debian's snakemake: a BED of windows in chunks, a job each,
// joined into one book whose pages are those one duplora-build over the whole BED draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

TEST(Workflow, ThreeChunksMakeOneBookOfEveryWindowInOrder) {
    const std::optional<std::string> snakemake = findTool("snakemake");
    const std::optional<std::string> pdftohtml = findTool("pdftohtml");
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    ASSERT_TRUE(snakemake && pdftohtml && pdftotext) << "snakemake and poppler-utils are needed";
    TempDir folder;
    std::string genome = ">chrA\n";
    for (int line = 0; line < 10; ++line)
        genome += "GATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATT\n";
    folder.write("genome.fa", genome);
    folder.write("marks.bed", "chrA\t110\t112\tmajor:C\t0\t+\n");
    // A call on the C of base 108, for the legend of what the closed circle means.
    folder.write("calls.bedmethyl", "chrA\t107\t108\tm\t10\t+\t107\t108\t0,0,0\t10\t80.0\n");
    folder.write("windows.bed", "chrA\t100\t180\tfirst\nchrA\t0\t10\nchrA\t300\t320\tthird\n"
                                "chrA\t200\t201\nchrA\t50\t60\tfifth\n");
    folder.write(
        "config.yaml",
        "sequence: genome.fa\nwindows: windows.bed\nmarks:\n  - marks.bed\n  - calls.bedmethyl\n"
        "chunk_size: 2\noutdir: out\nbuild_extra: \"\"\nexport_extra: \"\"\n");
    const std::string tools = std::filesystem::path(DUPLORA_BUILD_PROGRAM).parent_path().string();
    const std::string exportTools =
        std::filesystem::path(DUPLORA_EXPORT_PROGRAM).parent_path().string();
    const ProcessResult run =
        runProcess("/bin/sh",
                   {"-c", "PATH='" + tools + "':'" + exportTools + "':$PATH '" + *snakemake +
                              "' -s '" DUPLORA_SOURCE_DIR
                              "/workflow/Snakefile' --configfile config.yaml -j 2 -q"},
                   folder.path().string());
    ASSERT_EQ(0, run.status) << run.out << run.err;
    for (const char* chunk : {"00000", "00001", "00002"})
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "books" /
                                            (std::string(chunk) + ".pdf")))
            << chunk;
    const std::string xml = runProcess(*pdftohtml, {"-xml", "-i", "-q", "-stdout", "out/book.pdf"},
                                       folder.path().string())
                                .out;
    EXPECT_NE(std::string::npos, xml.find("<outline>\n"
                                          "<item page=\"1\">first chrA:101-180</item>\n"
                                          "<item page=\"2\">chrA:1-80</item>\n"
                                          "<item page=\"3\">third chrA:301-380</item>\n"
                                          "<item page=\"4\">chrA:201-280</item>\n"
                                          "<item page=\"5\">fifth chrA:51-130</item>\n"
                                          "</outline>"))
        << xml;

    // Each page as the one book of the whole BED has it: the numbers of the window's bases
    // and the legend.
    const ProcessResult whole =
        runProcess(DUPLORA_BUILD_PROGRAM,
                   {"genome.fa", "--regions", "windows.bed", "--marks", "marks.bed", "--marks",
                    "calls.bedmethyl", "--figure", "whole.pdf", "-o", "whole/"},
                   folder.path().string());
    ASSERT_EQ(0, whole.status) << whole.err;
    const auto pageText = [&](const std::string& book, int page) {
        const std::string number = std::to_string(page);
        return runProcess(*pdftotext, {"-f", number, "-l", number, book, "-"},
                          folder.path().string());
    };
    for (int page = 1; page <= 5; ++page) {
        const ProcessResult joined = pageText("out/book.pdf", page);
        const ProcessResult alone = pageText("whole.pdf", page);
        ASSERT_EQ(0, joined.status) << page << joined.err;
        EXPECT_EQ(alone.out, joined.out) << "page " << page;
    }
    const std::string first = pageText("out/book.pdf", 1).out;
    EXPECT_NE(std::string::npos, first.find("\n110\n")) << first;
    EXPECT_NE(std::string::npos, first.find("5mC \u2265 50 % (coverage \u2265 5)")) << first;
    EXPECT_NE(0, pageText("out/book.pdf", 6).status);
}

}  // namespace
}  // namespace duplora
