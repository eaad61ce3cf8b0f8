// duplora-build --reads on small BAM files made here: which reads count, the options, the
// failures, CRAM beside BAM and the view the counts give.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "export/ExportProcess.h"
#include "reads/ReadsRun.h"

namespace duplora {
namespace {

// chrT: TTCGAACCAT ten times. Position 3 is the C of a CpG (4 its G), 7 and 8 are Cs alone.
const std::string kReference = ">chrT\n" + [] {
    // The ten copies make 100 bases on one line, which has to stay the LN of kHeader. The name
    // line before them takes 6 bytes, a number that the tests below rely on when they cut out the
    // bases or check a .fai.
    std::string bases;
    for (int copy = 0; copy < 10; ++copy)
        bases += "TTCGAACCAT";
    return bases;
}() + "\n";

const std::string kHeader = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chrT\tLN:100\n";
const std::string kBases = "TTCGAACCATTTCGAACCAT";

// A read of bases 1 to 20 with its flag, MAPQ, CIGAR and tags.
std::string read(const std::string& name, int flag, int mapq, const std::string& cigar,
                 const std::string& sequence, const std::string& tags) {
    // The columns follow the SAM order: the mate's three are left blank and a star stands for the
    // qualities. The position is 1 for any read, even one flagged unmapped. Without tags the tab
    // before them goes too, so that no empty field ends the line.
    return name + "\t" + std::to_string(flag) + "\tchrT\t1\t" + std::to_string(mapq) + "\t" +
           cigar + "\t*\t0\t0\t" + sequence + "\t*" + (tags.empty() ? "" : "\t" + tags) + "\n";
}

// Every C of the forward reads (positions 3, 7, 8, 13, 17, 18) listed.
const std::string kForwardMods = "MM:Z:C+m?,0,0,0,0,0,0;";
// F1 calls 5mC at 3, 7 and 8 (8 at 0.502, hardly more than its 0.498 for C) and C at 13, 17
// and 18; F2 5mC at every C with 0.9; R1, on the reverse strand, 5mC at the reverse
// strand's Cs, the forward strand's Gs at 4 and 14.
const std::string kReads =
    read("F1", 0, 60, "20M", kBases, kForwardMods + "\tML:B:C,255,230,128,100,50,10") +
    read("F2", 0, 60, "20M", kBases, kForwardMods + "\tML:B:C,230,230,230,230,230,230") +
    read("R1", 16, 60, "20M", kBases, "MM:Z:C+m?,0,0;\tML:B:C,230,230");

// One expected line of the counts. The start is 0-based: position 3 is start 2. Calls below the
// threshold go to filtered and the others to valid, of which modified says 5mC, so valid and
// filtered together make up the calls at that place.
struct Row {
    long start;
    char strand;
    long valid;
    long modified;
    long filtered;
};

void expectRows(const std::string& bedMethyl, const std::vector<Row>& expected,
                const std::string& what) {
    // The sizes are compared as well as the rows, because the loop looks up only the rows it
    // expects and would not notice an extra one.
    std::map<PileupKey, PileupRow> rows = pileupRows(bedMethyl);
    EXPECT_EQ(expected.size(), rows.size()) << what << "\n" << bedMethyl;
    for (const Row& row : expected) {
        auto found = rows.find({row.start, row.strand, "m"});
        // A missing row has no values to read, so ASSERT leaves this function here. It does not
        // end the calling test, which goes on to its next case.
        ASSERT_NE(rows.end(), found) << what << " start " << row.start << row.strand;
        EXPECT_EQ(row.valid, found->second.valid) << what << " start " << row.start << row.strand;
        EXPECT_EQ(row.modified, found->second.modified) << what << " start " << row.start;
        EXPECT_EQ(row.filtered, found->second.filtered) << what << " start " << row.start;
    }
}

// Without options 14 calls count: six each from F1 and F2 and two from R1. With --cpg only
// positions 3 and 13 and the Gs beside them are left, two calls from each of the three reads.
TEST(BuildReads, OptionsChooseTheRowsAndTheCallsThatCount) {
    struct OptionsCase {
        const char* name;
        std::vector<std::string> options;
        std::vector<Row> rows;
        const char* calls;
    };
    // An ML value v stands for a probability of (v + 0.5) / 256, and a call weighs as much as its
    // likelier side: 230 is 5mC at 0.900, while 100 is 5mC at 0.393 and so C at 0.607. At 0.95
    // just two calls pass, F1's 255 (0.998) at position 3 and its 10 (C at 0.959) at 18. With the
    // strands combined, R1's call at start 3 joins the two at start 2.
    const OptionsCase cases[] = {
        {"both strands apart",
         {},
         {{2, '+', 2, 2, 0},
          {6, '+', 2, 2, 0},
          {7, '+', 2, 2, 0},
          {12, '+', 2, 1, 0},
          {16, '+', 2, 1, 0},
          {17, '+', 2, 1, 0},
          {3, '-', 1, 1, 0},
          {13, '-', 1, 1, 0}},
         "14 calls counted, 0 filtered below 0.5"},
        {"--cpg",
         {"--cpg"},
         {{2, '+', 2, 2, 0}, {12, '+', 2, 1, 0}, {3, '-', 1, 1, 0}, {13, '-', 1, 1, 0}},
         "6 calls counted, 0 filtered below 0.5"},
        {"--combine-strands",
         {"--combine-strands"},
         {{2, '.', 3, 3, 0}, {12, '.', 3, 2, 0}},
         "6 calls counted, 0 filtered below 0.5"},
        {"--filter-threshold 0.95",
         {"--filter-threshold", "0.95"},
         {{2, '+', 1, 1, 1},
          {6, '+', 0, 0, 2},
          {7, '+', 0, 0, 2},
          {12, '+', 0, 0, 2},
          {16, '+', 0, 0, 2},
          {17, '+', 1, 0, 1},
          {3, '-', 0, 0, 1},
          {13, '-', 0, 0, 1}},
         "2 calls counted, 12 filtered below 0.95"},
        // 14 calls; the 10th percentile is the second lowest, F1's 0.607 for C at 13.
        {"--filter-threshold auto",
         {"--filter-threshold", "auto"},
         {{2, '+', 2, 2, 0},
          {6, '+', 2, 2, 0},
          {7, '+', 1, 1, 1},
          {12, '+', 2, 1, 0},
          {16, '+', 2, 1, 0},
          {17, '+', 2, 1, 0},
          {3, '-', 1, 1, 0},
          {13, '-', 1, 1, 0}},
         "13 calls counted, 1 filtered below 0.6074, the 10th percentile of the window's calls"},
    };
    TempDir folder;
    folder.write("ref.fa", kReference);
    const std::string bam = writeBam(folder, "reads", kHeader + kReads);
    for (const OptionsCase& c : cases) {
        std::vector<std::string> arguments = {folder.file("ref.fa")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"--reads", bam});
        BuildRun run = runPileup(folder, arguments);
        ASSERT_EQ(0, run.status) << c.name << run.err;
        expectRows(run.out, c.rows, c.name);
        // The text runs from the reads used straight to the calls and on to the line break, so a
        // clause about reads passed by would fail the case.
        EXPECT_NE(std::string::npos,
                  run.err.find("(reads): 3 reads used; " + std::string(c.calls) + "\n"))
            << c.name << run.err;
    }
}

TEST(BuildReads, ReadsThatDoNotCountArePassedByAndCounted) {
    const std::string tags = kForwardMods + "\tML:B:C,230,230,230,230,230,230";
    // Three of these 13 reads count. MM skips Cs along the stored bases, so for a hard-clipped
    // read it is unclear whether the cut bases were counted: MN:i:20, equal to the 20 bases left,
    // settles that. The last skip of pastbases asks for nine more Cs after all six are used. The
    // soft-clipped read still holds its CC, so its tag needs eight calls, 2 + 6.
    const std::string sam =
        kHeader + read("used", 0, 60, "20M", kBases, tags) +
        read("unmapped", 4, 0, "*", kBases, tags) +
        read("secondary", 256, 60, "20M", kBases, tags) +
        read("supplementary", 2048, 60, "20M", kBases, tags) +
        read("duplicate", 1024, 60, "20M", kBases, tags) +
        read("qcfail", 512, 60, "20M", kBases, tags) + read("lowmapq", 0, 9, "20M", kBases, tags) +
        read("untagged", 0, 60, "20M", kBases, "") +
        read("mn", 0, 60, "20M", kBases, tags + "\tMN:i:25") +
        read("hardclipped", 0, 60, "5H20M", kBases, tags) +
        read("hardclippedmn", 0, 60, "5H20M", kBases, tags + "\tMN:i:20") +
        read("pastbases", 0, 60, "20M", kBases,
             "MM:Z:C+m?,0,0,0,0,0,0,9;\tML:B:C,230,230,230,230,230,230,230") +
        read("softclipped", 0, 60, "2S18M", "CC" + kBases.substr(0, 18),
             "MM:Z:C+m?,0,0,0,0,0,0,0,0;\tML:B:C,230,230,230,230,230,230,230,230");
    TempDir folder;
    folder.write("ref.fa", kReference);
    const std::string bam = writeBam(folder, "flags", sam);
    BuildRun run = runPileup(folder, {folder.file("ref.fa"), "--min-mapq", "10", "--reads", bam});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("(reads): 3 reads used, 10 passed by (1 unmapped, 1 secondary, 1 "
                           "supplementary, 1 duplicate, 1 QC-failed, 1 below --min-mapq, 1 "
                           "without MM tags, 1 with an MN other than their length, 1 "
                           "hard-clipped without MN, 1 with MM past their bases); "))
        << run.err;
    // The soft-clipped read's two clipped Cs take no position: its other Cs stand where
    // those of the other two reads do.
    std::map<PileupKey, PileupRow> rows = pileupRows(run.out);
    // These are the starts of the six forward Cs, each called by used, hardclippedmn and
    // softclipped. If clipped bases took positions, the last one's calls would stand two bases to
    // the right and leave 2 here.
    for (long start : {2, 6, 7, 12, 16, 17}) {
        auto found = rows.find({start, '+', "m"});
        ASSERT_NE(rows.end(), found) << start;
        EXPECT_EQ(3, found->second.valid) << start;
        EXPECT_EQ(3, found->second.modified) << start;
    }
    EXPECT_EQ(6u, rows.size()) << run.out;
}

TEST(BuildReads, AFileThatCannotBeUsedStopsTheRunWithAWayOn) {
    TempDir folder;
    const std::string dir = folder.path().string();
    folder.write("ref.fa", kReference);
    folder.write("other.fa", ">chrX\n" + kBases + "\n");
    // Name and length fit, the bases do not: each unit of ten has three As, so 7 of 10 differ,
    // which makes 42 of the 60 bases in three reads.
    folder.write("as.fa", ">chrT\n" + std::string(100, 'A') + "\n");
    const std::string sorted = writeBam(folder, "reads", kHeader + kReads);
    // Only the bytes of the BAM file are copied, so the index of reads.bam does not belong to this
    // name.
    folder.write("unindexed.bam", folder.read("reads.bam"));
    // Sorting by name makes the header say SO:queryname. No index is made for byname.bam, so its
    // case also shows that the order is judged before the index is missed.
    ASSERT_EQ(0, runProcess("/usr/bin/samtools",
                            {"sort", "-n", "-o", folder.file("byname.bam"), sorted}, dir)
                     .status);
    // MM has seven calls and ML two values. The last skip also runs past the bases, which alone
    // would just have the read passed by; tags that disagree must stop the run instead.
    writeBam(folder, "shortml",
             kHeader +
                 read("shortml", 0, 60, "20M", kBases, "MM:Z:C+m?,0,0,0,0,0,0,9;\tML:B:C,1,2"));
    writeBam(folder, "notalist",
             kHeader + read("notalist", 0, 60, "20M", kBases, "MM:Z:C+m?,0-0;\tML:B:C,1"));

    struct FailureCase {
        const char* name;
        std::string sequence;
        std::string reads;
        std::string message;
    };
    // The SAM case needs reads.sam to exist, or it would get the message for a missing file. It
    // counts on writeBam to leave that file beside reads.bam.
    const FailureCase cases[] = {
        {"missing", "ref.fa", "none.bam",
         "duplora-build: cannot read the reads file 'none.bam': File not found\n"},
        {"SAM", "ref.fa", "reads.sam",
         "duplora-build: 'reads.sam': it is not a BAM or CRAM file: make one with 'samtools "
         "sort -o FILE.bam reads.sam' and index it with 'samtools index FILE.bam'\n"},
        {"sorted by name", "ref.fa", "byname.bam",
         "duplora-build: 'byname.bam': it is not sorted by position (its header says "
         "SO:queryname): sort it with 'samtools sort -o SORTED.bam byname.bam' and index that "
         "with 'samtools index SORTED.bam'\n"},
        {"no index", "ref.fa", "unindexed.bam",
         "duplora-build: 'unindexed.bam': it has no index beside it: make one with 'samtools "
         "index unindexed.bam'\n"},
        {"record not in the header", "other.fa", "reads.bam",
         "duplora-build: 'reads.bam': the record 'chrX' is not in its header (it has "
         "'chrT')\n"},
        {"a reference the reads do not fit", "as.fa", "reads.bam",
         "duplora-build: 'reads.bam': 42 of the 60 bases of its reads in the window differ from "
         "the reference's: the reference, the record name or the reads' "
         "alignment do not match\n"},
        {"an ML tag short of values", "ref.fa", "shortml.bam",
         "duplora-build: 'shortml.bam': the read 'shortml': its ML tag does not hold one value "
         "from 0 to 255 for each call of its MM tag (7)\n"},
        {"an MM tag that is no list", "ref.fa", "notalist.bam",
         "duplora-build: 'notalist.bam': the read 'notalist': its MM tag is not a list of "
         "modifications (such as C+m?,0,2;)\n"},

    };
    // The expected messages hold bare file names, so the runs are made from inside the folder with
    // relative names; the two output files would land there too.
    WorkingDirectory inside(folder.path());
    for (const FailureCase& c : cases) {
        BuildRun run = runBuild(
            {c.sequence, "--reads", c.reads, "--pileup-out", "counts.bed", "-o", "view.dpl"});
        EXPECT_EQ(1, run.status) << c.name;
        EXPECT_EQ(c.message, run.err) << c.name;
        // Nothing is deleted between the cases, so an output left behind by one failure would fail
        // the later cases as well.
        EXPECT_FALSE(std::filesystem::exists("view.dpl")) << c.name;
        EXPECT_FALSE(std::filesystem::exists("counts.bed")) << c.name;
    }
}

TEST(BuildReads, CramGivesTheCountsOfItsBam) {
    TempDir folder;
    const std::string dir = folder.path().string();
    const std::string reference = folder.write("ref.fa", kReference);
    const std::string bam = writeBam(folder, "reads", kHeader + kReads);
    ASSERT_EQ(0, runProcess("/usr/bin/samtools",
                            {"view", "-C", "-T", reference, "-o", "reads.cram", bam}, dir)
                     .status);
    ASSERT_EQ(0, runProcess("/usr/bin/samtools", {"index", "reads.cram"}, dir).status);
    BuildRun fromBam = runPileup(folder, {reference, "--reads", bam});
    BuildRun fromCram = runPileup(folder, {reference, "--reads", folder.file("reads.cram")});
    ASSERT_EQ(0, fromBam.status) << fromBam.err;
    ASSERT_EQ(0, fromCram.status) << fromCram.err;
    // The tables must be equal byte for byte, and the 8 rows checked next keep two empty ones from
    // passing.
    EXPECT_EQ(fromBam.out, fromCram.out);
    EXPECT_EQ(8u, pileupRows(fromCram.out).size());

    // A GCG sequence has no FASTA file for htslib: --reference gives it.
    const std::string gcg = folder.write("t.seq", "chrT\r\n  t.seq  Length: 100  ..\r\n" +
                                                      kReference.substr(6, 100) + "\r\n");
    // The GCG file holds the same 100 bases, cut from kReference after its name line. The run
    // still has to fail, since decoding the CRAM file needs a reference that htslib itself can
    // read.
    BuildRun withoutReference = runPileup(folder, {gcg, "--reads", folder.file("reads.cram")});
    EXPECT_EQ(1, withoutReference.status);
    EXPECT_NE(std::string::npos,
              withoutReference.err.find("htslib cannot use '" + gcg +
                                        "' as its reference: give a FASTA file with --reference"))
        << withoutReference.err;
    BuildRun withReference =
        runPileup(folder, {gcg, "--reference", reference, "--reads", folder.file("reads.cram")});
    ASSERT_EQ(0, withReference.status) << withReference.err;
    EXPECT_EQ(fromBam.out, withReference.out);
}

// A CRAM file's reference that cannot be read is named as the file at fault, not the reads;
// and a .fai that does not fit its FASTA file is made again before htslib, which prints its
// own words for it, ever reads through it.
TEST(BuildReads, ACramsReferenceIsBlamedForItsOwnFailures) {
    TempDir folder;
    const std::string dir = folder.path().string();
    folder.write("ref.fa", kReference);
    const std::string bam = writeBam(folder, "reads", kHeader + kReads);
    ASSERT_EQ(0, runProcess("/usr/bin/samtools",
                            {"view", "-C", "-T", "ref.fa", "-o", "reads.cram", bam}, dir)
                     .status);
    ASSERT_EQ(0, runProcess("/usr/bin/samtools", {"index", "reads.cram"}, dir).status);
    std::filesystem::create_directory(folder.path() / "folder.fa");
    // Opening a pipe to read waits for a writer, and none comes here. The kind of file has to be
    // looked at before it is opened, or the run would hang.
    ASSERT_EQ(0, ::mkfifo(folder.file("pipe.fa").c_str(), 0600));
    struct ReferenceCase {
        const char* reference;
        const char* reason;
    };
    const ReferenceCase cases[] = {
        {"none.fa", "File not found"},
        {"folder.fa", "Path/File access error: it is a directory"},
        {"pipe.fa", "Path/File access error: it is not a plain file"},
        {"https://example.org/ref.fa", "Path not found"},
    };
    WorkingDirectory inside(folder.path());
    for (const ReferenceCase& c : cases) {
        BuildRun run = runBuild(
            {"ref.fa", "--reference", c.reference, "--reads", "reads.cram", "-o", "view.dpl"});
        EXPECT_EQ(1, run.status) << c.reference;
        // The whole error text is compared, so any line printed beside this message fails the
        // case.
        EXPECT_EQ("duplora-build: cannot read the reference '" + std::string(c.reference) +
                      "' for 'reads.cram': " + c.reason + "\n",
                  run.err);
        EXPECT_FALSE(std::filesystem::exists("view.dpl")) << c.reference;
    }

    // A .fai newer than its file whose offset lies past the file's end.
    folder.write("lying.fa", kReference);
    // The fields are name, length, offset of the first base, bases per line and bytes per line.
    // The FASTA file has 107 bytes (6 + 100 + 1), so the offset 100000 cannot be right. As the
    // index is written last, its time does not give it away: its content has to be checked.
    folder.write("lying.fa.fai", "chrT\t100\t100000\t100\t101\n");
    BuildRun run =
        runPileup(folder, {"ref.fa", "--reference", "lying.fa", "--reads", "reads.cram"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("bgzf")) << run.err;
    // The index made again has offset 6, the bytes of the name line.
    EXPECT_EQ("chrT\t100\t6\t100\t101\n", folder.read("lying.fa.fai"));
    EXPECT_EQ(8u, pileupRows(run.out).size());
}

// The counts place circles as a bedMethyl file's would: in the major groove, closed at 50 %
// or more, on the strand of the call.
TEST(BuildReads, TheCountsMarkTheView) {
    // The five copies agree, so each place is modified in all of its calls or in none: 250 is 5mC
    // at 0.979, and 20 is C at 0.920.
    std::string sam = kHeader;
    for (int copy = 0; copy < 5; ++copy) {
        sam += read("F" + std::to_string(copy), 0, 60, "20M", kBases,
                    kForwardMods + "\tML:B:C,250,20,20,20,20,20");
        sam += read("R" + std::to_string(copy), 16, 60, "20M", kBases,
                    "MM:Z:C+m?,0,0;\tML:B:C,250,20");
    }
    TempDir folder;
    folder.write("ref.fa", kReference);
    const std::string bam = writeBam(folder, "reads", sam);
    BuildRun run = runBuild({folder.file("ref.fa"), "--reads", bam, "-o", "-"});
    ASSERT_EQ(0, run.status) << run.err;
    // 5mC at 3 on the forward strand and at the G of 14 on the reverse, the first C of the
    // reverse reads as they were sequenced; unmodified elsewhere.
    EXPECT_TRUE(rowsAre(run.out, {{3, 3, 'C'}, {7, 14, 'C'}})) << run.err;
    // Six forward and two reverse places give the 8 lines. Two of them are at 100 % and marked,
    // the other six at 0 %.
    EXPECT_NE(std::string::npos,
              run.err.find("(its calls as bedMethyl): 8 lines read, 2 marks placed, 0 outside "
                           "the window, 6 below the thresholds, 0 in conflict\n"))
        << run.err;
}

// A figure of the calls says what its circles mean, as one of a bedMethyl file does.
TEST(BuildReads, TheFigureSaysWhatTheCallsMean) {
    TempDir folder;
    folder.write("ref.fa", kReference);
    const std::string bam = writeBam(folder, "reads", kHeader + kReads);
    BuildRun run = runBuild({folder.file("ref.fa"), "--reads", bam, "--min-coverage", "2", "-o",
                             folder.file("view.dpl"), "--figure", folder.file("figure.svg")});
    ASSERT_EQ(0, run.status) << run.err;
    const std::string svg = folder.read("figure.svg");
    // Each entry is matched from the end of its opening tag to its closing tag, so it has to be
    // the whole text of its element.
    for (const char* entry : {">5mC \u2265 50 % (coverage \u2265 2)</text>",
                              ">5mC \u2265 20 % (coverage \u2265 2)</text>"})
        EXPECT_NE(std::string::npos, svg.find(entry)) << entry;
}

TEST(BuildReads, AWindowWithoutReadsSaysSo) {
    TempDir folder;
    folder.write("ref.fa", kReference);
    const std::string bam = writeBam(folder, "reads", kHeader + kReads);
    // The reads end at 20 and the window starts at 61. That is no failure: the status is 0, the
    // table is empty and the view is still written, with no cell marked.
    BuildRun run = runPileup(folder, {folder.file("ref.fa"), "--start", "61", "--reads", bam});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_EQ("duplora-build: '" + bam +
                  "' (reads): 0 reads used; 0 calls counted, 0 filtered "
                  "below 0.5\n"
                  "duplora-build: '" +
                  bam +
                  "' (its calls as bedMethyl): 0 lines read, 0 marks "
                  "placed, 0 outside the window, 0 below the thresholds, 0 in conflict\n"
                  "duplora-build: wrote '" +
                  folder.file("view.dpl") +
                  "' of chrT:61-100: 0 cells "
                  "marked\n",
              run.err);
}

}  // namespace
}  // namespace duplora
