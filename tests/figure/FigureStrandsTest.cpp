// The figure beside the strands as a reader takes it in: each mark's strand, base and site at a
// glance in a crowded view, and a narrow figure that fits a journal's column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "InkedPixels.h"
#include "export/ExportProcess.h"
#include "export/ExportViews.h"
#include "support/SvgElements.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

bool overlap(const SvgBox& a, const SvgBox& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 1e-6 &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 1e-6;
}

double middleX(const SvgBox& box) { return (box.left + box.right) / 2.0; }
double middleY(const SvgBox& box) { return (box.top + box.bottom) / 2.0; }

struct Segment {
    double x1;
    double y1;
    double x2;
    double y2;
};

Segment segmentOf(const SvgElement& line) {
    return {line.number("x1"), line.number("y1"), line.number("x2"), line.number("y2")};
}

bool cross(const Segment& a, const Segment& b) {
    const auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    const double d1 = side(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
    const double d2 = side(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
    const double d3 = side(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
    const double d4 = side(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
    return d1 * d2 < 0 && d3 * d4 < 0;
}

// The window of the README's example, crowded as a view of sites and calls is: 96 marks, on
// both strands, in every place, two and three to a base in places.
std::string crowdedView() {
    std::string rows[8];
    for (std::string& row : rows)
        row = std::string(80, ' ');
    const auto put = [&rows](int row, int column, char symbol) {
        rows[row - 1][static_cast<std::size_t>(column - 1)] = symbol;
    };
    for (int column = 3; column <= 78; column += 6) {
        put(2, column, '^');
        put(6, column + 1, '^');
        put(3, column + 2, column % 4 == 1 ? 'C' : 'c');
        put(7, column + 2, 'S');
        put(4, column + 3, 's');
        put(8, column, 't');
    }
    for (int column = 40; column <= 48; ++column) {
        put(1, column, 't');
        put(5, column, 't');
    }
    return export_views::viewFileText(export_views::kWindow, "chrBig:24,910,231-24,910,310",
                                      rows);
}

std::string exportSvg(const TempDir& folder, const std::vector<std::string>& options) {
    folder.write("crowded.dpl", crowdedView());
    std::vector<std::string> arguments{"crowded.dpl", "crowded.svg", "--first-base", "101"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessResult run = runExport(arguments, folder.path().string());
    EXPECT_EQ(0, run.status) << run.err;
    return folder.read("crowded.svg");
}

std::vector<SvgElement> marksOf(const std::vector<SvgElement>& elements) {
    std::vector<SvgElement> marks;
    for (const SvgElement& element : elements)
        if (element.name != "line" && element.name != "text" && element.has("data-position"))
            marks.push_back(element);
    return marks;
}

double lineY(const std::vector<SvgElement>& elements, const std::string& kind) {
    for (const SvgElement& element : elements)
        if (element.name == "line" && element["class"] == kind)
            return element.number("y1");
    ADD_FAILURE() << "no " << kind << " line";
    return 0.0;
}

// Every mark tells its strand by its drawing: a reverse strand's mark has a ring about it, in
// a group of reverse rings, a forward one none, and the row's group names the strand. Each
// leader ends at its base's column on the band's edge by its own strand's text, and no two
// leaders cross.
TEST(FigureCrowded, EachMarkShowsItsStrandAndTiesToItsOwnRow) {
    TempDir folder;
    const std::vector<SvgElement> elements = elementsOf(exportSvg(folder, {}));
    const double top = lineY(elements, "top");
    const double bottom = lineY(elements, "bottom");
    std::vector<std::pair<double, double>> rings;
    for (const SvgElement& element : elements)
        if (element.name == "circle" && element.within("rings reverse"))
            rings.emplace_back(element.number("cx"), element.number("cy"));
    double forwardBaseline = 0.0;
    double reverseBaseline = 0.0;
    double left = 0.0;
    double cell = 0.0;
    for (const SvgElement& element : elements) {
        if (element["class"] == "strand forward") {
            forwardBaseline = element.number("y");
            left = element.number("x");
            cell = element.number("textLength") / 80.0;
        }
        if (element["class"] == "strand reverse")
            reverseBaseline = element.number("y");
    }
    ASSERT_LT(forwardBaseline, top);
    ASSERT_GT(reverseBaseline, bottom);

    const std::vector<SvgElement> marks = marksOf(elements);
    ASSERT_EQ(96u, marks.size());
    std::map<std::string, const SvgElement*> byKey;
    for (const SvgElement& mark : marks) {
        const SvgBox box = markBox(mark);
        const bool ringed =
            std::any_of(rings.begin(), rings.end(), [&box](const std::pair<double, double>& ring) {
                return std::hypot(ring.first - middleX(box), ring.second - middleY(box)) < 0.4;
            });
        const bool reverse = mark["data-strand"] == "reverse";
        EXPECT_EQ(reverse, ringed) << mark["data-position"] << " " << mark["data-place"];
        const std::string& row = mark.groups.at(mark.groups.size() - 2);
        EXPECT_NE(std::string::npos, row.find(reverse ? " reverse " : " forward ")) << row;
        byKey[mark["data-position"] + mark["data-strand"] + mark["data-place"]] = &mark;
    }

    std::vector<Segment> leaders;
    for (const SvgElement& element : elements) {
        if (element.name != "line" || !element.within("ties"))
            continue;
        const Segment leader = segmentOf(element);
        const std::string key = element["data-position"] + element["data-strand"] + element["data-place"];
        ASSERT_TRUE(byKey.count(key)) << key;
        const bool reverse = element["data-strand"] == "reverse";
        EXPECT_NEAR(reverse ? bottom : top, leader.y2, 1e-3) << key;
        EXPECT_EQ(reverse, element.has("stroke-dasharray")) << key;
        const int column = std::stoi(element["data-position"]) - 100;
        EXPECT_NEAR(left + (column - 0.5) * cell, leader.x2, 1e-3) << key;
        leaders.push_back(leader);
    }
    EXPECT_GT(leaders.size(), 60u);
    for (std::size_t a = 0; a < leaders.size(); ++a)
        for (std::size_t b = a + 1; b < leaders.size(); ++b)
            EXPECT_FALSE(cross(leaders[a], leaders[b])) << a << " and " << b;
}

// Rendered, every mark of the band stands on the ground: the pixels just outside its drawing,
// inside its halo, carry no ink, though backbone lines run under it.
TEST(FigureCrowded, MarksOnTheBackbonesStandOffTheirLines) {
    if (!findTool("rsvg-convert"))
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin)";
    TempDir folder;
    const std::string svg = exportSvg(folder, {});
    const ProcessResult render = runProcess(
        *findTool("rsvg-convert"), {"-d", "600", "-p", "600", "-o", "crowded.png", "crowded.svg"},
        folder.path().string());
    ASSERT_EQ(0, render.status) << render.err;
    const InkedPixels pixels = readInkedPixels(folder.file("crowded.png"));
    const std::vector<SvgElement> elements = elementsOf(svg);
    const std::regex viewBox("viewBox=\"([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)\"");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(svg, box, viewBox));
    const double originX = std::stod(box.str(1));
    const double originY = std::stod(box.str(2));
    const double perMm = pixels.width / std::stod(box.str(3));
    int backboneMarks = 0;
    for (const SvgElement& halo : elements) {
        if (halo.name != "circle" || !halo.within("halos"))
            continue;
        // Inside the ring of a reverse strand's mark, and clear of the mark's own pen.
        const double radius = halo.number("r") - 0.3;
        int inked = 0;
        for (int step = 0; step < 72; ++step) {
            const double angle = step * 3.14159265358979 / 36.0;
            const double x = (halo.number("cx") + radius * std::cos(angle) - originX) * perMm;
            const double y = (halo.number("cy") + radius * std::sin(angle) - originY) * perMm;
            inked += pixels.at(static_cast<int>(x), static_cast<int>(y));
        }
        EXPECT_EQ(0, inked) << halo["cx"] << " " << halo["cy"];
        ++backboneMarks;
    }
    EXPECT_GE(backboneMarks, 26);
}

// With --tie label every number stands clear of every other text and of every mark.
TEST(FigureCrowded, LabelsCoverNoTextAndNoMark) {
    TempDir folder;
    const std::vector<SvgElement> elements = elementsOf(exportSvg(folder, {"--tie", "label"}));
    std::vector<SvgBox> texts;
    std::vector<SvgBox> labels;
    for (const SvgElement& element : elements)
        if (element.name == "text" && element.has("font-size"))
            (element["class"] == "mark-label" ? labels : texts).push_back(textBox(element));
    std::vector<SvgBox> marks;
    for (const SvgElement& mark : marksOf(elements))
        marks.push_back(markBox(mark));
    ASSERT_GT(labels.size(), 60u);
    for (std::size_t index = 0; index < labels.size(); ++index) {
        for (const SvgBox& text : texts)
            EXPECT_FALSE(overlap(labels[index], text)) << index;
        for (std::size_t other = index + 1; other < labels.size(); ++other)
            EXPECT_FALSE(overlap(labels[index], labels[other])) << index << " " << other;
        for (const SvgBox& mark : marks)
            EXPECT_FALSE(overlap(labels[index], mark)) << index;
    }
}

// The pUC polylinker's ClaI, HindIII and EcoRV sites side by side: each named once beside its
// run, the runs apart, no name over another text; among Cas9's PAMs too, which are many and
// leave some names out, every enzyme's one site keeps its name.
TEST(FigureCrowded, SitesSideBySideAreNamedOnceAndApart) {
    TempDir folder;
    std::string bases = "GGTACCGGGCCCCCCCTCGAGGTCGACGGTATCGATAAGCTTGATATCGAATTCCTGCAGCCCGGGGGATC";
    bases += "CACTAGTTCTAGAGCGGCCGCCACCGCGGTGGAGCTC";
    folder.write("polylinker.fa", ">pBS polylinker\n" + bases + "\n");
    const struct {
        std::vector<std::string> sites;
        std::vector<std::string> enzymes;
        bool sideBySide;  // no site overlaps another, so every run stands apart
    } cases[] = {
        {{"--enzyme", "ClaI,HindIII,EcoRV,EcoRI,PstI"},
         {"ClaI", "HindIII", "EcoRV", "EcoRI", "PstI"},
         true},
        {{"--enzyme", "XhoI,SalI,ClaI,HindIII,EcoRV,EcoRI,PstI,SmaI,BamHI,SpeI,XbaI", "--crispr",
          "NGG"},
         {"XhoI", "SalI", "ClaI", "HindIII", "EcoRV", "EcoRI", "PstI", "SmaI", "BamHI", "SpeI",
          "XbaI"},
         false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"polylinker.fa:pBS:11-90"};
        arguments.insert(arguments.end(), c.sites.begin(), c.sites.end());
        arguments.insert(arguments.end(), {"--figure", "sites.svg", "-o", "sites.dpl"});
        const ProcessResult build =
            runProcess(DUPLORA_BUILD_PROGRAM, arguments, folder.path().string());
        ASSERT_EQ(0, build.status) << build.err;
        const std::string what = c.sites[1];
        const std::vector<SvgElement> elements = elementsOf(folder.read("sites.svg"));
        std::map<std::string, int> named;
        std::vector<SvgBox> names;
        std::vector<SvgBox> others;
        for (const SvgElement& element : elements) {
            if (element.name != "text" || !element.has("font-size"))
                continue;
            if (element["class"] == "site-name") {
                ++named[element.text.substr(0, element.text.find(' '))];
                names.push_back(textBox(element));
            } else {
                others.push_back(textBox(element));
            }
        }
        for (const std::string& enzyme : c.enzymes)
            EXPECT_EQ(1, named[enzyme]) << what << ": " << enzyme;
        for (std::size_t index = 0; index < names.size(); ++index) {
            for (const SvgBox& other : others)
                EXPECT_FALSE(overlap(names[index], other)) << what << ": " << index;
            for (std::size_t next = index + 1; next < names.size(); ++next)
                EXPECT_FALSE(overlap(names[index], names[next])) << what << ": " << index;
        }
        if (!c.sideBySide)
            continue;
        std::vector<Segment> runs;
        for (const SvgElement& element : elements)
            if (element.name == "line" && element.within("site-runs"))
                runs.push_back(segmentOf(element));
        std::sort(runs.begin(), runs.end(),
                  [](const Segment& a, const Segment& b) { return a.x1 < b.x1; });
        ASSERT_GE(runs.size(), 5u) << what;
        for (std::size_t index = 1; index < runs.size(); ++index) {
            if (std::abs(runs[index].y1 - runs[index - 1].y1) < 1e-6) {
                EXPECT_GT(runs[index].x1 - runs[index - 1].x2, 0.5) << what << ": " << index;
            }
        }
    }
}

// At a journal's single column: the comment whole on one line, both grooves named in each
// tier, 80 bases in no more than 110 mm of height, no text below 6 pt.
TEST(FigureNarrow, ASingleColumnKeepsTheCommentWholeAndNamesBothGroovesPerTier) {
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    const std::optional<std::string> pdfinfo = findTool("pdfinfo");
    ASSERT_TRUE(pdftotext && pdfinfo) << "poppler-utils is needed";
    TempDir folder;
    folder.write("crowded.dpl", crowdedView());
    const std::string dir = folder.path().string();
    const ProcessResult run = runExport(
        {"crowded.dpl", "column.pdf", "--width", "85mm", "--first-base", "24910231", "--palette",
         "--legend", "C=5mC in 50 % of reads or more,c=5mC in 20 % to 50 %,^=nick"},
        dir);
    ASSERT_EQ(0, run.status) << run.err;
    const std::string text = runProcess(*pdftotext, {"-layout", "column.pdf", "-"}, dir).out;
    EXPECT_NE(std::string::npos, text.find("chrBig:24,910,231-24,910,310\n")) << text;
    const std::string bases = export_views::kWindow;
    int tiers = 0;
    for (std::size_t at = 0; (at = text.find("minor", at)) != std::string::npos; ++at)
        ++tiers;
    int major = 0;
    for (std::size_t at = 0; (at = text.find("major", at)) != std::string::npos; ++at)
        ++major;
    EXPECT_EQ(tiers, major);
    EXPECT_GE(tiers, 2);
    // Each tier's forward bases stand on a line of their own, one tier after the other.
    std::size_t from = 0;
    for (int tier = 0; tier < tiers; ++tier) {
        const std::size_t length = (80 + tiers - 1) / tiers;
        const std::string part = bases.substr(tier * length, length);
        const std::size_t at = text.find(part, from);
        EXPECT_NE(std::string::npos, at) << part;
        from = at == std::string::npos ? from : at;
    }
    const std::string info = runProcess(*pdfinfo, {"column.pdf"}, dir).out;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info, size, std::regex("Page size: +([\\d.]+) x ([\\d.]+) pts")));
    EXPECT_NEAR(85.0, std::stod(size.str(1)) * 25.4 / 72.0, 0.1);
    EXPECT_LE(std::stod(size.str(2)) * 25.4 / 72.0, 110.0);
    // A word's box reaches from the font's ascender to its descender, 1.164 of its size.
    const std::string words = runProcess(*pdftotext, {"-bbox", "column.pdf", "-"}, dir).out;
    const std::regex word("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\"");
    int counted = 0;
    for (auto match = std::sregex_iterator(words.begin(), words.end(), word);
         match != std::sregex_iterator(); ++match, ++counted)
        EXPECT_GE((std::stod(match->str(2)) - std::stod(match->str(1))) / 1.164, 6.0 - 0.01);
    EXPECT_GT(counted, 20);
}

}  // namespace
}  // namespace duplora
