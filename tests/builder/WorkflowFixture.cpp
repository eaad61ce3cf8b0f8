/*
 * Lays out a small study, runs snakemake over it and reads the finished PDF back as text to
 * compare. The caller writes the study and then a config.yaml beside it, which the run names
 * relative to that folder. A missing tool ends the test with an exception that names it.
 */
#include "builder/WorkflowFixture.h"

#include <fstream>
#include <stdexcept>

namespace duplora {
namespace {

void writeFile(const std::filesystem::path& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string requiredTool(const std::string& name) {
    const std::optional<std::string> tool = findTool(name);
    if (!tool)
        throw std::runtime_error(name + " is needed (scripts/install-deps.sh installs it)");
    return *tool;
}

}  // namespace

void writeWorkflowStudy(const std::filesystem::path& folder) {
    std::string genome = ">chrA\n";
    for (int line = 0; line < 10; ++line)
        genome += "GATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATT\n";
    writeFile(folder / "genome.fa", genome);
    writeFile(folder / "marks.bed", "chrA\t110\t112\tmajor:C\t0\t+\n");
    // A call on the C of base 108, for the legend of what the closed circle means.
    writeFile(folder / "calls.bedmethyl", "chrA\t107\t108\tm\t10\t+\t107\t108\t0,0,0\t10\t80.0\n");
    writeFile(folder / "windows.bed", "# promoters of the study\n"
                                      "chrA\t100\t180\tlacZ\n"
                                      "chrA 0 10\n"
                                      "chrA  300  320  lacY\n"
                                      "\n"
                                      "chrA\t200\t201\n"
                                      "chrA\t50\t60\tlacA\r\n");
}

// The outdir goes into the YAML as it is, so a value with special characters must bring its own
// quotes.
std::string workflowConfig(const std::string& outdir, const std::string& moreLines) {
    return "sequence: genome.fa\nwindows: windows.bed\nmarks:\n  - marks.bed\n"
           "  - calls.bedmethyl\nchunk_size: 2\nthreads: 2\noutdir: " +
           outdir + "\n" + moreLines;
}

ProcessResult runWorkflow(const std::filesystem::path& folder,
                          const std::vector<std::string>& environment,
                          const std::vector<std::string>& arguments) {
    // env takes leading NAME=VALUE words as variables and the next word as the program, so the
    // variables must come first.
    std::vector<std::string> words = environment;
    words.push_back(requiredTool("snakemake"));
    words.insert(words.end(),
                 {"-s", DUPLORA_SOURCE_DIR "/workflow/Snakefile", "--configfile", "config.yaml"});
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProcess("/usr/bin/env", words, folder.string());
}

std::string bookOutline(const std::filesystem::path& book) {
    const std::string xml =
        runProcess(requiredTool("pdftohtml"), {"-xml", "-i", "-q", "-stdout", book.string()}, "/")
            .out;
    // The result keeps the opening tag and stops before the closing one.
    const std::size_t start = xml.find("<outline>");
    const std::size_t end = xml.find("</outline>");
    if (start == std::string::npos || end == std::string::npos)
        return "";
    return xml.substr(start, end - start);
}

std::vector<std::string> bookPages(const std::filesystem::path& book) {
    const std::string pdftotext = requiredTool("pdftotext");
    std::vector<std::string> pages;
    // pdftotext fails on a page past the last, which ends the loop: a book of five pages takes six
    // runs.
    for (int page = 1;; ++page) {
        const std::string number = std::to_string(page);
        const ProcessResult text =
            runProcess(pdftotext, {"-f", number, "-l", number, book.string(), "-"}, "/");
        if (text.status != 0)
            return pages;
        pages.push_back(text.out);
    }
}

}  // namespace duplora
