// A PDF book: pages drawn in parts, by one thread or several at once, joined in order, each
// page with its outline entry and its label. qpdf reads the books back without recovery (a
// wrong cross-reference table fails), poppler's tools give back their text and outline.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>

#include "core/ViewInfo.h"
#include "export/ExportProcess.h"
#include "figure/FigureBook.h"
#include "figure/FigureExport.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Names that PDF strings must escape or write in UTF-16, an empty one (named by its number)
// and plain ones.
std::string pageName(int page) {
    switch (page % 5) {
    case 0:
        return "plain " + std::to_string(page);
    case 1:
        return "5mC \u2265 50 % (coverage) " + std::to_string(page);
    case 2:
        return "back\\slash ) unbalanced ( " + std::to_string(page);
    case 3:
        return "";
    default:
        return "lacZ chrA:1,001-1,080 #" + std::to_string(page);
    }
}

// The figure of a window whose comment line names its page.
FigureLayout pageLayout(int page) {
    ViewInfo view;
    const std::string bases = "GATTACA";
    for (int index = 0; index < 80; ++index)
        view.forwardStrand += bases[(index + page) % bases.size()];
    for (char base : view.forwardStrand)
        view.reverseStrand += base == 'A' ? 'T' : base == 'T' ? 'A' : base == 'G' ? 'C' : 'G';
    view.commentLine = "window " + std::to_string(page);
    return viewFigureLayout(view, FigureOptions{});
}

// The book's bytes but its date of making.
std::string withoutDate(std::string bytes) {
    return std::regex_replace(bytes, std::regex("/CreationDate \\(D:[0-9Z]+\\)"), "");
}

// Every page's label and outline entry, read back through qpdf.
struct ReadBook {
    int pages = 0;
    std::vector<std::string> labels;
    std::vector<std::string> titles;
    std::vector<int> destinations;
    std::string title;
    std::string creator;
};

ReadBook readBook(const std::string& bytes) {
    QPDF qpdf;
    qpdf.setAttemptRecovery(false);
    qpdf.processMemoryFile("book", bytes.data(), bytes.size());
    ReadBook read;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(qpdf).getAllPages();
    read.pages = static_cast<int>(pages.size());
    QPDFPageLabelDocumentHelper labels(qpdf);
    for (int page = 0; page < read.pages; ++page)
        read.labels.push_back(labels.getLabelForPage(page).getKey("/P").getUTF8Value());
    QPDFOutlineDocumentHelper outline(qpdf);
    for (QPDFOutlineObjectHelper& entry : outline.getTopLevelOutlines()) {
        read.titles.push_back(entry.getTitle());
        const QPDFObjGen target = entry.getDestPage().getObjGen();
        int found = -1;
        for (int page = 0; page < read.pages; ++page)
            if (pages[page].getObjectHandle().getObjGen() == target)
                found = page;
        read.destinations.push_back(found);
    }
    QPDFObjectHandle info = qpdf.getTrailer().getKey("/Info");
    read.title = info.getKey("/Title").getUTF8Value();
    read.creator = info.getKey("/Creator").getUTF8Value();
    EXPECT_FALSE(qpdf.anyWarnings());
    return read;
}

// More pages than two parts hold, the last part short.
constexpr int kPages = 2 * FigureBook::kPartPages + 7;

TEST(FigureBook, PartsDrawnByThreadsAtOnceMakeTheBookDrawnPageByPage) {
    std::vector<FigureLayout> layouts;
    for (int page = 0; page < kPages; ++page)
        layouts.push_back(pageLayout(page));

    std::string inOrder;
    FigureBook serial([&](std::string_view bytes) { inOrder.append(bytes); });
    for (int page = 0; page < kPages; ++page)
        serial.addPage(layouts[page], pageName(page));
    serial.finish();

    // Parts of the same pages drawn by threads of their own at once, each in its own font,
    // finished in the threads and joined in order; an empty part adds nothing.
    std::string joined;
    FigureBook book([&](std::string_view bytes) { joined.append(bytes); });
    std::vector<std::optional<BookPart>> parts((kPages + FigureBook::kPartPages - 1) /
                                               FigureBook::kPartPages);
    std::vector<std::thread> threads;
    for (std::size_t part = 0; part < parts.size(); ++part)
        threads.emplace_back([&, part] {
            const BookFont font = book.threadFont();
            BookPart drawn(font);
            const int first = static_cast<int>(part) * FigureBook::kPartPages;
            for (int page = first; page < kPages && page < first + FigureBook::kPartPages; ++page)
                drawn.addPage(layouts[page], pageName(page));
            drawn.finish();
            parts[part] = std::move(drawn);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::optional<BookPart>& part : parts) {
        book.addPart(std::move(*part));
        book.addPart(BookPart());
    }
    EXPECT_EQ(kPages, book.pages());
    book.finish();

    EXPECT_EQ(withoutDate(inOrder), withoutDate(joined));
    EXPECT_NE(withoutDate(joined), joined) << "the book has a date of making";
}

TEST(FigureBook, EachPageHasItsNameInTheOutlineAndAsItsLabel) {
    TempDir folder;
    std::string bytes;
    FigureBook book([&](std::string_view written) { bytes.append(written); });
    // Pages drawn one by one around a part drawn apart: the part follows the pages before it.
    for (int page = 0; page < 10; ++page)
        book.addPage(pageLayout(page), pageName(page));
    BookPart part;
    for (int page = 10; page < kPages; ++page)
        part.addPage(pageLayout(page), pageName(page));
    book.addPart(std::move(part));
    book.addPage(pageLayout(kPages), pageName(kPages));
    book.finish();

    const ReadBook read = readBook(bytes);
    ASSERT_EQ(kPages + 1, read.pages);
    ASSERT_EQ(std::size_t(kPages + 1), read.titles.size());
    for (int page = 0; page <= kPages; ++page) {
        const std::string name =
            pageName(page).empty() ? "page " + std::to_string(page + 1) : pageName(page);
        EXPECT_EQ(name, read.labels[page]) << page;
        EXPECT_EQ(name, read.titles[page]) << page;
        EXPECT_EQ(page, read.destinations[page]) << page;
    }
    EXPECT_EQ("DUPLORA figures", read.title);
    EXPECT_EQ("duplora-export", read.creator);

    // poppler agrees: the outline's pages, and each page's own figure.
    folder.write("book.pdf", bytes);
    const std::optional<std::string> pdftohtml = findTool("pdftohtml");
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    ASSERT_TRUE(pdftohtml && pdftotext) << "poppler-utils is needed";
    const std::string dir = folder.path().string();
    const std::string xml =
        runProcess(*pdftohtml, {"-xml", "-i", "-q", "-stdout", "book.pdf"}, dir).out;
    for (int page : {1, 64, 65, kPages + 1})
        EXPECT_NE(std::string::npos, xml.find("<item page=\"" + std::to_string(page) + "\">"))
            << page;
    for (int page : {0, 9, 10, 73, kPages}) {
        const std::string number = std::to_string(page + 1);
        const std::string text =
            runProcess(*pdftotext, {"-f", number, "-l", number, "book.pdf", "-"}, dir).out;
        EXPECT_NE(std::string::npos, text.find("window " + std::to_string(page) + "\n"))
            << page << "\n"
            << text;
    }
}

}  // namespace
}  // namespace duplora
