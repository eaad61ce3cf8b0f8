// The page lists duplora-build --page-list writes and duplora-export --pages reads.
#include <gtest/gtest.h>

#include "figure/PageList.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// The line is compared with a literal and then read back, so the writer and the reader are held to
// the same escapes and not merely to each other.
TEST(PageList, LinesReadBackAsWritten) {
    const ListedPage page{"w0000001.DPL",
                          1201,
                          {{'C', "5mC \u2265 50 % (coverage \u2265 5)", std::nullopt},
                           {'t', "sites, a\\b", RowPlace::MajorGroove}},
                          ""};
    const std::string line = pageListLine(page);
    // A comma separates legend entries, so one inside a text is written with a backslash before
    // it, and a backslash is doubled. A row place goes before the code, as in major:t; an entry
    // without a place has no prefix.
    EXPECT_EQ("w0000001.DPL\t1201\tC=5mC \u2265 50 % (coverage \u2265 5),major:t=sites\\, a\\\\b\n",
              line);
    // The second line is written by hand and ends right after its second tab: an empty legend
    // field and no name field at all, which must read as an empty legend and an empty name.
    const std::vector<ListedPage> pages =
        parsePageList(line + "chrA_1.DPL\t1\t\n", "views/pages.tsv");
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ("w0000001.DPL", pages[0].view);
    EXPECT_EQ(1201, pages[0].firstBase);
    ASSERT_EQ(2u, pages[0].legend.size());
    EXPECT_EQ('t', pages[0].legend[1].code);
    EXPECT_EQ("sites, a\\b", pages[0].legend[1].text);
    EXPECT_EQ(RowPlace::MajorGroove, pages[0].legend[1].place);
    EXPECT_EQ("chrA_1.DPL", pages[1].view);
    EXPECT_EQ(1, pages[1].firstBase);
    EXPECT_TRUE(pages[1].legend.empty());
    EXPECT_EQ("", pages[1].name);
}

// A window's name goes after its legend, with or without one, and comes back whole: spaces,
// commas and letters of any script are the name's own.
TEST(PageList, NamesReadBackAfterTheLegend) {
    const ListedPage named{"lacZ.DPL", 101, {{'C', "5mC", std::nullopt}}, "lacZ, promoter β"};
    const ListedPage bare{"peak_7.DPL", 7, {}, "peak 7"};
    EXPECT_EQ("lacZ.DPL\t101\tC=5mC\tlacZ, promoter β\n", pageListLine(named));
    // The legend field stays, empty, between two tabs. Without it the name would move into the
    // legend's place.
    EXPECT_EQ("peak_7.DPL\t7\t\tpeak 7\n", pageListLine(bare));
    const std::vector<ListedPage> pages =
        parsePageList(pageListLine(named) + pageListLine(bare), "pages.tsv");
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ("lacZ, promoter β", pages[0].name);
    ASSERT_EQ(1u, pages[0].legend.size());
    EXPECT_EQ("5mC", pages[0].legend[0].text);
    EXPECT_EQ("peak 7", pages[1].name);
    EXPECT_TRUE(pages[1].legend.empty());
}

// A list whose lines end in CR LF, as one edited on Windows, reads as the list with LF alone,
// the legend and the first base without the CR.
TEST(PageList, LinesEndingInCarriageReturnAndLineFeedReadAlike) {
    // The middle line has a CR straight after its last tab, so a CR that was kept would turn up as
    // a legend. The last line ends in LF alone: one list may mix both endings.
    const std::vector<ListedPage> pages =
        parsePageList("a.DPL\t7\tC=5mC\r\nb.DPL\t1201\t\r\nc.DPL\t3\t\n", "pages.tsv");
    ASSERT_EQ(3u, pages.size());
    EXPECT_EQ("a.DPL", pages[0].view);
    EXPECT_EQ(7, pages[0].firstBase);
    ASSERT_EQ(1u, pages[0].legend.size());
    EXPECT_EQ("5mC", pages[0].legend[0].text);
    EXPECT_EQ("b.DPL", pages[1].view);
    EXPECT_EQ(1201, pages[1].firstBase);
    EXPECT_TRUE(pages[1].legend.empty());
    EXPECT_EQ("c.DPL", pages[2].view);
}

TEST(PageList, ABadLineIsNamed) {
    // The first two lines fail on their shape, one for a missing tab and one for an empty view;
    // the others fail on a single field. A fifth field is not split off: it stays in the name,
    // where its tab counts as a control character. The reasons show such bytes as escapes, \t and
    // \xFF.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"a.DPL\t1201", "not a page: write the view, its first base and its legend split by tabs"},
        {"\t1201\t", "not a page: write the view, its first base and its legend split by tabs"},
        {"a.DPL\t0\t", "--first-base '0' is not a base number: give a whole number from 1 to "
                       "9999999920"},
        {"a.DPL\t12x\t", "--first-base '12x' is not a base number: give a whole number from 1 "
                         "to 9999999920"},
        {"a.DPL\t1\tQ=text", "--legend 'Q=text' does not name a symbol: write CODE=TEXT with a "
                             "code of C c S s t ^"},
        {"a.DPL\t1\tC=x\tname\tmore",
         "the name 'name\\tmore' has a control character or a byte that is not UTF-8"},
        {"a.DPL\t1\t\tbad \xff byte",
         "the name 'bad \\xFF byte' has a control character or a byte that is not UTF-8"},
    };
    for (const auto& bad : cases) {
        try {
            // A good line goes first, so the failure has to carry the number of the bad line, 2,
            // and not just that of the first.
            parsePageList(std::string("w.DPL\t1\t\n") + bad.line + "\n", "pages.tsv");
            // Reached only when the parser took the bad line without throwing.
            ADD_FAILURE() << bad.line;
        } catch (const ToolFailure& failure) {
            EXPECT_EQ("'pages.tsv', line 2", failure.where) << bad.line;
            EXPECT_EQ(bad.reason, failure.reason) << bad.line;
        }
    }
}

}  // namespace
}  // namespace duplora
