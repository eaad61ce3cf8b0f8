#include "figure/FigureHtml.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ViewInfo.h"
#include "figure/FigureExport.h"

namespace duplora {
namespace {

// A view of 80 bases whose rows are empty but for the marks that a test puts in.
ViewInfo emptyView(char forward, char reverse) {
    ViewInfo view;
    view.forwardStrand = std::string(80, forward);
    view.reverseStrand = std::string(80, reverse);
    for (int row = 1; row <= kModificationRowCount; ++row)
        view.modificationRow(row) = std::string(80, ' ');
    return view;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PageText, KeepsWellFormedTextAndWritesEveryOtherByteAsItsNumber) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain <b>&\"'", "plain <b>&\"'"},
        {"caf\xC3\xA9 \xE2\x89\xA5", "caf\xC3\xA9 \xE2\x89\xA5"},
        {"\x80\xFF", "\\x80\\xFF"},
        {"a\x1B[2Jb\x7F", "a\\x1B[2Jb\\x7F"},
        {"\xC3", "\\xC3"},
        {"x\xEF\xBF\xBEy", "x\\xEF\\xBF\\xBEy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, pageText(c.bytes)) << c.bytes;
}

TEST(ScriptJsonString, NoTextCanCloseTheScriptItStandsIn) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"</script><script>alert(1)</script>",
         "\"\\u003C/script\\u003E\\u003Cscript\\u003Ealert(1)\\u003C/script\\u003E\""},
        {"<!-- a & b", "\"\\u003C!-- a \\u0026 b\""},
        {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
        {"tab\there\nline", "\"tab\\u0009here\\u000Aline\""},
        {"\xE2\x80\xA8 \xE2\x80\xA9 \xE2\x80\xA6", "\"\\u2028 \\u2029 \xE2\x80\xA6\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.json, scriptJsonString(c.text)) << c.text;
}

// What a file or the command line gave stands in the page as text wherever it goes: the
// figure's texts and titles, the marks' data, the page's title and the report's table.
TEST(FigureHtml, HostileTextsStandAsTextInEveryPartOfThePage) {
    const std::string hostile = "</svg></script><script>window.pwned=1</script>\"'\x80\xFF";
    ViewInfo view = emptyView('A', 'T');
    view.commentLine = "</svg><script>x</script>";
    view.modificationRow(2)[4] = 'C';
    FigureOptions options;
    options.figure.legend = {{'C', "</svg><script>legend</script>", std::nullopt}};
    ReportWindow window = viewReportWindow(view, options, hostile);
    window.record = hostile;
    window.origins.origins.push_back({hostile, hostile, hostile, {{hostile, hostile}}, 50.0});
    window.origins.placed.push_back({2, 5, 'C', 0, {{hostile, hostile}}});

    const std::string page = figureHtml(window);
    EXPECT_EQ(2u, countOf(page, "<script"));
    EXPECT_EQ(2u, countOf(page, "</script>"));
    EXPECT_EQ(1u, countOf(page, "</svg>"));
    EXPECT_EQ(0u, countOf(page, "pwned=1</"));
    EXPECT_EQ(0u, countOf(page, "\x80\xFF"));
    EXPECT_NE(std::string::npos, page.find("\\\\x80\\\\xFF"));
    EXPECT_NE(std::string::npos, page.find("&lt;/svg&gt;"));

    std::string report;
    FigureReport many([&report](std::string_view bytes) { report += bytes; }, hostile);
    many.addWindow(window);
    many.addWindow(window);
    many.finish();
    // One group of windows, the table's rows and the script.
    EXPECT_EQ(3u, countOf(report, "<script"));
    EXPECT_EQ(0u, countOf(report, "</svg>"));
    EXPECT_EQ(0u, countOf(report, "\x80\xFF"));
    EXPECT_NE(std::string::npos, report.find("<title>&lt;/svg&gt;&lt;/script&gt;"));
}

// The marks are numbered, and given their order for the keyboard, by base and then by row,
// whatever order the rows are drawn in.
TEST(FigureHtml, MarksAreNumberedInTheReferencesOrder) {
    ViewInfo view = emptyView('C', 'G');
    view.modificationRow(8)[2] = 'C';
    view.modificationRow(1)[9] = 'c';
    view.modificationRow(3)[2] = 'S';
    const std::string page = figureHtml(viewReportWindow(view, FigureOptions{}, "w"));
    const std::string expected[] = {
        "data-position=\"3\" data-strand=\"forward\"",
        "data-position=\"3\" data-strand=\"reverse\"",
        "data-position=\"10\" data-strand=\"forward\"",
    };
    for (int rank = 0; rank < 3; ++rank) {
        const std::string mark = "data-mark=\"" + std::to_string(rank) + "\" tabindex=\"" +
                                 std::to_string(rank + 1) + "\"";
        const std::size_t at = page.find(mark);
        ASSERT_NE(std::string::npos, at) << mark;
        const std::size_t element = page.rfind('<', at);
        EXPECT_NE(std::string::npos, page.substr(element, at - element).find(expected[rank]))
            << page.substr(element, at - element);
    }
}

}  // namespace
}  // namespace duplora
