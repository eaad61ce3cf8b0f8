#include "figure/FigureHtml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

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

// The windows' groups of a report page, read back as the page's script reads them: base64,
// then raw deflate. An empty text stands for a group that does not read back.
std::vector<std::string> inflatedGroups(const std::string& page) {
    const std::string open = "<script type=\"text/plain\" class=\"group\">";
    std::vector<std::string> groups;
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
        at += open.size();
        const std::size_t end = page.find("</script>", at);
        std::string bytes;
        unsigned value = 0;
        int bits = 0;
        for (std::size_t next = at; next < end && page[next] != '='; ++next) {
            const std::string digits =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            const std::size_t digit = digits.find(page[next]);
            if (digit == std::string::npos)
                return {""};
            value = value << 6 | static_cast<unsigned>(digit);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes += static_cast<char>((value >> bits) & 0xFF);
            }
        }
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return {""};
        std::string text(bytes.size() * 50 + 1024, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
        stream.avail_in = static_cast<uInt>(bytes.size());
        stream.next_out = reinterpret_cast<Bytef*>(text.data());
        stream.avail_out = static_cast<uInt>(text.size());
        const int done = inflate(&stream, Z_FINISH);
        text.resize(stream.total_out);
        inflateEnd(&stream);
        groups.push_back(done == Z_STREAM_END ? text : "");
    }
    return groups;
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
    // The group inflated is JSON in which no text can close or open an element: the figures'
    // markup and the marks' data are all escaped, the hostile text's too.
    const std::vector<std::string> groups = inflatedGroups(report);
    ASSERT_EQ(1u, groups.size());
    const std::string& group = groups[0];
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(std::string::npos, group.find_first_of("<>&"));
    EXPECT_EQ(0u, countOf(group, "\x80\xFF"));
    // In the figures' SVG the hostile text is the markup's escaped text.
    EXPECT_NE(std::string::npos, group.find("\\u0026lt;/svg\\u0026gt;\\u0026lt;/script"));
}

// The groups read back whatever their size: a group of many windows, the windows' lines
// kept once where they repeat, and the last group short.
TEST(FigureHtml, ReportGroupsReadBackAsTheirWindows) {
    ViewInfo view = emptyView('A', 'T');
    view.modificationRow(2)[4] = 'C';
    std::string report;
    FigureReport many([&report](std::string_view bytes) { report += bytes; }, "many");
    const auto comment = [](int number) { return "window " + std::to_string(number) + "."; };
    for (int number = 0; number < 70; ++number) {
        view.commentLine = comment(number);
        many.addWindow(viewReportWindow(view, FigureOptions{}, "w" + std::to_string(number)));
    }
    many.finish();
    const std::vector<std::string> groups = inflatedGroups(report);
    ASSERT_EQ(2u, groups.size());
    for (int number = 0; number < 70; ++number) {
        // Each window's comment is in its figure and in its marks' data, in its own group.
        const std::string& own = groups[number < 64 ? 0 : 1];
        const std::string& other = groups[number < 64 ? 1 : 0];
        EXPECT_EQ(2u, countOf(own, comment(number))) << number;
        EXPECT_EQ(0u, countOf(other, comment(number))) << number;
    }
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
