// Several views at once: one PDF book, a page each, or a figure each in a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportProcess.h"
#include "export/ExportViews.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

using export_views::viewFileText;

// Three windows of their own bases and comments, one with a symbol.
struct BookView {
    // The name the view is written under in the test's folder. The part before the extension also
    // names its figure, so a.dpl gives a.png or a.svg.
    const char* file;
    // Each entry fills a window of 80: 40 + 40, 80, and 20 + 60. No two are alike, so a page drawn
    // from the wrong view cannot pass.
    std::string bases;
    const char* comment;
};

// Built at the first call and kept, so the reference stays valid. The order counts: the book test
// passes the files in this order and expects entry 0 on page 1.
const std::vector<BookView>& bookViews() {
    static const std::vector<BookView> views = {
        {"a.dpl", std::string(40, 'A') + std::string(40, 'C'), "chr1:1,001-1,080"},
        {"b.dpl", std::string(80, 'G'), "promoter of lacZ"},
        {"c.dpl", std::string(20, 'T') + std::string(60, 'A'), "chr2:5-84"},
    };
    return views;
}

class ExportBook : public testing::Test {
protected:
    // Writes the views afresh for each test, all with the same symbol rows: ten spaces and then C
    // put that code in column 11 of the first row, and the other seven rows are empty.
    void SetUp() override {
        const std::string rows[8] = {std::string(10, ' ') + "C", "", "", "", "", "", "", ""};
        for (const BookView& view : bookViews())
            folder_.write(view.file, viewFileText(view.bases, view.comment, rows));
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. Without the tool
    // the failure is recorded and the bare name returned, so the caller still gets a string.
    std::string tool(const char* name) {
        std::optional<std::string> found = findTool(name);
        EXPECT_TRUE(found) << name << " is needed (Debian package poppler-utils)";
        return found.value_or(name);
    }
    ProcessResult poppler(const char* name, const std::vector<std::string>& arguments) {
        return runProcess(tool(name), arguments, folder_.path().string());
    }
    // pdffonts' rows of fonts, below its two heading lines.
    std::vector<std::string> fonts(const std::string& pdf) {
        std::vector<std::string> rows;
        std::string text = poppler("pdffonts", {pdf}).out;
        for (std::size_t at = 0, line = 0; at < text.size(); ++line) {
            const std::size_t end = text.find('\n', at);
            if (line >= 2)
                rows.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return rows;
    }
    TempDir folder_;
};

TEST_F(ExportBook, EachViewIsAPageNamedByItsCommentWithTheFontsOnce) {
    const std::string dir = folder_.path().string();
    ProcessResult run = runExport({"a.dpl", "b.dpl", "c.dpl", "book.pdf"}, dir);
    ASSERT_EQ(0, run.status) << run.err;

    // The newline in the sought text ends the number, so a count of 30 would not match.
    EXPECT_NE(std::string::npos, poppler("pdfinfo", {"book.pdf"}).out.find("Pages:           3\n"));
    // The outline (bookmarks) as pdftohtml lists it, a page each, in order.
    const std::string xml = poppler("pdftohtml", {"-xml", "-i", "-q", "-stdout", "book.pdf"}).out;
    // The list is sought as one string, so a missing, extra or swapped entry fails the test.
    EXPECT_NE(std::string::npos, xml.find("<outline>\n"
                                          "<item page=\"1\">chr1:1,001-1,080</item>\n"
                                          "<item page=\"2\">promoter of lacZ</item>\n"
                                          "<item page=\"3\">chr2:5-84</item>\n"
                                          "</outline>"))
        << xml;
    // Pages count from 1 and views from 0: page 2 is checked against entry 1, whose 80 G must
    // stand unbroken in that page's text.
    for (std::size_t page = 1; page <= bookViews().size(); ++page) {
        const std::string number = std::to_string(page);
        const std::string text =
            poppler("pdftotext", {"-f", number, "-l", number, "book.pdf", "-"}).out;
        EXPECT_NE(std::string::npos, text.find(bookViews()[page - 1].bases)) << "page " << page;
        EXPECT_NE(std::string::npos, text.find(bookViews()[page - 1].comment)) << "page " << page;
    }
    // The book names each font as often as one page alone does: once.
    ASSERT_EQ(0, runExport({"a.dpl", "alone.pdf"}, dir).status);
    const std::vector<std::string> book = fonts("book.pdf");
    // Without this, two empty lists would count as equal below.
    EXPECT_FALSE(book.empty());
    // Only the counts are compared, because pdffonts' rows also hold object numbers, which can
    // differ between the two files.
    EXPECT_EQ(fonts("alone.pdf").size(), book.size());
}

TEST_F(ExportBook, AFolderTakesAFigureOfEachViewAsTheViewAloneMakesIt) {
    const std::string dir = folder_.path().string();
    for (const char* format : {"png", "svg"}) {
        // Nothing here creates the folder figures, so the first run has to. The second run, for
        // svg, finds it there with the png files and must accept it.
        ProcessResult run =
            runExport({"a.dpl", "b.dpl", "-o", "figures", "--format", format, "--palette"}, dir);
        ASSERT_EQ(0, run.status) << run.err;
        for (const char* stem : {"a", "b"}) {
            const std::string name = std::string(stem) + "." + format;
            // The figure made alone goes beside the views, so a.png and figures/a.png both remain
            // to be compared. Comparing bytes works only while a figure holds nothing that changes
            // from run to run.
            ASSERT_EQ(0, runExport({std::string(stem) + ".dpl", name, "--palette"}, dir).status);
            EXPECT_EQ(readFileBytes(folder_.file(name)),
                      readFileBytes(folder_.file("figures/" + name)))
                << name;
        }
    }
}

TEST_F(ExportBook, APageListNumbersAndLabelsEachPageAsTheViewAloneWithThoseOptions) {
    const std::string dir = folder_.path().string();
    std::filesystem::create_directory(folder_.path() / "lists");
    // The views are named from the list's own folder, hence the ../ although the program runs one
    // level up. The backslash keeps the comma inside the legend text instead of starting another
    // entry, and the second line leaves its legend empty.
    folder_.write("lists/pages.tsv", "../b.dpl\t1201\tC=DMS protection\\, strong\n../a.dpl\t7\t\n");
    ASSERT_EQ(0, runExport({"--pages", "lists/pages.tsv", "book.pdf"}, dir).status);
    ASSERT_EQ(0, runExport({"b.dpl", "b.pdf", "--first-base", "1201", "--legend",
                            "C=DMS protection\\, strong"},
                           dir)
                     .status);
    ASSERT_EQ(0, runExport({"a.dpl", "a.pdf", "--first-base", "7"}, dir).status);
    const auto text = [&](const std::string& pdf, const char* page) {
        return poppler("pdftotext", {"-f", page, "-l", page, pdf, "-"}).out;
    };
    EXPECT_EQ(text("b.pdf", "1"), text("book.pdf", "1"));
    // With 1201 as the first base, the first multiple of ten is 1210; with 7, on the second page,
    // it is 10.
    EXPECT_NE(std::string::npos, text("book.pdf", "1").find("\n1210\n"));
    EXPECT_NE(std::string::npos, text("book.pdf", "1").find("DMS protection, strong"));
    EXPECT_EQ(text("a.pdf", "1"), text("book.pdf", "2"));
    EXPECT_NE(std::string::npos, text("book.pdf", "2").find("\n10\n"));

    folder_.write("lists/bad.tsv", "../a.dpl\t7\t\n../b.dpl 1201\n");
    const ProcessResult bad = runExport({"--pages", "lists/bad.tsv", "bad.pdf"}, dir);
    EXPECT_EQ(1, bad.status);
    EXPECT_EQ("duplora-export: 'lists/bad.tsv', line 2: not a page: write the view, its first "
              "base and its legend split by tabs\n",
              bad.err);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "bad.pdf"));
}

// A list that names no view makes no book: an old book of the name stays as it was, and no
// temporary file is left. A list larger than any list of windows is refused before it is
// read.
TEST_F(ExportBook, AListOfNoPageOrTooLargeLeavesTheOldBook) {
    const std::string dir = folder_.path().string();
    folder_.write("book.pdf", "the old book");
    folder_.write("empty.tsv", "");
    folder_.write("huge.tsv", "");
    // Growing the empty file sets its size without writing the data: 256 << 20 is 268435456 bytes,
    // and the one more puts it just over the limit.
    ASSERT_EQ(0, ::truncate(folder_.file("huge.tsv").c_str(), (256 << 20) + 1));
    const struct {
        std::vector<std::string> arguments;
        const char* err;
    } cases[] = {
        {{"--pages", "empty.tsv", "book.pdf"},
         "duplora-export: cannot write 'book.pdf': the page lists name no view, and a book "
         "needs a page\n"},
        {{"--pages", "empty.tsv", "--pages", "empty.tsv", "book.pdf"},
         "duplora-export: cannot write 'book.pdf': the page lists name no view, and a book "
         "needs a page\n"},
        {{"--pages", "huge.tsv", "book.pdf"},
         "duplora-export: cannot read the page list 'huge.tsv': it is larger than 256 MB: is it "
         "a page list?\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = runExport(c.arguments, dir);
        EXPECT_EQ(1, run.status) << c.err;
        EXPECT_EQ(c.err, run.err);
        EXPECT_EQ("the old book", folder_.read("book.pdf"));
        // The full listing would show any leftover temporary file.
        EXPECT_EQ((std::vector<std::string>{"a.dpl", "b.dpl", "book.pdf", "c.dpl", "empty.tsv",
                                            "huge.tsv"}),
                  folderListing(dir));
    }
}

TEST_F(ExportBook, SeveralViewsNeedABookOrAFolder) {
    struct UsageCase {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // No pages.tsv is written in this test, so these complaints must come from the command line
    // alone, before a list is opened. That is also why the status is 2 here and 1 for a bad list.
    const UsageCase cases[] = {
        {{"a.dpl", "b.dpl", "book.svg"},
         "several views make one .pdf book, or a figure each with -o DIR, not 'book.svg'"},
        {{"a.dpl", "b.dpl", "book.pdf", "--plot"},
         "a book of several views holds figures, not the plot"},
        {{"a.dpl", "-o", "figures", "--format", "hpg"},
         "--format takes svg, pdf or png, not 'hpg'"},
        {{"a.dpl", "a.svg", "--format", "png"},
         "--format is for -o DIR; otherwise the output's extension tells the form"},
        {{"--pages", "pages.tsv", "a.dpl", "book.pdf"},
         "--pages takes one .pdf book after it, and no view files"},
        {{"--pages", "pages.tsv", "book.pdf", "--first-base", "5"},
         "--first-base is not for --pages: the list numbers each page"},
    };
    for (const UsageCase& c : cases) {
        ProcessResult run = runExport(c.arguments, folder_.path().string());
        EXPECT_EQ(2, run.status) << c.reason;
        EXPECT_EQ(std::string("duplora-export: ") + c.reason +
                      "\nTry 'duplora-export --help' for more information.\n",
                  run.err);
    }
}

}  // namespace
}  // namespace duplora
