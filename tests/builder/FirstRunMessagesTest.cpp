// What the tools say to the mistakes of a first hour with them, each as a user meets it: the
// real programs on small files in a folder of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// A record of 200 bases whose every C is followed by G, and one whose bases differ.
std::string genome(const char* name, const char* tenBases) {
    // Makes a FASTA record of four lines of 50 bases each. The total is 200 only when tenBases has
    // ten letters, and the cases below rely on that length.
    std::string text = std::string(">") + name + "\n";
    for (int line = 0; line < 4; ++line) {
        for (int ten = 0; ten < 5; ++ten)
            text += tenBases;
        text += "\n";
    }
    return text;
}

TEST(FirstRunMessages, EachMistakeGetsWordsThatSayWhatToDo) {
    // The programs are looked up first, and the test fails rather than being skipped when one is
    // missing, as the files below cannot be made without them.
    const std::optional<std::string> samtools = findTool("samtools");
    const std::optional<std::string> gzip = findTool("gzip");
    ASSERT_TRUE(samtools && gzip) << "samtools and gzip are needed";
    TempDir folder;
    const std::string at = folder.path().string();
    folder.write("genome.fa", genome("chrA", "GATTACGCAT"));
    folder.write("other.fa", genome("chrA", "TTTTTTTTTT"));
    // A 5mC call at the C of base 6 (0-based 5), covered by 3 reads: below the default
    // --min-coverage of 5.
    const std::string call = "chrA\t5\t6\tm\t3\t+\t5\t6\t255,0,0\t3\t100.0\n";
    // The same call is stored three times: twice as separate inputs for the case with two files,
    // and once to be compressed.
    folder.write("calls.bedmethyl", call);
    folder.write("more.bedmethyl", call);
    folder.write("plain.bedmethyl", call);
    // gzip replaces plain.bedmethyl with plain.bedmethyl.gz, so only the compressed file is left.
    // With -n no name or time is stored in it.
    ASSERT_EQ(0, runProcess("/bin/sh", {"-c", "gzip -n plain.bedmethyl"}, at).status);
    std::string many;
    for (int line = 0; line < 2000; ++line)
        many += "chrA\t" + std::to_string(line % 200) + "\t" + std::to_string(line % 200 + 1) +
                "\tm\t" + std::to_string(line) + "\t+\n";
    folder.write("many.bed", many);
    // The 2000 lines carry changing numbers so that their compressed form is longer than the 2000
    // bytes that head keeps; otherwise nothing would be cut off. A pipeline has the status of its
    // last command, so gzip being stopped by the closed pipe does not fail this step.
    ASSERT_EQ(0,
              runProcess("/bin/sh", {"-c", "gzip -n -c many.bed | head -c 2000 > cut.bed.gz"}, at)
                  .status);
    folder.write("windows.bed", "chrA\t0\t80\tfirst\nchrZ\t10\t20\tlost\n");
    std::string reads = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chrA\tLN:200\n";
    std::string bases;
    for (int ten = 0; ten < 8; ++ten)
        bases += "GATTACGCAT";
    // Six equal reads cover bases 1 to 80. Their MM tag skips no C and so calls the first one,
    // base 6, and the ML value 250 of 255 is a high probability. Six reads are enough for the
    // default coverage of 5 but not for the 7 in the table, so that case shows whether its setting
    // was used.
    for (int read = 0; read < 6; ++read)
        reads += "r" + std::to_string(read) + "\t0\tchrA\t1\t60\t80M\t*\t0\t0\t" + bases + "\t*" +
                 "\tMM:Z:C+m?,0;\tML:B:C,250\n";
    folder.write("reads.sam", reads);
    // A CRAM file stores its reads against a reference. It is made with genome.fa here, which lets
    // other.fa, a record of the same name and length but other bases, serve as the wrong one
    // later.
    ASSERT_EQ(0, runProcess(*samtools,
                            {"view", "-C", "-T", "genome.fa", "-o", "reads.cram", "reads.sam"}, at)
                     .status);
    ASSERT_EQ(0, runProcess(*samtools, {"index", "reads.cram"}, at).status);
    // Makes v.dpl, the view that the export case names. The default coverage applies, so the call
    // with 3 reads is not placed, and the run succeeds all the same.
    ASSERT_EQ(0,
              runProcess(DUPLORA_BUILD_PROGRAM,
                         {"genome.fa:chrA:1-80", "--marks", "calls.bedmethyl", "-o", "v.dpl"}, at)
                  .status);

    // A status of 0 is a run that worked, perhaps with a warning, 1 a run that failed on its
    // input, and 2 a command line that was refused.
    struct Case {
        const char* mistake;
        const char* program;
        std::vector<std::string> arguments;
        int status;
        // A part of what standard error must hold; other messages may stand around it.
        const char* message;
    };
    // The first three cases belong together. A setting after the only file is still applied to it:
    // the call has 3 reads, so "1 mark placed" can only come from --min-coverage 3 being used.
    // After the last of two files the same setting could be meant for either, and the run is
    // refused. The stretch 190-260 is cut to bases 190 to 200, both included, which makes 11 bases
    // and only a warning.
    const Case cases[] = {
        {"a setting after the one marks file",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa:chrA:1-80", "--marks", "calls.bedmethyl", "--min-coverage", "3", "-o",
          "a.dpl"},
         0,
         "'calls.bedmethyl' (bedMethyl): 1 line read, 1 mark placed"},
        {"a setting after the one reads file",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa:chrA:1-80", "--reads", "reads.cram", "--min-coverage", "7", "-o", "a.dpl"},
         0,
         "1 below the thresholds"},
        {"a setting after the last of two files",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa:chrA:1-80", "--marks", "calls.bedmethyl", "--marks", "more.bedmethyl",
          "--min-coverage", "3", "-o", "a.dpl"},
         2,
         "duplora-build: --min-coverage comes after the last --marks or --reads and applies to "
         "no file: with several files, or settings before them, each file takes the settings "
         "before it; put it before the --marks or --reads it is for\n"},
        {"an option a letter short",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa", "--read", "reads.cram", "-o", "a.dpl"},
         2,
         "duplora-build: unknown option '--read'; did you mean '--reads'?\n"
         "Try 'duplora-build --help' for more information.\n"},
        {"an option misspelt",
         DUPLORA_EXPORT_PROGRAM,
         {"v.dpl", "v.svg", "--pallete"},
         2,
         "duplora-export: unknown option '--pallete'; did you mean '--palette'?\n"},
        {"a bedMethyl in plain gzip, without an index",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa:chrA:1-80", "--min-coverage", "3", "--marks", "plain.bedmethyl.gz", "-o",
          "a.dpl"},
         0,
         "'plain.bedmethyl.gz' (bedMethyl): 1 line read, 1 mark placed"},
        {"a gzip file cut short",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa:chrA:1-80", "--marks", "cut.bed.gz", "-o", "a.dpl"},
         1,
         "duplora-build: 'cut.bed.gz': its compressed data is damaged or cut short: compress it "
         "again\n"},
        {"a stretch past the record's end",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa:chrA:190-260", "-o", "a.dpl"},
         0,
         "duplora-build: warning: the stretch chrA:190-260 runs past the end of chrA, whose last "
         "base is 200: only 190 to 200 (11 bases) are read\n"},
        {"a file that is not there",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fasta", "-o", "a.dpl"},
         1,
         "duplora-build: cannot read the sequence 'genome.fasta': File not found\n"},
        {"a BED line of a window that cannot be made",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa", "--regions", "windows.bed", "-o", "views/"},
         1,
         "duplora-build: 'windows.bed', line 2 ('chrZ\\t10\\t20\\tlost'): the FASTA 'genome.fa' "
         "has no record 'chrZ'\n"},
        {"a CRAM file on another reference",
         DUPLORA_BUILD_PROGRAM,
         {"other.fa:chrA:1-80", "--reads", "reads.cram", "-o", "a.dpl"},
         1,
         "duplora-build: 'reads.cram': its reference 'other.fa' does not fit it (a CRAM file "
         "holds its reads' bases against the reference it was made with: give that FASTA with "
         "--reference), or its data is damaged\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = runProcess(c.program, c.arguments, at);
        EXPECT_EQ(c.status, run.status) << c.mistake << "\n" << run.err;
        // Besides the expected words, a message may not show an error number in brackets, nor a
        // tab as \x09 instead of the readable \t.
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.mistake << "\n" << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("(error ")) << c.mistake << "\n" << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("\\x09")) << c.mistake << "\n" << run.err;
    }
}

}  // namespace
}  // namespace duplora
