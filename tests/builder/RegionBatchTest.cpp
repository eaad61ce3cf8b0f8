// Many windows from a BED at once: each view as the window alone makes it, whatever the
// threads, the problems of single windows named while the others are written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <optional>
#include <regex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "export/ExportProcess.h"
#include "builder/BuildRun.h"
#include "reads/ReadsRun.h"
#include "support/FolderContents.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// chrA: 300 bases of GATTACA over and over; chrCG: 200 bases of CG, whose odd positions are
// the C of a CpG and even ones the G; "odd:name" holds a ":". Lines of 60.
std::string genomeFasta() {
    // Repeats the pattern up to the length and ends a line after each 60th base and after the last
    // one. The two conditions are joined in one test because they can meet: chrA has 300 bases, so
    // index 299 ends both a full line and the record and must give one line end, not two.
    auto record = [](const std::string& name, const std::string& pattern, std::size_t length) {
        std::string text = ">" + name + "\n";
        for (std::size_t index = 0; index < length; ++index) {
            text += pattern[index % pattern.size()];
            if (index % 60 == 59 || index + 1 == length)
                text += "\n";
        }
        return text;
    };
    return record("chrA", "GATTACA", 300) + record("chrCG", "CG", 200) +
           record("odd:name", "ACGT", 100);
}

// The names directly in the folder, subfolders and temporary files included, as a set, since the
// order of a directory listing is not fixed. It throws when the folder does not exist, so a check
// for an empty folder also says that the folder was made.
std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Gives each test the same genome and marks in a folder of its own. GoogleTest makes a new fixture
// object for each test, so the files one test changes are not seen by the next. The tests add
// their own windows.bed and then run the builder on all of it.
class RegionBatch : public testing::Test {
protected:
    void SetUp() override {
        folder_.write("genome.fa", genomeFasta());
        // The marks are spread over the three records, so that a window has to pick out those of
        // its own record. The third line is longer than a window and can only be seen in part.
        folder_.write("marks.bed", "chrA\t10\t12\tmajor:C\t0\t+\n"
                                   "chrA\t95\t96\tminor:s\t0\t-\n"
                                   "chrA\t150\t260\tbeside:t\t0\t.\n"
                                   "chrCG\t110\t111\tbeside:^\t0\t+\n"
                                   "odd:name\t4\t5\tbackbone:S\t0\t+\n");
        std::string calls;
        // Starts go up by 3 and so are even and odd in turn: even ones are a C and get +, odd ones
        // a G and get -. The coverage is 9 to 12, above the default limit of 5. Each start that
        // divides by 5 has 12.50 percent, below the low limit of 20, and gives no mark; the others
        // are closed.
        for (long start = 0; start < 200; start += 3)
            calls += methylLine(start, "m", start % 2 == 0 ? "+" : "-", 9 + start % 4,
                                start % 5 == 0 ? "12.50" : "75.00");
        // methylLine names its sequence "s".
        std::string named;
        // Puts chrCG in the place of the first character of each line: the piece copied begins
        // after that character and runs up to and including the line end. Each line must end with
        // a line break; without one, find returns npos, end + 1 wraps round to 0, and the loop
        // starts again from the front.
        for (std::size_t at = 0; at < calls.size();) {
            const std::size_t end = calls.find('\n', at);
            named += "chrCG" + calls.substr(at + 1, end + 1 - at - 1);
            at = end + 1;
        }
        folder_.write("calls.bed", named);
    }
    // Must be filled by SetUp before a test body uses it; the trailing files, views and books of a
    // run go in here too.
    TempDir folder_;
};

// Makes the six windows in one run and then each of them again in a run of its own, and compares
// the bytes. Each window takes 80 bases from the interval's start, whatever its end: 0 to 10 gives
// bases 1 to 80. A line without a name, or with ".", is named by record and first base, and the
// ":" in a record's name becomes an underscore in the file's name.
TEST_F(RegionBatch, EachViewIsTheWindowAloneWhateverTheThreads) {
    // Overlapping windows, one of every record, a window with no marks, names and none.
    folder_.write("windows.bed", "# promoters\n"
                                 "chrA\t0\t10\tfirst\n"
                                 "chrA\t50\t60\n"
                                 "chrA\t60\t61\tsecond\n"
                                 "odd:name\t20\t30\tempty-one\n"
                                 "chrCG\t100\t180\tcpg\n"
                                 "odd:name\t0\t20\t.\n");
    // Alone, a window takes the calls only where they are on its record: elsewhere the file
    // is taken for one of another genome.
    struct Expected {
        // The file the batch should write, then the argument that asks for the same window alone.
        // A record whose name holds a ":" stands in braces there, so that its own colon is not
        // read as the start of the stretch.
        const char* file;
        const char* alone;
        // Whether the run for the window alone also gets calls.bed; that is so only for chrCG.
        bool calls;
    };
    const Expected expected[] = {
        {"first.DPL", "genome.fa:chrA:1-80", false},
        {"chrA_51.DPL", "genome.fa:chrA:51-130", false},
        {"second.DPL", "genome.fa:chrA:61-140", false},
        {"empty-one.DPL", "genome.fa:{odd:name}:21-100", false},
        {"cpg.DPL", "genome.fa:chrCG:101-180", true},
        {"odd_name_1.DPL", "genome.fa:{odd:name}:1-80", false},
    };
    WorkingDirectory inside(folder_.path());
    // Each number of threads writes to a new folder, so the second round cannot pass on files left
    // by the first.
    for (const char* threads : {"1", "4"}) {
        const std::string out = std::string("views-") + threads + "/";
        BuildRun run = runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "marks.bed",
                                 "--marks", "calls.bed", "-j", threads, "-o", out});
        ASSERT_EQ(0, run.status) << run.err;
        // Exactly six names: nothing is missing, and no temporary file or backup is left.
        EXPECT_EQ(6u, filesIn(folder_.path() / out).size());
        for (const Expected& window : expected) {
            std::vector<std::string> alone{window.alone, "--marks", "marks.bed", "-o", "-"};
            // The calls are added after marks.bed, the same order of files as in the batch.
            if (window.calls)
                alone.insert(alone.end(), {"--marks", "calls.bed"});
            BuildRun single = runBuild(alone);
            ASSERT_EQ(0, single.status) << single.err;
            EXPECT_EQ(single.out, readFileBytes(folder_.file(out + window.file)))
                << window.file << " with -j " << threads;
        }
        EXPECT_NE(std::string::npos,
                  run.err.find("duplora-build: wrote 6 of 6 windows into '" + out + "': "))
            << run.err;
        // The window without marks is that of odd:name at bases 21 to 100, as the only mark on
        // that record is at base 5.
        EXPECT_NE(std::string::npos, run.err.find(" cells marked, 1 window with none\n"))
            << run.err;
    }
}

// Does the same comparison for marks taken from reads, where neighbouring windows can need the
// same reads. A thread that left out or counted twice a read lying across two windows would change
// a view, and the comparison with the single run would show it.
TEST(RegionBatchReads, EachViewIsTheWindowAloneWhateverTheThreads) {
    TempDir folder;
    const ManyReads fixture = manyReads(false);
    folder.write("genome.fa", fixture.fasta);
    writeBam(folder, "reads", fixture.sam);
    // Windows sharing reads, overlapping, touching, apart, on both records, one twice, and
    // not in the order of their positions.
    const char* const kWindows[][2] = {
        {"chrA", "100"}, {"chrA", "140"},  {"chrA", "220"}, {"chrA", "1000"}, {"chrB", "0"},
        {"chrB", "80"},  {"chrB", "600"},  {"chrA", "0"},   {"chrA", "150"},  {"chrB", "300"},
        {"chrA", "140"}, {"chrA", "1120"}, {"chrB", "379"}, {"chrA", "500"},
    };
    std::string bed;
    int number = 0;
    // The interval is one base long; the window still has 80 bases. The names count up in the
    // order of the table, which lets the loop below find the file for each entry.
    for (const auto& [record, start] : kWindows)
        bed += std::string(record) + "\t" + start + "\t" + std::to_string(std::stol(start) + 1) +
               "\tw" + std::to_string(++number) + "\n";
    folder.write("windows.bed", bed);
    WorkingDirectory inside(folder.path());
    // The filter threshold is tried as a fixed number and as auto. With auto too, the view from
    // the batch must be the one that a run on the single window gives.
    for (const char* threshold : {"0.6", "auto"}) {
        for (const char* threads : {"1", "8"}) {
            const std::string out = std::string("views-") + threshold + "-" + threads + "/";
            BuildRun run = runBuild({"genome.fa", "--regions", "windows.bed", "--filter-threshold",
                                     threshold, "--high", "60", "--low", "30", "--min-coverage", "1", "--reads",
                                     "reads.bam", "-j", threads, "-o", out});
            ASSERT_EQ(0, run.status) << run.err;
            // Counting starts again so that the names w1 to w14 fit the entries in each round.
            number = 0;
            for (const auto& [record, start] : kWindows) {
                // The BED start counts from 0 and the stretch in an argument from 1, so 100
                // becomes 101-180.
                const long first = std::stol(start) + 1;
                const std::string file = "w" + std::to_string(++number) + ".DPL";
                BuildRun single = runBuild(
                    {"genome.fa:" + std::string(record) + ":" + std::to_string(first) + "-" +
                         std::to_string(first + 79),
                     "--filter-threshold", threshold, "--high", "60", "--low", "30", "--min-coverage", "1", "--reads",
                     "reads.bam", "-o", "-"});
                ASSERT_EQ(0, single.status) << single.err;
                EXPECT_EQ(single.out, readFileBytes(folder.file(out + file)))
                    << file << " with -j " << threads << " at " << threshold;
            }
            EXPECT_NE(std::string::npos, run.err.find("wrote 14 of 14 windows")) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(", 0 windows with none")) << run.err;
        }
    }
}

// Starts duplora-build in the folder and kills it once the folder of views holds this many
// names (temporary or not), or lets it finish when it ends first.
void killBatchAt(const TempDir& folder, const std::vector<std::string>& arguments,
                 const std::string& views, std::size_t names) {
    // The strings in this vector own the memory that argv points to, so it must not change or go
    // away once the pointers are taken.
    std::vector<std::string> all{DUPLORA_BUILD_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    // execv finds the end of the arguments by this null pointer. The list is finished before fork,
    // which leaves the child little to do before it becomes the other program.
    argv.push_back(nullptr);
    const pid_t child = fork();
    // This returns from the helper only; the test that called it goes on.
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(folder.path().c_str()) == 0) {
            const int null = open("/dev/null", O_WRONLY);
            // The child's messages are dropped, as no one reads them and they would mix with the
            // test's own.
            dup2(null, 2);
            execv(argv[0], argv.data());
        }
        // Reached only when chdir or execv fails. _exit ends the child at once; a normal return
        // would let a second copy of the test program carry on with the remaining tests.
        _exit(127);
    }
    int status = 0;
    for (;;) {
        // With WNOHANG this does not wait: it returns the child's number only when the child has
        // ended, which has then also been collected, so there is nothing left to kill.
        if (waitpid(child, &status, WNOHANG) == child)
            return;
        // The folder may not exist yet, and files in it come and go while it is read. With an
        // error code the iterator becomes the end iterator instead of throwing, and the count is
        // simply made again in the next round.
        std::error_code ignored;
        std::size_t seen = 0;
        for (auto at = std::filesystem::directory_iterator(folder.path() / views, ignored);
             at != std::filesystem::directory_iterator(); at.increment(ignored))
            ++seen;
        if (seen >= names)
            break;
        // Polls without sleeping, since a pause could let the batch run far past the number of
        // names asked for.
        std::this_thread::yield();
    }
    // SIGKILL cannot be caught, so the builder gets no chance to finish a file or clean up.
    kill(child, SIGKILL);
    // Waits until the process is really gone, so that nothing is still being written when the test
    // reads the folder, and no dead child is left over.
    waitpid(child, &status, 0);
}

// Kills the batch at several moments and compares each view found with one from a run that was not
// disturbed. A view may be missing after a kill, but one that is there under its own name must be
// complete.
TEST(RegionBatchKilled, EveryViewInPlaceIsWholeAndTheSummaryCountsWhatIsThere) {
    TempDir folder;
    std::string genome = ">chrA\n";
    for (int line = 0; line < 600; ++line)
        genome += "GATTACACCGGTTACGATCGATCGGCTAGCTAGGATCCAGTCAGTCAGCTAGCATCGACTAGC\n";
    folder.write("genome.fa", genome);
    std::string bed;
    std::string marks;
    // The windows begin 90 bases apart and so do not overlap. Window number index has its one mark
    // in column index % 80 + 1, for example column 2 for window 81, so neighbouring views differ
    // and a mix-up would show.
    for (int index = 0; index < 400; ++index) {
        bed += "chrA\t" + std::to_string(index * 90) + "\t" + std::to_string(index * 90 + 1) + "\n";
        marks += "chrA\t" + std::to_string(index * 90 + index % 80) + "\t" +
                 std::to_string(index * 90 + index % 80 + 1) + "\tmajor:C\t0\t+\n";
    }
    folder.write("windows.bed", bed);
    folder.write("marks.bed", marks);
    const std::vector<std::string> arguments{"genome.fa", "--regions", "windows.bed", "--marks",
                                             "marks.bed", "-j", "4", "-o", "views/"};
    WorkingDirectory inside(folder.path());
    // The run to compare with goes to its end in a folder of its own.
    BuildRun whole = runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "marks.bed",
                               "-o", "whole/"});
    ASSERT_EQ(0, whole.status) << whole.err;
    // The kills fall at the first file, in between, and shortly before the end of the 400 windows.
    // If the batch ends before it can be killed, its views are compared all the same.
    for (std::size_t names : {1u, 40u, 129u, 200u, 390u}) {
        // Views of the round before would count towards the number of names and bring the kill too
        // early.
        std::filesystem::remove_all(folder.path() / "views");
        killBatchAt(folder, arguments, "views", names);
        for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "views")) {
            const std::string name = entry.path().filename().string();
            // A killed run can leave temporary files, which may be cut short; their names begin
            // this way, and no view's name does.
            if (name.starts_with(".duplora-"))
                continue;
            EXPECT_EQ(readFileBytes(folder.file("whole/" + name)),
                      readFileBytes(entry.path().string()))
                << name << " after a kill at " << names;
        }
    }
    // Run to its end, the summary counts the views in place.
    std::filesystem::remove_all(folder.path() / "views");
    BuildRun run = runBuild(arguments);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("wrote 400 of 400 windows")) << run.err;
    // A run that ends by itself leaves the views and nothing else, so temporary names would show
    // up in this count.
    EXPECT_EQ(400u, filesIn(folder.path() / "views").size());
}

TEST_F(RegionBatch, AWindowThatCannotBeMadeIsNamedAndTheOthersAreWritten) {
    folder_.write("windows.bed",
                  "chrA\t10\t20\t../up\n"  // not a safe name: its place names it
                  "chrA\t290\t300\tend\n"  // runs past the end
                  "chrZ\t10\t20\tz\n"      // no such record
                  "chrA\t30\t40\ta/b\n"
                  "chrA\t40\t50\tsame\n"
                  "chrA\t45\t50\tsame\n"     // its name is taken: its place names it
                  "chrA\t45\t46\tchrA_46\n"  // a name and a place taken
                  "chrA\t50\t51\tlast\n");
    WorkingDirectory inside(folder_.path());
    BuildRun run =
        runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "marks.bed", "-o", "views/"});
    EXPECT_EQ(1, run.status);
    // Takes the messages up to the final summary, so their order is checked as well: the windows
    // in the order of the BED, then the marks file. Of its 5 lines, those on chrCG and odd:name
    // belong to no window here.
    EXPECT_EQ("duplora-build: 'windows.bed', line 2 ('chrA\\t290\\t300\\tend'): the window "
              "chrA:291-370 runs past the end of 'chrA' (300 bases)\n"
              "duplora-build: 'windows.bed', line 3 ('chrZ\\t10\\t20\\tz'): the FASTA "
              "'genome.fa' has no record 'chrZ'\n"
              "duplora-build: 'windows.bed', line 7 ('chrA\\t45\\t46\\tchrA_46'): its file "
              "'chrA_46.DPL' is that of line 6\n"
              "duplora-build: 'marks.bed' (BED): 5 lines read once for all windows, 2 lines on "
              "sequences of no window\n",
              run.err.substr(0, run.err.find("duplora-build: wrote")));
    // Takes the last message without its prefix; "duplora-build: " is 15 characters long.
    EXPECT_EQ("3 windows could not be made (named above)\n",
              run.err.substr(run.err.rfind("duplora-build: ") + 15));
    EXPECT_EQ((std::set<std::string>{"chrA_11.DPL", "chrA_31.DPL", "same.DPL", "chrA_46.DPL",
                                     "last.DPL"}),
              filesIn(folder_.path() / "views"));
}

// Column 41 has 40 bases before it, so the window begins 40 before the middle base: 105 gives
// 65-144 and 101 gives 61-140. Of two middle bases the first is taken. The interval of bases 11 to
// 20 has its middle at 15, with 14 bases before it where 40 are needed, so 26 are missing and the
// window is refused rather than moved.
TEST_F(RegionBatch, CentredWindowsHaveTheIntervalsMiddleBaseAtColumn41) {
    folder_.write("windows.bed",
                  "chrA\t100\t110\teven\n"   // bases 101-110: the middle two are 105 and 106
                  "chrA\t100\t101\tone\n"    // base 101
                  "chrA\t10\t20\tearly\n");  // would start at base -24
    WorkingDirectory inside(folder_.path());
    BuildRun run = runBuild({"genome.fa", "--regions", "windows.bed", "--centre", "-o", "views/"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(
        std::string::npos,
        run.err.find("line 3 ('chrA\\t10\\t20\\tearly'): the window centred there would "
                     "start 26 bases before the first base of 'chrA'\n"))
        << run.err;
    for (const auto& [file, alone] : {std::pair{"even.DPL", "genome.fa:chrA:65-144"},
                                      std::pair{"one.DPL", "genome.fa:chrA:61-140"}}) {
        // The stretch in this argument is the expected window, so equal bytes prove where the
        // centred one begins.
        BuildRun single = runBuild({alone, "-o", "-"});
        EXPECT_EQ(single.out, readFileBytes(folder_.file(std::string("views/") + file))) << file;
    }
}

// A window that fails leaves the others alone, but a mistake in the marks file concerns every
// window, so nothing is written at all.
TEST_F(RegionBatch, ABadMarksLineStopsTheWholeRun) {
    folder_.write("windows.bed", "chrA\t0\t10\tfirst\n");
    // The first line is good, which shows that the number in the message is that of the bad line.
    folder_.write("bad.bed", "chrA\t10\t12\tmajor:C\nchrA\tten\t12\tmajor:C\n");
    folder_.write("table.txt", "30\t+\tmajor\tC\n");
    WorkingDirectory inside(folder_.path());
    BuildRun run =
        runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "bad.bed", "-o", "views/"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("duplora-build: 'bad.bed', line 2: the start 'ten' is not a whole number\n", run.err);
    // The folder has been made by now but must be empty: the marks are read and found bad before
    // the first view is written.
    EXPECT_TRUE(filesIn(folder_.path() / "views").empty());
    // A marks table gives only positions. That is enough for one window, but with many there is no
    // telling which record a position belongs to.
    run =
        runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "table.txt", "-o", "views/"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("duplora-build: 'table.txt', line 1: a marks table has no sequence column to tell "
              "which window a line is in: give BED or bedMethyl with many windows\n",
              run.err);
}

// First each figure of the batch is compared with the one drawn for the window alone, then the
// same windows are put in one PDF book. The second window has no name in the BED, so its files are
// called chrCG_11.
TEST_F(RegionBatch, FiguresComeStraightFromTheBuilderAsTheWindowAloneDrawsThem) {
    folder_.write("windows.bed", "chrCG\t100\t180\tcpg\nchrCG\t10\t20\n");
    WorkingDirectory inside(folder_.path());
    BuildRun run =
        runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "calls.bed", "--figure",
                  "figures/", "--format", "svg", "--palette", "-o", "views/"});
    ASSERT_EQ(0, run.status) << run.err;
    for (const auto& [file, alone] : {std::pair{"cpg", "genome.fa:chrCG:101-180"},
                                      std::pair{"chrCG_11", "genome.fa:chrCG:11-90"}}) {
        const std::string figure = std::string(file) + ".svg";
        // The single figure goes into the working folder and not into figures/, so it cannot
        // overwrite the one it is compared with.
        BuildRun single = runBuild({alone, "--marks", "calls.bed", "--figure", figure, "--palette",
                                    "-o", std::string(file) + ".dpl"});
        ASSERT_EQ(0, single.status) << single.err;
        const std::string drawn = readFileBytes(folder_.file("figures/" + figure));
        // Both files have the same name in different folders, and their bytes must be equal.
        EXPECT_EQ(readFileBytes(folder_.file(figure)), drawn) << figure;
        // Numbered from the window's reference position, with what the marks mean.
        EXPECT_NE(std::string::npos, drawn.find(">5mC \u2265 50 % (coverage \u2265 5)<")) << figure;
        EXPECT_NE(std::string::npos, drawn.find(">5mC \u2265 20 % (coverage \u2265 5)<")) << figure;
    }
    // The window begins at base 101, so a label 110 can only come from numbering by the record's
    // positions; numbered from 1 the window would end at 80.
    EXPECT_NE(std::string::npos, readFileBytes(folder_.file("figures/cpg.svg")).find(">110<"));

    // One book: a page per window in the BED's order, each holding its window's bases.
    run = runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "calls.bed", "--figure",
                    "book.pdf", "-j", "3", "-o", "views/"});
    ASSERT_EQ(0, run.status) << run.err;
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    ASSERT_TRUE(pdftotext) << "pdftotext is needed (Debian package poppler-utils)";
    const std::string dir = folder_.path().string();
    for (const auto& [page, view] :
         {std::pair{"1", "views/cpg.DPL"}, std::pair{"2", "views/chrCG_11.DPL"}}) {
        const std::string text =
            runProcess(*pdftotext, {"-f", page, "-l", page, "book.pdf", "-"}, dir).out;
        // Looks for the view's first record, the bases, in the text of the page. This ties page 1
        // to the first BED line and page 2 to the second, although three threads share the work.
        EXPECT_NE(std::string::npos, text.find(viewRecords(readFileBytes(folder_.file(view)))[0]))
            << "page " << page;
    }
    // Asking for a third page must fail, which shows that the book has two pages and no blank one
    // at its end.
    const std::string third =
        runProcess(*pdftotext, {"-f", "3", "-l", "3", "book.pdf", "-"}, dir).err;
    EXPECT_NE(std::string::npos, third.find("Wrong page range")) << third;
}

// The BED's name column titles each page and names it in the outline and the page list, also
// where it cannot name the files; the book the page list makes again holds the same names.
TEST_F(RegionBatch, BedNamesTitlePagesOutlineAndPageList) {
    // The first name has spaces and cannot name a file, so that view is called chrCG_101.DPL, but
    // the name still serves as a title. The "." stands for no name, and lacZ serves as both.
    folder_.write("windows.bed", "chrCG\t100\t180\tcpg island 1\nchrCG\t10\t20\t.\n"
                                 "chrA\t0\t80\tlacZ\n");
    WorkingDirectory inside(folder_.path());
    BuildRun run = runBuild({"genome.fa", "--regions", "windows.bed", "--marks", "calls.bed",
                             "--figure", "book.pdf", "--page-list", "-o", "views/"});
    ASSERT_EQ(0, run.status) << run.err;
    const std::string list = readFileBytes(folder_.file("views/pages.tsv"));
    // A line of the list begins with the view's file and its first base, and ends with the title
    // when there is one.
    EXPECT_NE(std::string::npos, list.find("chrCG_101.DPL\t101\t")) << list;
    EXPECT_NE(std::string::npos, list.find("\tcpg island 1\n")) << list;
    EXPECT_NE(std::string::npos, list.find("lacZ.DPL\t1\t")) << list;
    EXPECT_NE(std::string::npos, list.find("\tlacZ\n")) << list;
    EXPECT_NE(std::string::npos, list.find("chrCG_11.DPL\t11\t")) << list;

    // Draws the book a second time from the page list alone, without the BED, so titles can reach
    // it only through the list.
    ProcessResult listed = runExport({"--pages", "views/pages.tsv", "again.pdf"},
                                     folder_.path().string());
    ASSERT_EQ(0, listed.status) << listed.err;
    const std::optional<std::string> pdftohtml = findTool("pdftohtml");
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    ASSERT_TRUE(pdftohtml && pdftotext) << "poppler-utils is needed";
    const std::string dir = folder_.path().string();
    // Both books go through the same checks, which shows that the list lost no title.
    for (const char* book : {"book.pdf", "again.pdf"}) {
        const std::string xml =
            runProcess(*pdftohtml, {"-xml", "-i", "-q", "-stdout", book}, dir).out;
        // An entry is the name followed by the place, or the place alone when the BED gave no
        // name. The whole outline is compared, so the order and the page numbers count too.
        EXPECT_NE(std::string::npos, xml.find("<outline>\n"
                                              "<item page=\"1\">cpg island 1 chrCG:101-180</item>\n"
                                              "<item page=\"2\">chrCG:11-90</item>\n"
                                              "<item page=\"3\">lacZ chrA:1-80</item>\n"
                                              "</outline>"))
            << book << "\n"
            << xml;
        const std::string first = runProcess(*pdftotext, {"-f", "1", "-l", "1", book, "-"}, dir).out;
        // The name must be the first line of the page's text and not merely appear somewhere on
        // it.
        EXPECT_TRUE(first.starts_with("cpg island 1\n")) << book << "\n" << first;
        const std::string third = runProcess(*pdftotext, {"-f", "3", "-l", "3", book, "-"}, dir).out;
        EXPECT_TRUE(third.starts_with("lacZ\n")) << book << "\n" << third;
    }
}

// A view the batch replaces is kept as NAME~, as a single window's view is.
TEST_F(RegionBatch, AReplacedViewIsKeptAsABackup) {
    folder_.write("windows.bed", "chrA\t0\t80\tfirst\n");
    std::filesystem::create_directory(folder_.path() / "views");
    // An older file under the very name that the batch will give its first window.
    folder_.write("views/first.DPL", "edited by hand");
    const BuildRun run = runBuild({folder_.file("genome.fa"), "--regions",
                                   folder_.file("windows.bed"), "-o", folder_.file("views/")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("edited by hand", folder_.read("views/first.DPL~"));
    // The new file must be a full view of ten records, so the old text has been replaced and not
    // only copied.
    EXPECT_EQ(10u, viewRecords(folder_.read("views/first.DPL")).size());
}

// When no window can be made, no book and no page list is written: an old book and an old
// list stay as they were, not replaced by blank ones, and no temporary file is left.
TEST_F(RegionBatch, NoWindowMadeLeavesTheOldBookAndPageList) {
    // Both lines fail for different reasons: the genome has no chrZ, and a window from base 291
    // would end at 370, past the 300 bases of chrA.
    folder_.write("windows.bed", "chrZ\t0\t80\nchrA\t290\t300\n");
    std::filesystem::create_directory(folder_.path() / "views");
    folder_.write("views/pages.tsv", "the old list");
    folder_.write("old.pdf", "the old book");
    const BuildRun run =
        runBuild({folder_.file("genome.fa"), "--regions", folder_.file("windows.bed"), "-o",
                  folder_.file("views/"), "--figure", folder_.file("old.pdf"), "--page-list"});
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("the old book", folder_.read("old.pdf"));
    EXPECT_EQ("the old list", folder_.read("views/pages.tsv"));
    // The message gives the reason, so that an unchanged old book is not taken for a new one.
    EXPECT_NE(std::string::npos, run.err.find("old.pdf' is not written: no window was made"))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("wrote 0 of 2 windows")) << run.err;
    EXPECT_EQ((std::set<std::string>{"pages.tsv"}), filesIn(folder_.path() / "views"));
    // The full list of names shows that no temporary file is left. genome.fa.fai is the one new
    // name: the index of the FASTA file, written beside it by the run.
    EXPECT_EQ((std::set<std::string>{"calls.bed", "genome.fa", "genome.fa.fai", "marks.bed",
                                     "old.pdf", "views", "windows.bed"}),
              filesIn(folder_.path()));
}

// A book of more pages than a few parts hold, some windows failing among them: the same
// bytes (but for the date it was made) whatever the threads, a page for each window written
// in the BED's order, its outline naming them, and every failure named in the summary.
TEST_F(RegionBatch, TheBookIsTheSameWhateverTheThreadsWithFailedWindowsLeftOut) {
    std::string bed;
    std::vector<std::string> names;
    for (int line = 0; line < 150; ++line) {
        if (line % 37 == 5) {
            bed += "chrZ\t" + std::to_string(line) + "\t" + std::to_string(line + 80) + "\n";
            continue;
        }
        // The first 100 lines are windows on chrA and the other 50 on chrCG, where the start
        // begins at 0 again. All of them fit in their records, so only the chrZ lines can fail.
        const bool onA = line < 100;
        const int start = onA ? line : line - 100;
        const std::string record = onA ? "chrA" : "chrCG";
        // Each third line gets a name, so that titles with and without one are mixed in the book.
        const std::string name = line % 3 == 0 ? "w" + std::to_string(line) : "";
        bed += record + "\t" + std::to_string(start) + "\t" + std::to_string(start + 80) +
               (name.empty() ? "" : "\t" + name) + "\n";
        const std::string place =
            record + ":" + std::to_string(start + 1) + "-" + std::to_string(start + 80);
        names.push_back(name.empty() ? place : name + " " + place);
    }
    folder_.write("windows.bed", bed);
    WorkingDirectory inside(folder_.path());
    std::string books[2];
    const char* threads[] = {"1", "8"};
    for (int run = 0; run < 2; ++run) {
        const std::string book = std::string("book-") + threads[run] + ".pdf";
        const BuildRun built = runBuild({"genome.fa", "--regions", "windows.bed", "--marks",
                                         "calls.bed", "-j", threads[run], "--figure", book, "-o",
                                         std::string("views-") + threads[run] + "/"});
        EXPECT_EQ(1, built.status) << built.err;
        EXPECT_NE(std::string::npos, built.err.find("wrote 146 of 150 windows")) << built.err;
        EXPECT_NE(std::string::npos, built.err.find("4 windows could not be made")) << built.err;
        for (const char* line : {"6", "43", "80", "117"})
            EXPECT_NE(std::string::npos,
                      built.err.find(std::string("'windows.bed', line ") + line + " ('chrZ"))
                << line << "\n"
                << built.err;
        // The time of making is the one thing allowed to differ between two runs, so it is removed
        // before the comparison.
        books[run] = std::regex_replace(readFileBytes(folder_.file(book)),
                                        std::regex("/CreationDate \\(D:[0-9Z]+\\)"), "");
    }
    EXPECT_EQ(books[0], books[1]);

    const std::optional<std::string> pdftohtml = findTool("pdftohtml");
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    ASSERT_TRUE(pdftohtml && pdftotext) << "poppler-utils is needed";
    const std::string dir = folder_.path().string();
    std::string outline = "<outline>\n";
    // Page numbers count from 1 over the windows that were made, without gaps for the failed ones.
    for (std::size_t page = 0; page < names.size(); ++page)
        outline += "<item page=\"" + std::to_string(page + 1) + "\">" + names[page] + "</item>\n";
    outline += "</outline>";
    const std::string xml =
        runProcess(*pdftohtml, {"-xml", "-i", "-q", "-stdout", "book-8.pdf"}, dir).out;
    EXPECT_NE(std::string::npos, xml.find(outline)) << xml.substr(0, 2000);
    // Each page is its window's, across the parts' ends too.
    for (std::size_t page : {std::size_t(0), std::size_t(62), std::size_t(63), std::size_t(64),
                             std::size_t(127), names.size() - 1}) {
        const std::string number = std::to_string(page + 1);
        const std::string text =
            runProcess(*pdftotext, {"-f", number, "-l", number, "book-8.pdf", "-"}, dir).out;
        // The place is what follows the last space. A title without a name has no space; rfind
        // then returns npos, and adding 1 wraps it to 0, which takes the whole title.
        const std::string place = names[page].substr(names[page].rfind(' ') + 1);
        EXPECT_NE(std::string::npos, text.find(place + "\n")) << page << "\n" << text;
    }
}

// A book whose pages cannot be drawn fails alone: the views are all written, the book is not
// (nor is it said that no window was made), and no temporary file is left beside it.
TEST_F(RegionBatch, ABookThatCannotBeDrawnLeavesTheViewsAndNoTemporaryFile) {
    std::string bed;
    for (int line = 0; line < 70; ++line)
        bed += "chrA\t" + std::to_string(line) + "\t" + std::to_string(line + 80) + "\n";
    folder_.write("windows.bed", bed);
    // The book gets a folder of its own, so that a temporary file left beside it would be easy to
    // see.
    std::filesystem::create_directory(folder_.path() / "books");
    // Both rounds use the same views folder. The second one makes the same views again, and the
    // count of 70 must not grow, so no backups may appear either.
    for (const char* threads : {"1", "4"}) {
        const BuildRun run =
            runBuild({folder_.file("genome.fa"), "--regions", folder_.file("windows.bed"), "-j",
                      threads, "--width", "20mm", "--figure", folder_.file("books/book.pdf"), "-o",
                      folder_.file("views/")});
        EXPECT_EQ(1, run.status) << run.err;
        EXPECT_NE(std::string::npos,
                  run.err.find("cannot draw the book '" + folder_.file("books/book.pdf") +
                               "': its text would be too small at that --width"))
            << run.err;
        // Windows were made here, so the message for a batch without windows would give the wrong
        // reason.
        EXPECT_EQ(std::string::npos, run.err.find("no window was made")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("wrote 70 of 70 windows")) << run.err;
        EXPECT_EQ(70u, filesIn(folder_.path() / "views").size());
        EXPECT_TRUE(filesIn(folder_.path() / "books").empty());
    }
}

// A book that cannot be drawn says why, and only that: its windows were made.
TEST_F(RegionBatch, ABookThatCannotBeDrawnSaysWhyAndLeavesTheOldOne) {
    folder_.write("windows.bed", "chrA\t0\t80\nchrA\t100\t180\n");
    folder_.write("old.pdf", "the old book");
    std::string legend = "S=";
    // Sixty words make a legend of 300 letters and spaces, which cannot be drawn at a readable
    // size in a figure 40 mm wide.
    for (int word = 0; word < 60; ++word)
        legend += "long ";
    const BuildRun run = runBuild({folder_.file("genome.fa"), "--regions",
                                   folder_.file("windows.bed"), "-o", folder_.file("views/"),
                                   "--figure", folder_.file("old.pdf"), "--width", "40mm",
                                   "--legend", legend});
    EXPECT_EQ(1, run.status) << run.err;
    // The old book may be replaced only by a finished one, so a failed drawing must leave its
    // content unchanged.
    EXPECT_EQ("the old book", folder_.read("old.pdf"));
    EXPECT_NE(std::string::npos, run.err.find("old.pdf': its text would be too small at that "
                                              "--width\n"))
        << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("no window was made")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("wrote 2 of 2 windows")) << run.err;
}

// A disk that fills during the run: every window that cannot be written is named, the page
// list's own failure is said after them, and the summary counts the views and figures that
// are on the disk; no temporary file is left.
TEST_F(RegionBatch, AFullDiskNamesEveryFailureAndCountsWhatIsOnTheDisk) {
    // Only root may mount a file system; for other users the test is skipped and does not fail.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root";
    constexpr long kWindows = 40;
    std::string bed;
    // The last window begins at 195 and ends at 275, inside the 300 bases of chrA, so a failure
    // can only come from the disk.
    for (long window = 0; window < kWindows; ++window)
        bed +=
            "chrA\t" + std::to_string(window * 5) + "\t" + std::to_string(window * 5 + 80) + "\n";
    folder_.write("windows.bed", bed);
    const struct {
        const char* what;
        std::vector<std::string> options;
        // Null for the case with a page list, which makes no figures; the checks at the end choose
        // their branch by it.
        const char* figureExtension;
    } cases[] = {
        {"page list", {"--page-list"}, nullptr},
        {"figures", {"--figure", "figures/", "--format", "png"}, ".png"},
    };
    for (const auto& c : cases) {
        const std::string small = folder_.file(std::string("small-") + c.what);
        SmallFileSystem disk(small);
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(disk.failure());
        std::vector<std::string> arguments{
            folder_.file("genome.fa"), "--regions", folder_.file("windows.bed"), "-j", "1", "-o",
            small + "/views/"};
        // The folder for figures has to lie on the small disk as well, so its short form in the
        // table is replaced by the full path.
        for (const std::string& option : c.options)
            arguments.push_back(option == "figures/" ? small + "/figures/" : option);
        const BuildRun run = runBuild(arguments);
        EXPECT_EQ(1, run.status) << c.what << "\n" << run.err;
        // Counts the files with one extension and, on the way, checks that no temporary file is
        // left. Other files, such as a page list, are passed over in the count.
        const auto countIn = [](const std::string& folder, const char* extension) {
            long count = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                EXPECT_FALSE(entry.path().filename().string().starts_with(".duplora-"))
                    << entry.path();
                count += entry.path().extension() == extension;
            }
            return count;
        };
        const long views = countIn(small + "/views", ".DPL");
        // Some views must have been written and some not; otherwise the disk was full from the
        // start or never filled, and the checks below would prove nothing.
        ASSERT_GT(views, 0) << c.what;
        ASSERT_LT(views, kWindows) << c.what;
        long named = 0;
        // Counts the messages that name a BED line; the search goes on one character after each
        // find.
        for (std::size_t at = run.err.find("windows.bed', line "); at != std::string::npos;
             at = run.err.find("windows.bed', line ", at + 1))
            ++named;
        EXPECT_NE(std::string::npos,
                  run.err.find("wrote " + std::to_string(views) + " of 40 windows into"))
            << c.what << "\n"
            << run.err;
        if (c.figureExtension == nullptr) {
            // Each window without a view is named exactly once: with 25 views on the disk, 15
            // messages are expected.
            EXPECT_EQ(kWindows - views, named) << c.what << "\n" << run.err;
            EXPECT_NE(std::string::npos,
                      run.err.find("cannot write '" + small + "/views/pages.tsv': Disk full"))
                << run.err;
            EXPECT_NE(std::string::npos,
                      run.err.find(std::to_string(kWindows - views) +
                                   (kWindows - views == 1 ? " window" : " windows") +
                                   " could not be made (named above)"))
                << run.err;
        } else {
            // With figures a window counts as failed when its figure is missing, even if its view
            // was still written. So the number of messages follows the figures and not the views.
            const long figures = countIn(small + "/figures", c.figureExtension);
            EXPECT_EQ(kWindows - figures, named) << c.what << "\n" << run.err;
            EXPECT_NE(std::string::npos,
                      run.err.find("wrote " + std::to_string(figures) + " of 40 figures into"))
                << c.what << "\n"
                << run.err;
        }
    }
}

// Each command line has options that contradict each other or lack what they need. None of the
// files named is made here, so the refusal has to come from the arguments alone, before any input
// is opened: a missing file would give status 1 and another message.
TEST(RegionBatchUsage, OptionsThatMakeNoSenseTogether) {
    struct UsageCase {
        std::vector<std::string> arguments;
        // The middle part of the message; the check adds the program's name before it and the hint
        // about --help after it, and compares the whole text.
        const char* reason;
    };
    const UsageCase cases[] = {
        {{"g.fa", "--centre", "-o", "v.dpl"},
         "--centre is for many windows: give --regions WINDOWS.bed"},
        {{"g.fa", "-j", "2", "-o", "v.dpl"}, "-j is for many windows: give --regions WINDOWS.bed"},
        {{"g.fa", "--regions", "w.bed", "-j", "0", "-o", "v/"},
         "-j needs a number of threads from 1 to 256, not '0'"},
        {{"g.fa", "--regions", "w.bed", "--start", "5", "-o", "v/"},
         "--start is for one window; with --regions each BED line gives its own"},
        {{"g.fa", "--regions", "w.bed", "-o", "v.dpl"},
         "with --regions, -o names the folder the views go to, such as -o views/"},
        {{"g.fa", "--regions", "w.bed", "-o", "-"},
         "with --regions, -o names the folder the views go to, such as -o views/"},
        {{"g.fa", "--palette", "-o", "v.dpl"}, "--palette is for a figure: give --figure FILE"},
        {{"g.fa", "--figure", "f/", "-o", "v.dpl"},
         "--figure names an .svg, .pdf, .png or .html file for one window, not 'f/'"},
        {{"g.fa", "--regions", "w.bed", "--figure", "f.svg", "-o", "v/"},
         "with --regions, --figure names a .pdf book, an .html report or a folder, such as "
         "--figure figures/, not "
         "'f.svg'"},
        {{"g.fa", "--regions", "w.bed", "--figure", "f.pdf", "--format", "png", "-o", "v/"},
         "--format is for --figure DIR/; otherwise the extension tells the form"},
    };
    for (const UsageCase& c : cases) {
        BuildRun run = runBuild(c.arguments);
        EXPECT_EQ(2, run.status) << c.reason;
        EXPECT_EQ(std::string("duplora-build: ") + c.reason +
                      "\nTry 'duplora-build --help' for more information.\n",
                  run.err);
    }
}

}  // namespace
}  // namespace duplora
