/*
 * Checks which symbols site requests write into the rows of a window, how sites and marks are
 * counted, and how request texts are labelled or refused. The placement tests send requests
 * through placeSites into a MarkedRows, then compare its rows and the SiteReport; rows 1 to 4
 * carry the forward strand's marks and rows 5 to 8 the reverse strand's. Columns count from the
 * window's first base, while sites are sought in the whole sequence, so a site may reach the
 * window only in part.
 */
#include "sites/SiteMarks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "marks/MarkedRows.h"

namespace duplora {
namespace {

// The eight rows without their trailing spaces.
std::vector<std::string> rowsOf(const MarkedRows& rows) {
    std::vector<std::string> texts;
    for (int row = 1; row <= 8; ++row) {
        std::string text = rows.row(row);
        // For a blank row the search gives npos, and npos + 1 wraps to 0, so the erase empties the
        // text.
        text.erase(text.find_last_not_of(' ') + 1);
        texts.push_back(text);
    }
    return texts;
}

// The table fills this by position, so a member added in the middle shifts every value after it.
struct SitesCase {
    const char* name;
    const char* bases;
    // The window: reference positions first to first + length - 1 of bases, which start at 1.
    long first;
    int length;
    std::vector<SiteRequest> requests;
    std::vector<std::string> rows;
    // Of the last request: sites forward, reverse, both; marks placed, outside, in conflict.
    long forward, reverse, both, placed, outside, conflicts;
};

// EcoRI in TTGAATTCAA covers bases 3 to 8, 6 marks on each strand. Its cut puts a forward caret
// under base 4, just after the cut, and a reverse caret under base 7, just before it: 14 marks.
// The window from 6 to 10 keeps bases 6 to 8 on both strands and the caret at 7, so 7 are placed
// and 7 are outside.
TEST(PlaceSites, MarksSitesAndCutsByStrandAndWindow) {
    // FokI's carets fall at bases 15 and 18, columns 4 and 7 of a window that starts at 12. AA
    // occurs 3 times in AAAA and asks for 6 marks: 4 are placed, and the second mark on bases 2
    // and 3 is a conflict although the symbol is the same. In the last case neither site has a
    // mark in the window, so even the outside count stays 0.
    const SitesCase cases[] = {
        {"a palindrome: one site on both strands, a staggered cut",
         "TTGAATTCAA",
         1,
         10,
         enzymeRequests("EcoRI"),
         {"  tttttt", "   ^", "", "", "  tttttt", "      ^", "", ""},
         0,
         0,
         1,
         14,
         0,
         0},
        {"a window that cuts the site in half keeps the inside half",
         "TTGAATTCAA",
         6,
         5,
         enzymeRequests("EcoRI"),
         {"ttt", "", "", "", "ttt", " ^", "", ""},
         0,
         0,
         1,
         7,
         7,
         0},
        {"a cut beyond the site reaches the window without the site",
         "GGATGAAAAAAAAAAAAAAAAAAA",
         12,
         9,
         enzymeRequests("FokI"),
         {"", "   ^", "", "", "", "      ^", "", ""},
         1,
         0,
         0,
         2,
         5,
         0},
        {"the site alone, its marks told otherwise",
         "TTGAATTCAA",
         1,
         10,
         enzymeRequests("ecori:major:S"),
         {"", "   ^", "  SSSSSS", "", "", "      ^", "  SSSSSS", ""},
         0,
         0,
         1,
         14,
         0,
         0},
        {"cuts only",
         "TTGAATTCAA",
         1,
         10,
         enzymeRequests("EcoRI:none"),
         {"", "   ^", "", "", "", "      ^", "", ""},
         0,
         0,
         1,
         2,
         0,
         0},
        {"PAMs on both strands, each cut 3 bases upstream on both strands",
         "CCTAAAAAAATTTTTTTTTAGG",
         1,
         22,
         {crisprRequest("NGG")},
         {"                   ttt", "      ^         ^", "", "", "ttt", "     ^         ^", "", ""},
         1,
         1,
         0,
         10,
         0,
         0},
        {"methylated bases of Dam, Dcm and CpG sites on both strands",
         "GATCCAGGCG",
         1,
         10,
         methylationRequests("dam,dcm,cpg"),
         {"", "", " s  s   s", "", "", "", "  s   s  s", ""},
         0,
         0,
         1,
         2,
         0,
         0},
        {"a motif that overlaps itself",
         "AAAA",
         1,
         4,
         {motifRequest("AA:minor:C")},
         {"", "", "", "CCCC", "", "", "", ""},
         3,
         0,
         0,
         4,
         0,
         2},
        {"a motif read on the reverse strand",
         "GGTTTTCC",
         1,
         8,
         {motifRequest("aaaa")},
         {"", "", "", "", "  tttt", "", "", ""},
         0,
         1,
         0,
         4,
         0,
         0},
        {"sites outside the window are not counted",
         "GAATTCAAAAAAAAAAGAATTC",
         8,
         6,
         enzymeRequests("EcoRI"),
         {"", "", "", "", "", "", "", ""},
         0,
         0,
         0,
         0,
         0,
         0},
    };
    for (const SitesCase& c : cases) {
        // One set of rows serves all requests of a case, so the Dam, Dcm and CpG marks gather in
        // it.
        MarkedRows rows(c.first, c.length);
        SiteReport report;
        for (const SiteRequest& request : c.requests)
            report = placeSites(request, c.bases, 1, rows);
        EXPECT_EQ(c.rows, rowsOf(rows)) << c.name;
        EXPECT_EQ(c.forward, report.forwardSites) << c.name;
        EXPECT_EQ(c.reverse, report.reverseSites) << c.name;
        EXPECT_EQ(c.both, report.bothStrandSites) << c.name;
        EXPECT_EQ(c.placed, report.count.marksPlaced) << c.name;
        EXPECT_EQ(c.outside, report.count.outsideWindow) << c.name;
        EXPECT_EQ(c.conflicts, report.count.inConflict) << c.name;
    }
}

TEST(PlaceSites, CountsFromTheSequencesFirstPosition) {
    // A region of a genome: its first base is reference position 1,000,001.
    MarkedRows rows(1000003, 6);
    // The site starts at index 2 of the bases, reference position 1,000,003, which is column 1 of
    // the window; the forward caret stands under the next base, column 2.
    SiteReport report = placeSites(enzymeRequests("EcoRI")[0], "TTGAATTCAA", 1000001, rows);
    EXPECT_EQ("tttttt", rows.row(1).substr(0, 6));
    EXPECT_EQ(" ^", rows.row(2).substr(0, 2));
    EXPECT_EQ(1, report.bothStrandSites);
}

TEST(SiteRequests, LabelsAndRefusals) {
    EXPECT_EQ("motif TATAWAW", motifRequest("tataWAW").label);
    EXPECT_EQ("CRISPR PAM NGG", crisprRequest("ngg").label);
    EXPECT_EQ("EcoRI G^AATT_C", enzymeRequests("ECORI")[0].label);
    std::vector<SiteRequest> sites = methylationRequests("cpg,DAM,dcm:beside:C");
    // An assertion that stops the test, because sites[2] is read below.
    ASSERT_EQ(3u, sites.size());
    EXPECT_EQ("Dcm CCWGG", sites[2].label);
    EXPECT_EQ('C', sites[2].siteMark->symbol);

    struct Refused {
        const char* what;
        // One pointer type lets the table hold calls to four parsers; the lambdas below capture
        // nothing, so they convert to it.
        std::string (*request)(const char*);
        const char* text;
        const char* reason;
    };
    auto motif = [](const char* text) { return motifRequest(text).label; };
    auto crispr = [](const char* text) { return crisprRequest(text).label; };
    // The exception must come before [0] is reached: 'cpg,gatc' is refused for its second name
    // although the first is known.
    auto sitesOf = [](const char* text) { return methylationRequests(text)[0].label; };
    auto enzymes = [](const char* text) { return enzymeRequests(text)[0].label; };
    const Refused cases[] = {
        {"a letter that is no base", motif, "GAXTC",
         "the motif 'GAXTC' is not a pattern of IUPAC letters (A C G T U R Y S W K M B D H V N)"},
        {"an empty motif", motif, "",
         "the motif '' is not a pattern of IUPAC letters (A C G T U R Y S W K M B D H V N)"},
        {"an unknown place", motif, "AA:middle:C",
         "unknown place 'middle' in 'AA:middle:C': use beside, backbone, major or minor"},
        {"an unknown symbol", motif, "AA:major:Q",
         "unknown symbol 'Q' in 'AA:major:Q': use one of C c S s t ^"},
        {"a motif without marks", motif, "AA:none",
         "write a motif as NAME, NAME:PLACE:SYMBOL, not 'AA:none'"},
        {"too many parts", crispr, "NGG:major:C:x",
         "write a PAM as NAME, NAME:PLACE:SYMBOL or NAME:none, not 'NGG:major:C:x'"},
        {"unknown sites", sitesOf, "cpg,gatc", "unknown sites 'gatc': use cpg, dam or dcm"},
        {"an unknown enzyme", enzymes, "EcoRI,EcoXI",
         "unknown enzyme 'EcoXI': duplora-build --list-enzymes names the enzymes it knows"},
    };
    for (const Refused& c : cases) {
        try {
            c.request(c.text);
            // Reached only when nothing was thrown; the loop still goes on to the other texts.
            ADD_FAILURE() << c.what;
        } catch (const BadSiteRequest& bad) {
            EXPECT_EQ(c.reason, bad.reason) << c.what;
        }
    }
}

}  // namespace
}  // namespace duplora
