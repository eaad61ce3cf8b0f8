#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

const std::string kHum1 = "/usr/share/EMBOSS/test/embl/hum1.dat";

// The standard output of a shell command, and whether it ran well.
std::pair<bool, std::string> shell(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                               pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;)
        output.append(buffer.data(), count);
    return {pclose(pipe.release()) == 0, output};
}

bool haveTools() {
    return shell("command -v samtools && command -v seqret").first && fs::exists(kHum1);
}

// The bases of a region as samtools faidx prints them: its sequence lines joined and
// upper-cased.
std::string samtoolsRegion(const std::string& fasta, const std::string& region) {
    auto [ran, output] = shell("samtools faidx '" + fasta + "' '" + region + "'");
    EXPECT_TRUE(ran) << region;
    std::string bases;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with('>'))
            for (char character : line)
                bases += static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return bases;
}

// The IUPAC complement of an upper-case strand, base by base.
std::string complementOf(const std::string& strand) {
    const std::map<char, char> pairs = {{'A', 'T'}, {'C', 'G'}, {'G', 'C'}, {'T', 'A'}, {'R', 'Y'},
                                        {'Y', 'R'}, {'K', 'M'}, {'M', 'K'}, {'B', 'V'}, {'V', 'B'},
                                        {'D', 'H'}, {'H', 'D'}, {'N', 'N'}, {'S', 'S'}, {'W', 'W'}};
    std::string reverse;
    for (char base : strand)
        reverse += pairs.at(base);
    return reverse;
}

// The text of the SVG element of a class, such as "strand forward".
std::string svgText(const std::string& svg, const std::string& textClass) {
    std::size_t at = svg.find("class=\"" + textClass + "\"");
    if (at == std::string::npos)
        return "";
    std::size_t begin = svg.find('>', at) + 1;
    return svg.substr(begin, svg.find('<', begin) - begin);
}

std::string withCommas(long number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        if (index > 0 && (digits.size() - index) % 3 == 0)
            text += ',';
        text += digits[index];
    }
    return text;
}

struct Window {
    std::string record;
    long start;
};

// EMBOSS's human entries, converted to FASTA by seqret, in a folder of their own; the
// windows straddle the N and the other IUPAC codes of the entries.
class Hum1Windows : public testing::Test {
protected:
    void SetUp() override {
        if (!haveTools())
            GTEST_SKIP() << "needs samtools, seqret and EMBOSS's test entries";
        fasta_ = folder_.file("hum1.fa");
        ASSERT_TRUE(
            shell("seqret -sequence " + kHum1 + " -osformat fasta -outseq '" + fasta_ + "' -auto")
                .first);
        ASSERT_TRUE(shell("samtools faidx '" + fasta_ + "'").first);
    }

    // Every window whose bases hold a letter other than A, C, G and T, one per such stretch,
    // starting 40 bases before it where the record allows.
    std::vector<Window> windowsWithCodes() const {
        std::vector<Window> windows;
        std::ifstream in(fasta_);
        std::string name;
        long position = 0;
        long lastStart = -100;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with('>')) {
                name = line.substr(1, line.find(' ') - 1);
                position = 0;
                lastStart = -100;
                continue;
            }
            for (char character : line) {
                ++position;
                if (std::string("ACGTacgt").find(character) != std::string::npos)
                    continue;
                if (position - lastStart < 80)
                    continue;
                lastStart = std::max(1L, position - 40);
                windows.push_back({name, lastStart});
            }
        }
        return windows;
    }

    TempDir folder_;
    std::string fasta_;
};

// duplora-build takes each window as samtools faidx gives it, names it by its reference
// positions, and duplora-export draws those bases and their IUPAC complement.
TEST_F(Hum1Windows, BuildAndExportGiveTheBasesOfSamtoolsFaidx) {
    std::vector<Window> windows = windowsWithCodes();
    // V00508 has an n at 935.
    windows.insert(windows.begin(), Window{"V00508", 901});
    ASSERT_GE(windows.size(), 3u);
    for (const Window& window : windows) {
        const std::string where = window.record + ":" + std::to_string(window.start);
        const std::string region = window.record + ":" + std::to_string(window.start) + "-" +
                                   std::to_string(window.start + 79);
        const std::string expected = samtoolsRegion(fasta_, region);
        ASSERT_FALSE(expected.empty()) << where;
        const long last = window.start + static_cast<long>(expected.size()) - 1;

        ProcessResult build = runProcess(
            DUPLORA_BUILD_PROGRAM,
            {"hum1.fa:" + window.record, "--start", std::to_string(window.start), "-o", "w.dpl"},
            folder_.path().string());
        ASSERT_EQ(0, build.status) << where << ": " << build.err;
        std::istringstream records(folder_.read("w.dpl"));
        std::string forward;
        std::string comment;
        std::getline(records, forward);
        std::getline(records, comment);
        EXPECT_EQ("\"" + expected + "\"\r", forward) << where;
        EXPECT_EQ("\"" + window.record + ":" + withCommas(window.start) + "-" + withCommas(last) +
                      "\"\r",
                  comment)
            << where;

        ProcessResult exported = runExport({"w.dpl", "w.svg"}, folder_.path().string());
        ASSERT_EQ(0, exported.status) << where << ": " << exported.err;
        const std::string svg = folder_.read("w.svg");
        EXPECT_EQ(expected, svgText(svg, "strand forward")) << where;
        EXPECT_EQ(complementOf(expected), svgText(svg, "strand reverse")) << where;
    }
}

// The window dialogue of the program shows the same bases for the same reference position.
TEST_F(Hum1Windows, TheProgramShowsTheBasesOfSamtoolsFaidx) {
    const std::string expected = samtoolsRegion(fasta_, "V00508:901-980");
    ASSERT_EQ(80u, expected.size());
    ASSERT_NE(std::string::npos, expected.find('N'));
    ProgramOptions options;
    options.arguments = {DUPLORA_PROGRAM, "hum1.fa:V00508"};
    options.workingDirectory = folder_.path().string();
    PtyProgram program(options);
    ASSERT_TRUE(program.waitFor("                Begin (* 1 *)   :"));
    program.type("901\r");
    ASSERT_TRUE(program.waitFor(expected)) << program.screenDump();
    program.type("Y");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    // The reverse strand's editor shows its IUPAC complement, base for base.
    program.type("3\rR");
    EXPECT_TRUE(program.waitFor(complementOf(expected))) << program.screenDump();
    // The plot file labels both strands with the same letters.
    program.press(Key::Esc);
    ASSERT_TRUE(program.waitFor("(F)   Forward Strand Editing"));
    program.press(Key::Esc);
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    program.type("2\r");
    ASSERT_TRUE(program.waitFor("        or <ESC> to return to the Options Menu."));
    program.type("F");
    ASSERT_TRUE(program.waitFor("File name: (* HUM1_V00508_901.HPG *)")) << program.screenDump();
    program.type("\r");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:")) << program.screenDump();
    const std::string plot = folder_.read("HUM1_V00508_901.HPG");
    EXPECT_NE(std::string::npos, plot.find("LB" + expected + "\x03")) << plot.substr(0, 300);
    EXPECT_NE(std::string::npos, plot.find("LB" + complementOf(expected) + "\x03"))
        << plot.substr(0, 300);
}

// A FASTA record as long as chromosome 1, its index beside it: the program reaches the
// window at once and shows the last one. The file is sparse: only its header, its first line
// and its last lines are written, which are all that the index and the window need.
TEST(LongRecordE2e, ChromosomeSizedRecordReachesTheWindowAndItsLastBases) {
    TempDir folder;
    const long length = 248956422;
    const long lineBases = 60;
    const std::string header = ">chr1 sparse\n";
    const long fullLines = length / lineBases;
    const long lastLine = length % lineBases;
    const long fileSize =
        static_cast<long>(header.size()) + fullLines * (lineBases + 1) + lastLine + 1;
    // The last 100 bases, written in place: ACGTN over and over, then R Y at the very end.
    std::string tail;
    for (long index = 0; index < 100; ++index)
        tail += "ACGTN"[index % 5];
    tail.replace(98, 2, "RY");
    const long tailStart = length - 100;
    {
        // The first line too: after a line end the text rules look for its partner past
        // the bytes of code 0 that a hole reads as.
        std::ofstream out(folder.file("genome.fa"), std::ios::binary);
        out << header << std::string(static_cast<std::size_t>(lineBases), 'C') << '\n';
        for (long at = tailStart - tailStart % lineBases; at < length; at += lineBases) {
            out.seekp(static_cast<long>(header.size()) + (at / lineBases) * (lineBases + 1));
            std::string line;
            for (long position = at; position < std::min(at + lineBases, length); ++position)
                line += position < tailStart ? 'A'
                                             : tail[static_cast<std::size_t>(position - tailStart)];
            out << line << '\n';
        }
    }
    ASSERT_EQ(fileSize, static_cast<long>(fs::file_size(folder.file("genome.fa"))));
    folder.write("genome.fa.fai", "chr1\t" + std::to_string(length) + "\t" +
                                      std::to_string(header.size()) + "\t60\t61\n");

    ProgramOptions options;
    options.arguments = {DUPLORA_PROGRAM, "genome.fa:chr1"};
    options.workingDirectory = folder.path().string();
    PtyProgram program(options);
    ASSERT_TRUE(program.waitFor("                Begin (* 1 *)   :")) << program.screenDump();
    program.type("248,956,423\r");
    ASSERT_TRUE(program.waitFor("Choose a first base from 1 to 248,956,422."))
        << program.screenDump();
    program.type("248,956,343\r");
    ASSERT_TRUE(program.waitFor(tail.substr(20))) << program.screenDump();
    program.type("Y");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

}  // namespace
}  // namespace duplora
