/*
 * Gives the build command input it must refuse and compares its exit status and messages word for
 * word. Files and marks lines that cannot be used end with status 1 and one line; command lines
 * that make no sense end with status 2 and a second line pointing to --help. The tests are tables
 * of cases run in a temporary folder that is also the working directory, so the messages hold the
 * short names given as arguments. They also check what a refused run leaves behind: no new output
 * and unchanged files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "builder/BuildRun.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

using namespace std::string_literals;

// Its text is unlike that of a real view, so a run that wrote one before it failed would show in
// the comparison.
constexpr const char* kOldView = "the old view\r\n";

// A marks file that stops the run. Each runs in a fresh folder holding demo.seq and the
// marks file "marks", with -o view.dpl over an existing view that must stay as it was.
struct BadMarksCase {
    const char* name;
    // A std::string, not a const char*, because some cases hold zero bytes, at which a C string
    // would end.
    std::string marks;
    // The message without the "duplora-build: " before it and the newline after it, which the test
    // adds.
    std::string err;
};

// Column and byte numbers in the messages count from 1. In "30\t+\tmaj\x1B[2Jor" eight bytes come
// before the escape byte, so it is byte 9. The position '3O' ends in a letter O, not a zero. In
// the lines read as bedMethyl the percent is column 11: 100.5 in one case, and '1,1,' in the BED
// line of 13 columns. The literal "\x7F" stands apart from "ELF" because E is a hex digit and
// would be read into the escape.
const BadMarksCase kBadMarks[] = {
    {"non-numeric position", "30\t+\tmajor\tC\n3O\t+\tmajor\tC\n",
     "'marks', line 2: the position '3O' is not a whole number"},
    {"position 0", "0\t+\tmajor\tC\n",
     "'marks', line 1: the position 0 is before the first base, 1"},
    {"a place without its symbol", "# pos strand place\n30\t+\tmajor\n",
     "'marks', line 2: column 3 is a place, 'major', without its symbol in column 4"},
    {"too many columns", "30\t+\tmajor\tC\t-0.5\tx\n",
     "'marks', line 1: a marks table line has 2 to 5 columns (position, strand, and place and "
     "symbol, or a change, or all three); this one has 6"},
    {"a position and strand alone, nothing to place them by", "30\t+\n",
     "'marks', line 1: no place for this position: write place and symbol in columns 3 and 4, "
     "or give --reagent or --place, and --symbol, --protected or --enhanced"},
    {"a change that is no number", "30\t+\t-0.5x\n",
     "'marks', line 1: the change '-0.5x' is not a number (such as -0.5 or +1.2; NA where not "
     "measured)"},
    {"unknown place", "30\t+\tgroove\tC\n",
     "'marks', line 1: unknown place 'groove': use beside, backbone, major or minor"},
    {"unknown symbol", "30\t-\tminor\tX\n",
     "'marks', line 1: unknown symbol 'X': use one of C c S s t ^"},
    {"unknown strand", "s\t1\t2\tmajor:C\t0\tx\n",
     "'marks', line 1: unknown strand 'x': use +, - or ."},
    {"end before start", "s\t20\t10\tmajor:C\n",
     "'marks', line 1: the end 10 lies before the start 20"},
    {"unknown symbol in a BED name", "s\t1\t2\tmajor:Q\n",
     "'marks', line 1: unknown symbol 'Q' in the name 'major:Q': use one of C c S s t ^"},
    {"BED without a place", "s\t1\t2\tpeak1\t0\t+\n",
     "'marks', line 1: no place for this interval: write place:symbol (such as major:C) in the "
     "name column, or give --place or --reagent, and --symbol, --protected or --enhanced"},
    {"BED start not a number", "s\t1\t2\tmajor:C\ns\t1e3\t2\tmajor:C\n",
     "'marks', line 2: the start '1e3' is not a whole number"},
    {"percent not a number", "s\t20\t21\tm\t9\t-\t20\t21\t255,0,0\t9\tNaN\n",
     "'marks', line 1: the percent modified 'NaN' is not a number"},
    {"percent above 100", "s\t20\t21\tm\t9\t-\t20\t21\t255,0,0\t9\t100.5\n",
     "'marks', line 1: the percent modified 100.5 is above 100"},
    {"a marks table line among BED lines", "s\t1\t2\tmajor:C\n30\t+\tmajor\tC\n",
     "'marks', line 2: the start '+' is not a whole number"},
    // BED has at most 12 columns, so a line of 13 reads as bedMethyl.
    {"a BED line of 13 columns", "s\t1\t3\tmajor:C\t0\t+\t1\t3\t0\t2\t1,1,\t0,1,\tx\n",
     "'marks', line 1: the percent modified '1,1,' is not a number"},
    {"neither form", "position\tstrand\tplace\tsymbol\n",
     "'marks', line 1: not a line of a marks table (position strand place symbol), a BED or a "
     "bedMethyl file: its second column is neither a strand nor a start"},
    {"program file",
     "\x7F"
     "ELF\x02\x01\x01\x00\x00\x00"s,
     "'marks', line 1: byte 0x7F at byte 1 of the line is not text: is it a binary file?"},
    {"control bytes are named, not shown", "30\t+\tmaj\x1B[2Jor\tC\n",
     "'marks', line 1: byte 0x1B at byte 9 of the line is not text: is it a binary file?"},
    {"C1 and broken UTF-8 are escaped", "30\t+\tmaj\xC2\x9Bor\xFF\tC\n",
     "'marks', line 1: unknown place 'maj\\xC2\\x9Bor\\xFF': use beside, backbone, major or minor"},
    // Without an index a compressed file is streamed, so a gzip header and nothing after it
    // is read as the bytes it holds.
    {"a gzip header alone", "\x1F\x8B\x08\x04\x00\x00\x00\x00"s,
     "'marks', line 1: byte 0x1F at byte 1 of the line is not text: is it a binary file?"},
    {"a GCG sequence and two sequence names",
     "chr1\t1\t2\tmajor:C\nchr1\t5\t6\tmajor:C\nchr2\t3\t4\tmajor:C\n",
     "'marks', line 3: it is on 'chr2' while line 1 is on 'chr1': a GCG sequence has no name to "
     "tell which lines are its"},
};

TEST(BuildFailure, ABadMarksLineStopsTheRunWithFileLineAndReason) {
    // A fresh folder for each case keeps the listing below exact: a file left by one case cannot
    // be taken for that of another.
    for (const BadMarksCase& c : kBadMarks) {
        TempDir folder;
        // Declared after folder and so destroyed before it: the working directory is dealt with
        // while the folder object still exists.
        WorkingDirectory inside(folder.path());
        folder.write("demo.seq", demoSequenceFile());
        // The name has no suffix, so nothing in it tells a marks table from a BED or bedMethyl
        // file; the expected messages rest on the content.
        folder.write("marks", c.marks);
        folder.write("view.dpl", kOldView);
        BuildRun run = runBuild({"demo.seq", "--marks", "marks", "-o", "view.dpl"});
        EXPECT_EQ(1, run.status) << c.name;
        // Compares the whole of standard error, so a second complaint, a summary line or a pointer
        // to --help would fail the case too.
        EXPECT_EQ("duplora-build: "s + c.err + "\n", run.err) << c.name;
        EXPECT_EQ(kOldView, folder.read("view.dpl")) << c.name;
        // The exact list also catches a file the failed run left beside the view, such as a
        // half-written one or a backup view.dpl~. The names must come in this order.
        EXPECT_EQ((std::vector<std::string>{"demo.seq", "marks", "view.dpl"}),
                  folderListing(folder.path().string()))
            << c.name;
    }
}

// Files that cannot be read or written: the numbered error, in words.
struct BadFileCase {
    // Shown when a check fails, as the loop would not otherwise tell which case it was.
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
};

TEST(BuildFailure, FilesThatCannotBeUsedAreNamedWithTheirError) {
    // The message has two parts, as ToolFailure has: where the run stood, then the reason. The
    // start 101 is one past the 100 bases of demo.seq, the smallest start that must fail. That
    // case exits with 1, not 2, though the value came from the command line: the limit is known
    // only once the sequence is read.
    const BadFileCase cases[] = {
        {"missing sequence",
         {"none.seq", "-o", "view.dpl"},
         "cannot read the sequence 'none.seq': File not found"},
        {"sequence without its divider line",
         {"plain.seq", "-o", "view.dpl"},
         "cannot read the sequence 'plain.seq': Input past end of file"},
        {"start past the last base",
         {"demo.seq", "--start", "101", "-o", "view.dpl"},
         "--start 101 lies beyond the 100 bases of 'demo.seq'"},
        {"missing marks file",
         {"demo.seq", "--marks", "none.bed", "-o", "view.dpl"},
         "cannot read the marks file 'none.bed': File not found"},
        {"marks file is a folder",
         {"demo.seq", "--marks", "folder", "-o", "view.dpl"},
         "cannot read the marks file 'folder': Path/File access error: it is a "
         "directory"},
        {"marks from a device",
         {"demo.seq", "--marks", "/dev/null", "-o", "view.dpl"},
         "cannot read the marks file '/dev/null': Path/File access error: it is not a "
         "plain file"},
        {"output in a missing folder",
         {"demo.seq", "-o", "nowhere/view.dpl"},
         "cannot write 'nowhere/view.dpl': Path not found"},
        {"output is a device",
         {"demo.seq", "-o", "/dev/null"},
         "cannot write '/dev/null': it is not a plain file; -o - writes the view to standard "
         "output"},
        {"output is a folder whose view's default name is a folder",
         {"demo.seq", "-o", "folder"},
         "cannot write 'folder/DEMO.DPL': Path/File access error: it is a directory"},
    };
    for (const BadFileCase& c : cases) {
        TempDir folder;
        WorkingDirectory inside(folder.path());
        folder.write("demo.seq", demoSequenceFile());
        // Bases alone, without the line ending in ".." that divides a GCG file's heading from its
        // sequence: the reader looks for it to the end of the file, hence "Input past end of
        // file".
        folder.write("plain.seq", "acgt\r\nacgt\r\n");
        // One call sets up two cases: "folder" is a directory given as a marks file, and
        // "folder/DEMO.DPL", the name the view of demo.seq takes inside an output folder, is
        // itself a directory.
        std::filesystem::create_directories(folder.path() / "folder" / "DEMO.DPL");
        BuildRun run = runBuild(c.arguments);
        EXPECT_EQ(1, run.status) << c.name;
        EXPECT_EQ("duplora-build: " + c.err + "\n", run.err) << c.name;
        // Holds for the cases with another output too, as no case may leave a view.dpl. The folder
        // is new for each case, so the file cannot come from an earlier one.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "view.dpl")) << c.name;
    }
}

// Shared by the two tests below. There is no name field: the reason labels a failed status check.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string reason;
};

TEST(BuildUsage, AWrongCommandLineExitsWith2AndSaysWhy) {
    // Values sit just outside their limits where there is one: start 0 for at least 1, high 101
    // for at most 100, mapping quality 256 for at most 255, a comment of 81 characters for 80.
    // "--low 60" is refused without any --high, so it is compared with a default below 60.
    // "a\xC2\x85" and "b" are separate literals because b is a hex digit and would lengthen the
    // escape.
    const UsageCase cases[] = {
        {{}, "a sequence is needed"},
        {{"demo.seq"}, "an output view file is needed: -o VIEW.DPL, or -o - for standard output"},
        {{"demo.seq", "other.seq", "-o", "-"}, "one sequence, not also 'other.seq'"},
        {{"demo.seq", "-o", "-", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"demo.seq", "-o"}, "-o needs a value"},
        {{"demo.seq", "-o", "-", "--start", "0"},
         "--start needs a whole number of at least 1, not '0'"},
        {{"demo.seq", "-o", "-", "--start=1.5"},
         "--start needs a whole number of at least 1, not '1.5'"},
        {{"demo.seq", "-o", "-", "--place", "groove", "--marks", "m"},
         "unknown place 'groove': use beside, backbone, major or minor"},
        {{"demo.seq", "-o", "-", "--symbol", "CC", "--marks", "m"},
         "unknown symbol 'CC': use one of C c S s t ^"},
        {{"demo.seq", "-o", "-", "--high", "101", "--marks", "m"},
         "--high needs a percent from 0 to 100, not '101'"},
        {{"demo.seq", "-o", "-", "--low", "60", "--marks", "m"},
         "--low cannot be above --high (for 'm')"},
        {{"demo.seq", "-o", "-", "--min-coverage", "-1", "--marks", "m"},
         "--min-coverage needs a whole number of at least 0, not '-1'"},
        // A setting after the last of several files, or after the one file with settings
        // before it, could be meant for more than one.
        {{"demo.seq", "-o", "-", "--marks", "m", "--marks", "m", "--code", "h"},
         "--code comes after the last --marks or --reads and applies to no file: with several "
         "files, or settings before them, each file takes the settings before it; put it before "
         "the --marks or --reads it is for"},
        {{"demo.seq", "-o", "-", "--low", "10", "--reads", "m", "--high", "60"},
         "--high comes after the last --marks or --reads and applies to no file: with several "
         "files, or settings before them, each file takes the settings before it; put it before "
         "the --marks or --reads it is for"},
        {{"demo.seq", "-o", "-", "--low", "60", "--reads", "m"},
         "--low cannot be above --high (for 'm')"},
        {{"demo.seq", "-o", "-", "--filter-threshold", "1.5", "--reads", "m"},
         "--filter-threshold needs a probability from 0 to 1, or auto, not '1.5'"},
        {{"demo.seq", "-o", "-", "--filter-threshold", "0,5", "--reads", "m"},
         "--filter-threshold needs a probability from 0 to 1, or auto, not '0,5'"},
        {{"demo.seq", "-o", "-", "--min-mapq", "256", "--reads", "m"},
         "--min-mapq needs a mapping quality from 0 to 255, not '256'"},
        {{"demo.seq", "-o", "-", "--reads"}, "--reads needs a BAM or CRAM file"},
        {{"demo.seq", "-o", "-", "--pileup-out", "p.bed"},
         "--pileup-out writes the counts of --reads files, and none is given"},
        {{"demo.seq", "-o", "-", "--reads", "m", "--pileup-out", "-"},
         "the view and --pileup-out cannot both go to standard output"},
        {{"demo.seq", "--reads", "m", "--pileup-out", "m", "-o", "v.dpl"},
         "the output 'm' is the reads file 'm'"},
        {{"demo.seq", "-o", "-", "--comment", "5\xE2\x80\xB2 end"},
         "the comment '5\xE2\x80\xB2 end' has a character that the PC character set lacks"},
        {{"demo.seq", "-o", "-", "--comment", std::string(81, 'x')},
         "the comment has 81 characters; the comment line holds 80"},
        {{"demo.seq\x1B]0;x\x07",
          "a\xC2\x85"
          "b",
          "-o", "-"},
         "one sequence, not also 'a\\xC2\\x85b'"},
        {{"demo.seq", "-o", "./demo.seq"}, "the output './demo.seq' is the sequence file"},
        {{"demo.seq", "--marks", "m", "-o", "m"}, "the output 'm' is the marks file 'm'"},
    };
    // One folder serves all cases, as a refused command line must not change it.
    TempDir folder;
    WorkingDirectory inside(folder.path());
    folder.write("demo.seq", demoSequenceFile());
    // Given to --marks and to --reads alike, though it is a marks table and no BAM. The cases with
    // --reads expect a complaint about the command line, not about the file's content.
    folder.write("m", "30\t+\tmajor\tC\n");
    for (const UsageCase& c : cases) {
        BuildRun run = runBuild(c.arguments);
        EXPECT_EQ(2, run.status) << c.reason;
        // The whole text again: for '--frobnicate' it has no "did you mean", so nearOptions must
        // find no option of the help near enough.
        EXPECT_EQ("duplora-build: " + c.reason +
                      "\nTry 'duplora-build --help' for more information.\n",
                  run.err);
        // Many cases ask for the view on standard output, so an empty one shows that the refusal
        // came before any of it was written.
        EXPECT_EQ("", run.out);
    }
}

// No output may be written over an input or an index beside one, which the run reads (or
// makes, as a FASTA's .fai), whatever name leads to it: refused before anything is read.
TEST(BuildUsage, AnOutputIsNoInputAndNoIndexOfOne) {
    // The cases reach an input in different ways: by the name of an index, with "./" before it,
    // through a hard or symbolic link, or as a file the run would name itself. With "--page-list
    // -o views/" the page list would be views/pages.tsv, which is also the BED of windows. Most of
    // the index files do not exist here, so their names alone must be enough for a refusal.
    const UsageCase cases[] = {
        {{"demo.seq", "--reads", "reads.bam", "-o", "reads.bam.bai"},
         "the output 'reads.bam.bai' is 'reads.bam.bai', the index of the reads file 'reads.bam'"},
        {{"demo.seq", "--reads", "reads.bam", "-o", "reads.bai"},
         "the output 'reads.bai' is 'reads.bai', the index of the reads file 'reads.bam'"},
        {{"genome.fa", "-o", "genome.fa.fai"},
         "the output 'genome.fa.fai' is 'genome.fa.fai', the index of the sequence file"},
        {{"genome.fa:chrA:1-80", "-o", "./genome.fa.fai"},
         "the output './genome.fa.fai' is 'genome.fa.fai', the index of the sequence file"},
        {{"demo.seq", "--reads", "reads.cram", "--reference", "ref.fa.gz", "-o", "ref.fa.gz.gzi"},
         "the output 'ref.fa.gz.gzi' is 'ref.fa.gz.gzi', the index of the reference 'ref.fa.gz'"},
        {{"demo.seq", "--marks", "calls.bed.gz", "-o", "calls.bed.gz.tbi"},
         "the output 'calls.bed.gz.tbi' is 'calls.bed.gz.tbi', the index of the marks file "
         "'calls.bed.gz'"},
        {{"demo.seq", "--reads", "reads.bam", "--pileup-out", "reads.bam.csi", "-o", "v.dpl"},
         "the output 'reads.bam.csi' is 'reads.bam.csi', the index of the reads file 'reads.bam'"},
        {{"demo.seq", "-o", "hard.dpl"}, "the output 'hard.dpl' is the sequence file"},
        {{"demo.seq", "-o", "v.dpl", "--figure", "figure.svg"},
         "the output 'figure.svg' is the sequence file"},
        {{"genome.fa", "--regions", "views/pages.tsv", "--page-list", "-o", "views/"},
         "the output 'views/pages.tsv' is the BED of windows 'views/pages.tsv'"},
        {{"genome.fa", "--regions", "views/pages.tsv", "-o", "views/", "--figure", "genome.fa.pdf"},
         "the output 'genome.fa.pdf' is the sequence file"},
    };
    TempDir folder;
    WorkingDirectory inside(folder.path());
    folder.write("demo.seq", demoSequenceFile());
    folder.write("genome.fa", ">chrA\n" + std::string(100, 'A') + "\n");
    // A true index of the file above: 100 bases that begin at byte 6, after ">chrA\n", in lines of
    // 100 bases and 101 bytes with the newline.
    folder.write("genome.fa.fai", "chrA\t100\t6\t100\t101\n");
    // Plain text where compressed or binary data belongs: a run that opened these as what their
    // names say would stop with another message than the one expected.
    for (const char* name : {"reads.bam", "reads.cram", "ref.fa.gz", "calls.bed.gz"})
        folder.write(name, "not read");
    std::filesystem::create_directory(folder.path() / "views");
    folder.write("views/pages.tsv", "chrA\t0\t10\n");
    // A hard link is a second name for the same file, with no path to follow, so comparing
    // resolved paths would not find it; the symbolic links below test the other way. ASSERT stops
    // the test if a link cannot be made, since its name would then be free to write to.
    ASSERT_EQ(0, ::link("demo.seq", "hard.dpl"));
    ASSERT_EQ(0, ::symlink("demo.seq", "figure.svg"));
    ASSERT_EQ(0, ::symlink("genome.fa", "genome.fa.pdf"));
    for (const UsageCase& c : cases) {
        BuildRun run = runBuild(c.arguments);
        EXPECT_EQ(2, run.status) << c.reason;
        EXPECT_EQ("duplora-build: " + c.reason +
                      "\nTry 'duplora-build --help' for more information.\n",
                  run.err);
    }
    // This index was there before the runs, so it is compared; the indexes that were not there are
    // checked for absence below.
    EXPECT_EQ("chrA\t100\t6\t100\t101\n", folder.read("genome.fa.fai"));
    EXPECT_EQ("chrA\t0\t10\n", folder.read("views/pages.tsv"));
    // Covers hard.dpl and figure.svg as well, since writing through either link would change
    // demo.seq itself.
    EXPECT_EQ(demoSequenceFile(), folder.read("demo.seq"));
    for (const char* name :
         {"reads.bam.bai", "reads.bai", "reads.bam.csi", "ref.fa.gz.gzi", "calls.bed.gz.tbi"})
        EXPECT_FALSE(std::filesystem::exists(folder.path() / name)) << name;
}

}  // namespace
}  // namespace duplora
