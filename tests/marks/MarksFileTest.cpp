/*
 * Checks how a whole marks file is read into the rows of a window, both as a stream of lines and
 * through a tabix index. The tests compare the rows, the counts in the report and the place and
 * reason carried by MarksFileFailure. The ReadIndexedMarks fixture writes BED text, compresses it
 * with bgzip and then indexes it with tabix, keeping the plain copy so that both ways of reading
 * can be set side by side.
 */
#include "marks/MarksFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// The window of a named record: chr2 from 1,000,101 to 1,000,180.
const MarksWindow kChr2Window{"chr2", 1000101, 80, {}};

// Gives the eight rows as numbered lines without their trailing blanks, so an empty row shows as
// its number and a colon.
std::string rowsText(const MarkedRows& rows) {
    std::string text;
    for (int row = 1; row <= 8; ++row) {
        std::string line = rows.row(row);
        // For a row of blanks only, find_last_not_of gives npos; adding 1 wraps it to 0 and the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += std::to_string(row) + ":" + line + "\n";
    }
    return text;
}

TEST(ReadMarksFile, ANamedWindowTakesTheLinesOfItsSequenceOnly) {
    MarkedRows rows(kChr2Window.firstPosition, kChr2Window.length);
    // Each line tries one edge. The second is position 1,000,100, just before the window; the
    // third is its first cell. chr22 merely begins with chr2 and must count as another sequence.
    // The last covers 1,000,180 and 1,000,181: the first falls in column 80 and the second
    // outside.
    MarksFileReport report = readMarksText("marks.bed",
                                           "chr1\t1000100\t1000101\tmajor:C\t0\t+\n"
                                           "chr2\t1000099\t1000100\tmajor:C\t0\t+\n"
                                           "chr2\t1000100\t1000101\tmajor:C\t0\t+\n"
                                           "chr22\t1000100\t1000101\tbeside:C\t0\t+\n"
                                           "chr2\t1000179\t1000181\tminor:s\t0\t-\n",
                                           MarksSettings{}, kChr2Window, rows);
    EXPECT_EQ("1:\n2:\n3:C\n4:\n5:\n6:\n7:\n8:" + std::string(79, ' ') + "s\n", rowsText(rows));
    EXPECT_EQ(5, report.count.linesRead);
    EXPECT_EQ(2, report.count.marksPlaced);
    EXPECT_EQ(2, report.count.outsideWindow);
    EXPECT_EQ(2, report.count.otherSequenceLines);
}

TEST(ReadMarksFile, LinesOfOtherSequencesOnlyAreAMistake) {
    MarkedRows rows(kChr2Window.firstPosition, kChr2Window.length);
    try {
        readMarksText("marks.bed", "# calls\nchr1\t10\t20\tmajor:C\nchrX\t30\t40\tmajor:C\n",
                      MarksSettings{}, kChr2Window, rows);
        FAIL() << "no failure";
    } catch (const MarksFileFailure& failure) {
        EXPECT_EQ("", failure.where);
        EXPECT_EQ("none of its lines is on 'chr2' (line 2 is on 'chr1')", failure.reason);
    }
    // A file without data lines is no mistake: it has no marks.
    MarksFileReport report =
        readMarksText("empty.bed", "# nothing yet\n", MarksSettings{}, kChr2Window, rows);
    EXPECT_TRUE(report.empty);
}

// Needs the bgzip and tabix programs. When either is missing the assertion in SetUp fails and the
// test body does not run, so the bodies may dereference both optionals.
class ReadIndexedMarks : public testing::Test {
protected:
    void SetUp() override {
        bgzip_ = findTool("bgzip");
        tabix_ = findTool("tabix");
        ASSERT_TRUE(bgzip_ && tabix_) << "bgzip and tabix are needed (Debian package tabix)";
    }
    // Writes the BED text compressed and indexed beside its plain copy; gives the .gz name.
    std::string indexed(const std::string& name, const std::string& text) {
        folder_.write(name, text);
        const std::string dir = folder_.path().string();
        // The -k option keeps the plain file beside the compressed one, which the comparison of
        // the two reads needs. EXPECT is used because a fatal assertion cannot stand in a function
        // that returns a value.
        EXPECT_EQ(0, runProcess(*bgzip_, {"-k", "-f", name}, dir).status);
        // Runs after bgzip because tabix indexes the compressed file. Tabix also needs the lines
        // of a sequence together and sorted by start, so the texts given here keep that order.
        EXPECT_EQ(0, runProcess(*tabix_, {"-f", "-p", "bed", name + ".gz"}, dir).status);
        return folder_.file(name + ".gz");
    }
    TempDir folder_;
    std::optional<std::string> bgzip_;
    std::optional<std::string> tabix_;
};

// Three sequences cover the same stretch of positions with different places and symbols, so a read
// that mixed up the sequences would give other rows.
TEST_F(ReadIndexedMarks, SeveralSequencesGiveTheRowsOfTheStreamedRead) {
    std::string bed;
    for (long start = 999900; start < 1000400; start += 3)
        bed += "chr1\t" + std::to_string(start) + "\t" + std::to_string(start + 2) +
               "\tmajor:C\t0\t+\n";
    // Steps of 5 alternate even and odd starts, so the lines switch between the backbone on the
    // reverse strand and the minor groove with no strand chosen.
    for (long start = 999900; start < 1000400; start += 5)
        bed += "chr2\t" + std::to_string(start) + "\t" + std::to_string(start + 4) +
               (start % 2 ? "\tminor:c\t0\t.\n" : "\tbackbone:S\t0\t-\n");
    for (long start = 999900; start < 1000400; start += 4)
        bed += "chr3\t" + std::to_string(start) + "\t" + std::to_string(start + 1) +
               "\tbeside:t\t0\t+\n";
    const std::string gz = indexed("marks.bed", bed);

    MarkedRows plainRows(kChr2Window.firstPosition, kChr2Window.length);
    MarksFileReport plain =
        readMarksFile(folder_.file("marks.bed"), MarksSettings{}, kChr2Window, plainRows);
    MarkedRows indexedRows(kChr2Window.firstPosition, kChr2Window.length);
    MarksFileReport throughIndex = readMarksFile(gz, MarksSettings{}, kChr2Window, indexedRows);
    EXPECT_FALSE(plain.indexed);
    EXPECT_TRUE(throughIndex.indexed);
    EXPECT_EQ(rowsText(plainRows), rowsText(indexedRows));
    EXPECT_EQ(plain.count.marksPlaced, throughIndex.count.marksPlaced);
    EXPECT_EQ(plain.count.inConflict, throughIndex.count.inConflict);
    // Only the lines of chr2 that reach the window or the query's margin of a base on each
    // side: the intervals that start at 1,000,100 to 1,000,180, every 5 bases.
    EXPECT_EQ(17, throughIndex.count.linesRead);
    // The streamed read goes past the lines of chr1 and chr3, but the query through the index does
    // not return them.
    EXPECT_EQ(0, throughIndex.count.otherSequenceLines);
    EXPECT_NE(std::string::npos, rowsText(indexedRows).find("2:"));
}

TEST_F(ReadIndexedMarks, AnIndexWithoutTheSequenceOrWithManyForAGcgFileIsAMistake) {
    const std::string gz = indexed("marks.bed", "chr1\t10\t20\tmajor:C\nchr3\t10\t20\tmajor:C\n");
    struct IndexCase {
        MarksWindow window;
        const char* reason;
    };
    // The first window names a sequence that the index lacks. The second has no name, and with two
    // sequences in the index there is no telling which is meant.
    const IndexCase cases[] = {
        {kChr2Window, "none of its lines is on 'chr2' (its index names 'chr1', 'chr3')"},
        {MarksWindow{"", 1, 80, {}},
         "its index names 2 sequences ('chr1', 'chr3'): a GCG sequence has no name to choose one"},
    };
    for (const IndexCase& c : cases) {
        MarkedRows rows(c.window.firstPosition, c.window.length);
        try {
            readMarksFile(gz, MarksSettings{}, c.window, rows);
            // Does not leave the test, so the remaining case still runs.
            ADD_FAILURE() << "no failure: " << c.reason;
        } catch (const MarksFileFailure& failure) {
            EXPECT_EQ(c.reason, failure.reason);
        }
    }
}

// A line fetched through the index is identified by its own text, with each tab written as a
// backslash and t, where the streamed read tells a line number.
TEST_F(ReadIndexedMarks, ABadLineFromTheIndexIsQuoted) {
    const std::string gz = indexed("marks.bed", "chr2\t1000100\t1000101\tmajor:C\t0\t+\n"
                                                "chr2\t1000110\t1000111\tmajor:Q\t0\t+\n");
    MarkedRows rows(kChr2Window.firstPosition, kChr2Window.length);
    try {
        readMarksFile(gz, MarksSettings{}, kChr2Window, rows);
        FAIL() << "no failure";
    } catch (const MarksFileFailure& failure) {
        EXPECT_EQ("the line 'chr2\\t1000110\\t1000111\\tmajor:Q\\t0\\t+' (read through "
                  "the index)",
                  failure.where);
        EXPECT_EQ("unknown symbol 'Q' in the name 'major:Q': use one of C c S s t ^",
                  failure.reason);
    }
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// A relative name that looks like a URL to htslib ("data:" would be read as its own text)
// is still the local file.
TEST_F(ReadIndexedMarks, ARelativeNameLikeAUrlIsTheLocalFile) {
    std::string bed;
    for (long start = 1000100; start < 1000180; start += 10)
        bed += "chr2\t" + std::to_string(start) + "\t" + std::to_string(start + 1) +
               "\tmajor:C\t0\t+\n";
    const std::filesystem::path gz = indexed("marks.bed", bed);
    // The file and its .tbi are renamed alike, because the index is looked for under the name of
    // the file with its ending added.
    std::filesystem::rename(gz, folder_.path() / "data:marks.bed.gz");
    std::filesystem::rename(gz.string() + ".tbi", folder_.path() / "data:marks.bed.gz.tbi");
    // The name has to be relative for its start to look like a scheme, so the read happens from
    // inside the folder.
    WorkingDirectory inFolder(folder_.path());
    MarkedRows rows(kChr2Window.firstPosition, kChr2Window.length);
    MarksFileReport report = readMarksFile("data:marks.bed.gz", MarksSettings{}, kChr2Window, rows);
    EXPECT_TRUE(report.indexed);
    // Starts 1,000,100 to 1,000,170 in steps of 10 give eight marks of one base, all inside the
    // window.
    EXPECT_EQ(8, report.count.marksPlaced);
}

}  // namespace
}  // namespace duplora
