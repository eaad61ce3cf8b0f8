// The Snakefile of workflow/ on Debian's snakemake: a BED of windows in chunks, a job each,
// joined into one book whose pages are those one duplora-build over the whole BED draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "builder/WorkflowFixture.h"
#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The programs as a user installs them, a study folder and an output folder with spaces in
// their names, the BED's names kept: every page as the one book of the whole BED draws it.
TEST(Workflow, InstalledProgramsMakeTheBookOfTheWholeBed) {
    TempDir root;
    const fs::path study = root.path() / "my study";
    fs::create_directory(study);
    writeWorkflowStudy(study);
    const std::optional<std::string> cmake = findTool("cmake");
    ASSERT_TRUE(cmake);
    const fs::path prefix = root.path() / "installed";
    const ProcessResult install =
        runProcess(*cmake, {"--install", DUPLORA_BINARY_DIR, "--prefix", prefix.string()}, "/");
    ASSERT_EQ(0, install.status) << install.out << install.err;
    std::ofstream(study / "config.yaml") << workflowConfig("out dir");

    const ProcessResult run =
        runWorkflow(study, {"PATH=" + (prefix / "bin").string() + ":/usr/bin:/bin"}, {"-j", "2"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const fs::path out = study / "out dir";
    for (const char* chunk : {"00000", "00001", "00002"})
        EXPECT_TRUE(fs::exists(out / "books" / (std::string(chunk) + ".pdf"))) << chunk;
    // The BED's names name the views; a line without one gets its record and first base.
    for (const char* view : {"00000/lacZ.DPL", "00000/chrA_1.DPL", "00001/lacY.DPL",
                             "00001/chrA_201.DPL", "00002/lacA.DPL"})
        EXPECT_TRUE(fs::exists(out / "views" / view)) << view;
    EXPECT_NE(std::string::npos, fileText(out / "views/00000/pages.tsv").find("lacZ.DPL"));

    const ProcessResult whole =
        runProcess(DUPLORA_BUILD_PROGRAM,
                   {"genome.fa", "--regions", "windows.bed", "--marks", "marks.bed", "--marks",
                    "calls.bedmethyl", "--figure", "whole.pdf", "-o", "whole/"},
                   study.string());
    ASSERT_EQ(0, whole.status) << whole.err;
    EXPECT_EQ(bookOutline(study / "whole.pdf"), bookOutline(out / "book.pdf"));
    const std::vector<std::string> pages = bookPages(out / "book.pdf");
    EXPECT_EQ(bookPages(study / "whole.pdf"), pages);
    ASSERT_EQ(5u, pages.size());
    EXPECT_NE(std::string::npos, pages[0].find("\n110\n")) << pages[0];
    EXPECT_NE(std::string::npos, pages[0].find("5mC \u2265 50 % (coverage \u2265 5)")) << pages[0];
    EXPECT_NE(std::string::npos, bookOutline(out / "book.pdf").find("chrA:301-380"));
}

// The extras as shell text (quotes split as a shell splits them) and as a list, each item one
// argument whatever it holds.
TEST(Workflow, ExtrasAsShellTextOrAsAList) {
    TempDir study;
    writeWorkflowStudy(study.path());
    std::ofstream(study.file("config.yaml"))
        << workflowConfig("out", "bin: " + fs::path(DUPLORA_BUILD_PROGRAM).parent_path().string() +
                                     "\nbuild_extra: \"--label 'chunk book'\"\n"
                                     "export_extra: [--label, \"lac operon: study $1\"]\n");
    const ProcessResult run = runWorkflow(study.path(), {}, {"-j", "2"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    // The label titles each page, followed by the window's BED name.
    EXPECT_EQ(0u, bookPages(study.path() / "out/books/00000.pdf")[0].find(
                      "chunk book \u2014 lacZ\n"));
    EXPECT_EQ(0u, bookPages(study.path() / "out/book.pdf")[0].find(
                      "lac operon: study $1 \u2014 lacZ\n"));
}

// What the workflow cannot run with is said before any job starts, in words that say what to
// change.
TEST(Workflow, RefusesWhatItCannotRunWithAMessage) {
    const std::string built = fs::path(DUPLORA_BUILD_PROGRAM).parent_path().string();
    struct Case {
        const char* what;
        std::string config;
        bool programsOnPath;
        const char* message;
    };
    const Case cases[] = {
        {"programs nowhere", workflowConfig("out"), false,
         "duplora-build is not on PATH: install DUPLORA (cmake --install build"},
        {"bin without them", workflowConfig("out", "bin: /usr\n"), true,
         "duplora-build is not in the folder bin: '/usr' of config.yaml"},
        {"outdir a pattern", workflowConfig("'o{chunk}'", "bin: " + built + "\n"), true,
         "config.yaml: outdir: 'o{chunk}' holds a brace, which Snakemake reads as a wildcard"},
        {"no chunk", workflowConfig("out", "bin: " + built + "\nchunk_size: 0\n"), true,
         "config.yaml: chunk_size must be a whole number of windows, 1 or more"},
        {"no BED", "sequence: genome.fa\nwindows: lost.bed\nbin: " + built + "\n", true,
         "config.yaml: windows: 'lost.bed' is not a file"},
    };
    for (const Case& c : cases) {
        TempDir study;
        writeWorkflowStudy(study.path());
        fs::create_directory(study.path() / "empty");
        std::ofstream(study.file("config.yaml")) << c.config;
        const ProcessResult run = runWorkflow(
            study.path(),
            {"PATH=" + (c.programsOnPath ? built + ":/usr/bin:/bin" : study.file("empty"))},
            {"-j", "1"});
        EXPECT_NE(0, run.status) << c.what;
        EXPECT_NE(std::string::npos, (run.out + run.err).find(c.message)) << c.what << "\n"
                                                                          << run.out << run.err;
        EXPECT_FALSE(fs::exists(study.path() / "out" / "chunks")) << c.what;
    }
}

// A window that cannot be made is named in its chunk's log, and on snakemake's standard error,
// with its line number and text in the user's BED, its name included.
TEST(Workflow, AFailingChunkNamesTheLineOfTheUsersBed) {
    TempDir study;
    writeWorkflowStudy(study.path());
    std::ofstream(study.file("windows.bed"), std::ios::app) << "chrB\t1\t5\tgeneX\n"
                                                               "chrA\t400\t480\tlacI\n";
    std::ofstream(study.file("config.yaml")) << workflowConfig(
        "out", "bin: " + fs::path(DUPLORA_BUILD_PROGRAM).parent_path().string() + "\n");
    const ProcessResult run = runWorkflow(study.path(), {}, {"-j", "2", "--keep-going"});
    EXPECT_NE(0, run.status) << run.out << run.err;
    const std::string log = fileText(study.path() / "out/logs/build_00002.log");
    EXPECT_EQ(0u, log.find("chunk 00002: windows 5 to 6, lines 7 to 8 of windows.bed\n")) << log;
    const std::string named =
        "'out/chunks/00002.bed', line 8 ('chrB\\t1\\t5\\tgeneX'): the FASTA 'genome.fa' has no "
        "record 'chrB'";
    EXPECT_NE(std::string::npos, log.find(named)) << log;
    EXPECT_NE(std::string::npos, run.err.find(named)) << run.err;
    EXPECT_TRUE(fs::exists(study.path() / "out/books/00003.pdf"));
    EXPECT_FALSE(fs::exists(study.path() / "out/book.pdf"));
}

}  // namespace
}  // namespace duplora
