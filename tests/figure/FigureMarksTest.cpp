#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "drawing/ScreenView.h"
#include "export/ExportProcess.h"
#include "export/ExportViews.h"
#include "support/SvgElements.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

std::vector<SvgElement> elementsWhere(const std::vector<SvgElement>& elements,
                                      const std::string& name, const std::string& attribute,
                                      const std::string& value) {
    std::vector<SvgElement> found;
    for (const SvgElement& element : elements)
        if (element.name == name && element[attribute] == value)
            found.push_back(element);
    return found;
}

// The marks of the figure: the symbol elements that carry data-position.
std::vector<SvgElement> marksOf(const std::vector<SvgElement>& elements) {
    std::vector<SvgElement> marks;
    for (const SvgElement& element : elements)
        if (element.name != "line" && element.name != "text" && element.has("data-position"))
            marks.push_back(element);
    return marks;
}

std::string exportSvg(const TempDir& folder, const std::string& view,
                      std::vector<std::string> options) {
    folder.write("view.dpl", view);
    std::vector<std::string> arguments{"view.dpl", "figure.svg"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessResult result = runExport(arguments, folder.path().string());
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);
    return folder.read("figure.svg");
}

double centreX(const SvgElement& mark) {
    const SvgBox box = markBox(mark);
    return (box.left + box.right) / 2.0;
}

// The x of a base's column: the middle of its cell in the forward strand's text, whose
// characters the figure spreads evenly over its textLength.
struct Columns {
    double left;
    double cell;
    double at(int column) const { return left + (column - 0.5) * cell; }
};

Columns columnsOf(const std::vector<SvgElement>& elements) {
    const std::vector<SvgElement> strands =
        elementsWhere(elements, "text", "class", "strand forward");
    EXPECT_EQ(1u, strands.size());
    if (strands.empty())
        return {0.0, 0.0};
    const SvgElement& strand = strands.front();
    return {strand.number("x"),
            strand.number("textLength") / static_cast<double>(strand.text.size())};
}

// A row of each place on both strands, at columns of their own; the groove marks of column 1
// and 80 lie where the plot has them beyond the band's ends.
std::string placesView() {
    const std::string rows[8] = {
        std::string(9, ' ') + "C",
        std::string(19, ' ') + "S",
        std::string(29, ' ') + "s" + std::string(49, ' ') + "c",
        std::string(39, ' ') + "t",
        std::string(4, ' ') + "c",
        std::string(49, ' ') + "^",
        "C" + std::string(58, ' ') + "S",
        std::string(69, ' ') + "t",
    };
    return export_views::viewFileText(export_views::kWindow, "", rows);
}

using MarkData = std::tuple<std::string, std::string, std::string, std::string>;

struct DataCase {
    std::vector<std::string> options;
    std::set<MarkData> marks;
};

// clang-format off
const DataCase kDataCases[] = {
    {{},
     {{"10", "forward", "beside", "C"},
      {"20", "forward", "backbone", "S"},
      {"30", "forward", "major", "s"},
      {"80", "forward", "major", "c"},
      {"40", "forward", "minor", "t"},
      {"5", "reverse", "beside", "c"},
      {"50", "reverse", "backbone", "^"},
      {"1", "reverse", "major", "C"},
      {"60", "reverse", "major", "S"},
      {"70", "reverse", "minor", "t"}}},
    {{"--first-base", "1201", "--tie", "label"},
     {{"1210", "forward", "beside", "C"},
      {"1220", "forward", "backbone", "S"},
      {"1230", "forward", "major", "s"},
      {"1280", "forward", "major", "c"},
      {"1240", "forward", "minor", "t"},
      {"1205", "reverse", "beside", "c"},
      {"1250", "reverse", "backbone", "^"},
      {"1201", "reverse", "major", "C"},
      {"1260", "reverse", "major", "S"},
      {"1270", "reverse", "minor", "t"}}},
};
// clang-format on

// A script reading the figure back finds every mark of the view, each with its base's number,
// strand, place and code, and nothing else.
TEST(FigureMarks, EachMarkSaysItsBaseStrandPlaceAndSymbol) {
    TempDir folder;
    for (const auto& c : kDataCases) {
        std::set<MarkData> found;
        int count = 0;
        for (const SvgElement& mark :
             marksOf(elementsOf(exportSvg(folder, placesView(), c.options)))) {
            found.insert({mark["data-position"], mark["data-strand"], mark["data-place"],
                          mark["data-symbol"]});
            ++count;
        }
        EXPECT_EQ(c.marks, found) << c.options.size();
        EXPECT_EQ(static_cast<int>(c.marks.size()), count);
    }
}

struct TieCase {
    const char* tie;
    std::string (*view)();
    const char* layout;
};

const TieCase kTieCases[] = {
    {"leader", placesView, "strands"},    {"leader", export_views::fullView, "strands"},
    {"leader", placesView, "plot"},       {"leader", export_views::fullView, "plot"},
    {"underline", placesView, "strands"}, {"underline", export_views::fullView, "plot"},
    {"label", placesView, "strands"},     {"label", export_views::sparseView, "plot"},
    {"label", export_views::sparseView, "strands"},
};

// Every mark in the band has one tie, and it meets the column of the mark's base: a leader
// ends there at the band's edge by the mark's strand (the top line in the plot's layout), an
// underline is centred there under the strand's letters, a label gives the base's number
// beside the mark. Marks beside the strands stand in their base's column themselves.
TEST(FigureMarks, EachTieMeetsItsBasesColumn) {
    TempDir folder;
    for (const auto& c : kTieCases) {
        SCOPED_TRACE(std::string(c.tie) + ", " + c.layout);
        const std::vector<SvgElement> elements = elementsOf(exportSvg(
            folder, c.view(), {"--tie", c.tie, "--first-base", "101", "--layout", c.layout}));
        const Columns columns = columnsOf(elements);
        const double topLine = elementsWhere(elements, "line", "class", "top").at(0).number("y1");
        const double bottomLine =
            elementsWhere(elements, "line", "class", "bottom").at(0).number("y1");
        const bool strands = std::string(c.layout) == "strands";
        const double forwardBaseline =
            elementsWhere(elements, "text", "class", "strand forward").at(0).number("y");
        const double reverseBaseline =
            elementsWhere(elements, "text", "class", "strand reverse").at(0).number("y");
        std::map<std::string, std::vector<SvgElement>> ties;
        for (const SvgElement& element : elements)
            if ((element.name == "line" || element.name == "text") && element.has("data-position"))
                ties[element["data-position"] + element["data-strand"] + element["data-place"]]
                    .push_back(element);
        const std::vector<SvgElement> marks = marksOf(elements);
        ASSERT_FALSE(marks.empty());
        for (const SvgElement& mark : marks) {
            const int column = std::stoi(mark["data-position"]) - 100;
            const double base = columns.at(column);
            const std::string key =
                mark["data-position"] + mark["data-strand"] + mark["data-place"];
            const std::string name = std::string(c.tie) + " of " + key;
            if (mark["data-place"] == "beside") {
                EXPECT_NEAR(base, centreX(mark), 0.001) << name;
                EXPECT_EQ(0u, ties[key].size()) << name;
                continue;
            }
            // A mark that touches its base's column at its edge needs no leader.
            const SvgBox box = markBox(mark);
            const double edge =
                strands && mark["data-strand"] == "reverse" ? bottomLine : topLine;
            if (std::string(c.tie) == "leader" && ties[key].empty()) {
                EXPECT_LT(std::abs(centreX(mark) - base), columns.cell) << name;
                EXPECT_LT(std::min(std::abs(box.top - edge), std::abs(box.bottom - edge)), 1.5)
                    << name;
                continue;
            }
            ASSERT_EQ(1u, ties[key].size()) << name;
            const SvgElement& tie = ties[key].front();
            if (std::string(c.tie) == "leader") {
                EXPECT_NEAR(base, tie.number("x2"), 0.001) << name;
                EXPECT_NEAR(edge, tie.number("y2"), 0.001) << name;
                // It starts at the mark, outside its outline.
                const double x1 = tie.number("x1");
                const double y1 = tie.number("y1");
                EXPECT_LT(std::hypot(x1 - centreX(mark), y1 - (box.top + box.bottom) / 2.0), 3.0)
                    << name;
                EXPECT_FALSE(x1 > box.left && x1 < box.right && y1 > box.top && y1 < box.bottom)
                    << name;
            } else if (std::string(c.tie) == "underline") {
                EXPECT_NEAR(base, (tie.number("x1") + tie.number("x2")) / 2.0, 0.001) << name;
                EXPECT_LT(std::abs(tie.number("x2") - tie.number("x1")), columns.cell) << name;
                const double baseline =
                    mark["data-strand"] == "forward" ? forwardBaseline : reverseBaseline;
                EXPECT_GT(tie.number("y1"), baseline) << name;
                EXPECT_LT(tie.number("y1"), baseline + 2.5) << name;
            } else {
                // Beside the mark, on whichever side leaves it clear.
                EXPECT_EQ(mark["data-position"], tie.text) << name;
                const SvgBox label = textBox(tie);
                EXPECT_FALSE(label.left < box.right && box.left < label.right &&
                             label.top < box.bottom && box.top < label.bottom)
                    << name;
                const double apart = std::max({label.left - box.right, box.left - label.right,
                                               label.top - box.bottom, box.top - label.bottom});
                EXPECT_LT(apart, 4.0) << name;
            }
        }
    }
    // No ties at all when none are asked for.
    const std::string plain =
        exportSvg(folder, placesView(), {"--tie", "none", "--first-base", "101"});
    EXPECT_EQ(std::string::npos, plain.find("class=\"ties\""));
    EXPECT_EQ(std::string::npos, plain.find("mark-label"));
}

struct BandCase {
    std::string (*view)();
    std::vector<std::string> options;
};

// clang-format off
const BandCase kBandCases[] = {
    {export_views::fullView, {}},
    {placesView, {}},
    {export_views::fullView, {"--width", "85mm"}},
};
// clang-format on

// The plot puts some groove marks across a helix line (row 3 of column 1 stands above the top
// line) or past the band's ends (column 80 of row 3): the figure keeps each wholly inside its
// band, pen and all, and the band's ends grow to hold them.
TEST(FigureMarks, NoMarkCrossesTheBandsBorder) {
    TempDir folder;
    for (const auto& c : kBandCases) {
        const std::vector<SvgElement> elements = elementsOf(exportSvg(folder, c.view(), c.options));
        const std::vector<SvgElement> tops = elementsWhere(elements, "line", "class", "top");
        const std::vector<SvgElement> bottoms = elementsWhere(elements, "line", "class", "bottom");
        ASSERT_EQ(tops.size(), bottoms.size());
        ASSERT_FALSE(tops.empty());
        // The helix lines' pen and the symbols' pen are both 0.3 mm.
        const double halfPen = 0.15;
        int inBand = 0;
        for (const SvgElement& mark : marksOf(elements)) {
            if (mark["data-place"] == "beside")
                continue;
            ++inBand;
            const SvgBox box = markBox(mark);
            bool inside = false;
            for (std::size_t band = 0; band < tops.size(); ++band) {
                const double left = std::min(tops[band].number("x1"), tops[band].number("x2"));
                const double right = std::max(tops[band].number("x1"), tops[band].number("x2"));
                inside = inside ||
                         (box.top - halfPen >= tops[band].number("y1") + halfPen - 1e-6 &&
                          box.bottom + halfPen <= bottoms[band].number("y1") - halfPen + 1e-6 &&
                          box.left >= left && box.right <= right);
            }
            EXPECT_TRUE(inside) << mark["data-position"] << " " << mark["data-strand"] << " "
                                << mark["data-place"] << " with " << c.options.size() << " options";
        }
        EXPECT_GT(inBand, 5);
    }
}

// The forward backbone is drawn in the ink, the reverse one in a lighter, wider stroke, and
// each is named beside the band's end in its stroke's colour; the grooves are named there too,
// in two lines, or under the band in the plot's layout.
TEST(FigureStrands, BackbonesDifferInStrokeAndAreNamed) {
    TempDir folder;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--screen-colours"},
          std::vector<std::string>{"--layout", "plot"}}) {
        const bool plot = options.size() == 2;
        const std::vector<SvgElement> elements =
            elementsOf(exportSvg(folder, placesView(), options));
        const SvgElement helix = elementsWhere(elements, "g", "class", "helix").at(0);
        const SvgElement forward = elementsWhere(elements, "g", "class", "backbone forward").at(0);
        const SvgElement reverse = elementsWhere(elements, "g", "class", "backbone reverse").at(0);
        const auto stroke = [&helix](const SvgElement& group) {
            return std::make_pair(group.has("stroke") ? group["stroke"] : helix["stroke"],
                                  group.has("stroke-width") ? group["stroke-width"]
                                                            : helix["stroke-width"]);
        };
        EXPECT_NE(stroke(forward).first, stroke(reverse).first);
        EXPECT_NE(stroke(forward).second, stroke(reverse).second);
        EXPECT_NE(helix["stroke"],
                  elementsWhere(elements, "rect", "class", "ground").at(0)["fill"]);

        const double bandRight = elementsWhere(elements, "line", "class", "top").at(0).number("x2");
        for (const auto& [className, name, colour] :
             {std::tuple{"name backbone forward", "forward", stroke(forward).first},
              std::tuple{"name backbone reverse", "reverse", stroke(reverse).first}}) {
            const std::vector<SvgElement> names =
                elementsWhere(elements, "text", "class", className);
            ASSERT_EQ(1u, names.size()) << className;
            EXPECT_EQ(name, names[0].text);
            EXPECT_GT(names[0].number("x"), bandRight) << className;
            EXPECT_EQ(colour, names[0].has("fill") ? names[0]["fill"] : helix["stroke"])
                << className;
        }
        const double top = elementsWhere(elements, "line", "class", "top").at(0).number("y1");
        const double bottom = elementsWhere(elements, "line", "class", "bottom").at(0).number("y1");
        for (const auto& [className, name] : {std::pair{"name groove major", "major"},
                                              std::pair{"name groove minor", "minor"}}) {
            const std::vector<SvgElement> names =
                elementsWhere(elements, "text", "class", className);
            if (plot) {
                ASSERT_EQ(1u, names.size()) << className;
                EXPECT_EQ(std::string(name) + " groove", names[0].text);
                EXPECT_GT(names[0].number("y"), bottom) << className;
                continue;
            }
            ASSERT_EQ(2u, names.size()) << className;
            EXPECT_EQ(name, names[0].text);
            EXPECT_EQ("groove", names[1].text);
            EXPECT_GT(names[0].number("x"), bandRight) << className;
            EXPECT_GT(names[1].number("y"), names[0].number("y")) << className;
            EXPECT_GT(names[0].number("y"), top - 3.0) << className;
            EXPECT_LT(names[1].number("y"), bottom + 3.0) << className;
        }
    }
}

// The base numbers stand just above the forward strand, each tick between its number and its
// base's letter, and the marks beside the forward strand above the numbers.
TEST(FigureNumbering, NumbersStandJustAboveTheForwardStrand) {
    TempDir folder;
    const std::vector<SvgElement> elements =
        elementsOf(exportSvg(folder, placesView(), {"--first-base", "1201"}));
    const SvgElement strand = elementsWhere(elements, "text", "class", "strand forward").at(0);
    const double strandTop = strand.number("y") - 0.76 * strand.number("font-size");
    const std::vector<SvgElement> numbers = elementsWhere(elements, "text", "class", "base-number");
    ASSERT_EQ(8u, numbers.size());
    const SvgElement& number = numbers.front();
    EXPECT_EQ("1210", number.text);
    EXPECT_LT(number.number("y"), strandTop);
    EXPECT_GT(number.number("y"), strandTop - 3.0);
    bool tickFound = false;
    for (const SvgElement& tick : elements)
        if (tick.name == "line" && !tick.has("data-position") &&
            std::abs(tick.number("x1") - number.number("x")) < 0.001 &&
            std::abs(tick.number("x2") - number.number("x")) < 0.001) {
            tickFound = true;
            EXPECT_GT(std::min(tick.number("y1"), tick.number("y2")), number.number("y"));
            EXPECT_LT(std::max(tick.number("y1"), tick.number("y2")), strandTop);
        }
    EXPECT_TRUE(tickFound);
    for (const SvgElement& mark : marksOf(elements)) {
        if (mark["data-place"] == "beside" && mark["data-strand"] == "forward") {
            EXPECT_LT(markBox(mark).bottom, number.number("y") - 0.76 * number.number("font-size"));
        }
    }
}

struct RulerCase {
    const char* name;
    std::string comment;
    std::vector<std::string> options;
    std::vector<std::string> comments;
};

const std::string kRuler(kColumnRuler);

// clang-format off
const RulerCase kRulerCases[] = {
    {"the ruler without numbers", kRuler, {}, {kRuler}},
    {"the ruler with numbers", kRuler, {"--first-base", "1201"}, {}},
    {"a ruler of its own", "0" + kRuler.substr(1), {"--first-base", "1201"}, {"0" + kRuler.substr(1)}},
    {"a comment", "lac operator", {"--first-base", "1201"}, {"lac operator"}},
};
// clang-format on

// The screen view writes its column ruler into an empty comment; a figure numbered as the
// reference is leaves it out, so that no second row of numbers disagrees with the first.
TEST(FigureNumbering, TheScreensRulerIsLeftOutOnlyWithAFirstBase) {
    TempDir folder;
    for (const auto& c : kRulerCases) {
        const std::string rows[8] = {"C", "", "", "", "", "", "", ""};
        const std::vector<SvgElement> elements = elementsOf(exportSvg(
            folder, export_views::viewFileText(export_views::kWindow, c.comment, rows), c.options));
        std::vector<std::string> comments;
        for (const SvgElement& text : elementsWhere(elements, "text", "class", "comment"))
            comments.push_back(text.text);
        EXPECT_EQ(c.comments, comments) << c.name;
    }
}

struct WidthCase {
    const char* width;
    double millimetres;
    bool oneTier;
};

// clang-format off
const WidthCase kWidthCases[] = {
    {"85mm", 85.0, false},
    {"180mm", 180.0, true},
    {"3.5in", 88.9, false},
    {"510pt", 179.917, true},
    {"18cm", 180.0, true},
};
// clang-format on

// At a journal's widths the page is that wide and no text is set below 6 pt: a single column
// of 85 mm takes the window in tiers, whose strands together give the whole window.
TEST(FigureWidth, PageTakesTheWidthAndTextStaysAtSixPointsOrMore) {
    TempDir folder;
    for (const auto& c : kWidthCases) {
        const std::string svg =
            exportSvg(folder, export_views::fullView(),
                      {"--width", c.width, "--first-base", "1201", "--label", "lac operator",
                       "--legend", "C=DMS protection,major:c=5mC"});
        const std::vector<SvgElement> elements = elementsOf(svg);
        const SvgElement root = elementsWhere(elements, "svg", "version", "1.1").at(0);
        EXPECT_NEAR(c.millimetres, std::stod(root["width"]), 0.01) << c.width;
        std::istringstream box(root["viewBox"]);
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        box >> x >> y >> width;
        const double scale = c.millimetres / width;
        int texts = 0;
        std::string forward;
        for (const SvgElement& element : elements) {
            if (element.name != "text")
                continue;
            ++texts;
            EXPECT_GE(element.number("font-size") * scale * kPointsPerMm, 6.0 - 1e-6)
                << c.width << ": " << element["class"] << " " << element.text;
            if (element["class"] == "strand forward")
                forward += element.text;
        }
        EXPECT_GT(texts, 20) << c.width;
        EXPECT_EQ(export_views::kWindow, forward) << c.width;
        EXPECT_EQ(c.oneTier, elementsWhere(elements, "line", "class", "top").size() == 1)
            << c.width;
    }
}

// The PDF's page is as wide as asked, in points.
TEST(FigureWidth, PdfPageTakesTheWidth) {
    const std::optional<std::string> pdfinfo = findTool("pdfinfo");
    if (!pdfinfo)
        GTEST_SKIP() << "needs pdfinfo (poppler-utils)";
    TempDir folder;
    folder.write("view.dpl", placesView());
    ASSERT_EQ(
        0, runExport({"view.dpl", "figure.pdf", "--width", "85mm"}, folder.path().string()).status);
    const ProcessResult info = runProcess(*pdfinfo, {"figure.pdf"}, folder.path().string());
    std::smatch size;
    ASSERT_TRUE(
        std::regex_search(info.out, size, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")))
        << info.out;
    EXPECT_NEAR(240.94, std::stod(size.str(1)), 0.01);
}

// A width no tiering can hold at 6 pt is refused with the least width that can, which then
// works.
TEST(FigureWidth, TooNarrowSaysTheLeastWidth) {
    TempDir folder;
    folder.write("view.dpl", placesView());
    const ProcessResult narrow =
        runExport({"view.dpl", "figure.svg", "--width", "20mm"}, folder.path().string());
    EXPECT_EQ(1, narrow.status);
    std::smatch least;
    ASSERT_TRUE(std::regex_match(
        narrow.err, least,
        std::regex("duplora-export: cannot draw the figure for 'figure.svg': at 20 mm wide it "
                   "would set some of its text below 6 pt: give --width ([0-9]+)mm or "
                   "more, or a shorter title or legend\n")))
        << narrow.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "figure.svg"));
    const std::string width = least.str(1) + "mm";
    EXPECT_EQ(
        0, runExport({"view.dpl", "figure.svg", "--width", width}, folder.path().string()).status)
        << width;
    const std::string less = std::to_string(std::stoi(least.str(1)) - 2) + "mm";
    EXPECT_EQ(1,
              runExport({"view.dpl", "figure.svg", "--width", less}, folder.path().string()).status)
        << less;
}

struct LegendCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> lines;
    std::vector<std::string> keys;
};

const LegendCase kLegendCases[] = {
    {"by place, alike without colours",
     {"--legend", "major:c=5mC 20-50 %,backbone:c=TBP contact"},
     {"major groove: 5mC 20-50 %", "backbone: TBP contact"},
     {"entry open-circle major #000000", "entry open-circle backbone #000000"}},
    {"by place, in their places' colours",
     {"--legend", "major:c=5mC 20-50 %,backbone:c=TBP contact", "--colour",
      "major=blue,backbone=vermillion"},
     {"5mC 20-50 %", "TBP contact"},
     {"entry open-circle major #0072B2", "entry open-circle backbone #D55E00"}},
    {"by place beside by symbol",
     {"--legend", "C=5mC over 50 %,Major:S=TBP", "--palette"},
     {"5mC over 50 %", "TBP"},
     {"entry closed-circle #0072B2", "entry closed-square major #D55E00"}},
};

// The key of each legend entry: its group's class and its symbol's stroke.
std::vector<std::string> legendKeys(const std::vector<SvgElement>& elements) {
    std::vector<std::string> keys;
    std::string entry;
    for (const SvgElement& element : elements) {
        if (element.name == "g" && element["class"].rfind("entry ", 0) == 0)
            entry = element["class"];
        if (element.name == "g" && element["class"].rfind("key ", 0) == 0)
            keys.push_back(entry + " " + element["stroke"]);
    }
    return keys;
}

// A symbol may mean one thing in a groove and another on the backbone: the legend takes it by
// place, draws it in its place's colour and, where two entries would look alike, names the
// place.
TEST(FigureLegend, EntriesByPlaceInTheirPlacesColours) {
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    TempDir folder;
    for (const auto& c : kLegendCases) {
        const std::vector<SvgElement> elements =
            elementsOf(exportSvg(folder, placesView(), c.options));
        std::vector<std::string> texts;
        for (const SvgElement& text : elementsWhere(elements, "text", "class", "legend-text"))
            texts.push_back(text.text);
        EXPECT_EQ(c.lines, texts) << c.name;
        EXPECT_EQ(c.keys, legendKeys(elements)) << c.name;
        if (!pdftotext)
            continue;
        std::vector<std::string> arguments{"view.dpl", "figure.pdf"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(0, runExport(arguments, folder.path().string()).status) << c.name;
        const ProcessResult text =
            runProcess(*pdftotext, {"-layout", "figure.pdf", "-"}, folder.path().string());
        for (const std::string& line : c.lines)
            EXPECT_NE(std::string::npos, text.out.find(line)) << c.name << ": " << line << " in\n"
                                                              << text.out;
    }
}

// The plot file stays as it was, byte for byte (the digest of what the program wrote before
// the figure learnt ties, tiers and names). The plot's SVG and PDF and the screen view's PNG
// are checked against hp2xx's drawing of this file and against the screen view's pixels.
TEST(OtherForms, PlotFileIsUnchanged) {
    const std::optional<std::string> sha256sum = findTool("sha256sum");
    if (!sha256sum)
        GTEST_SKIP() << "needs sha256sum (coreutils)";
    TempDir folder;
    folder.write("view.dpl", export_views::fullView());
    ASSERT_EQ(0, runExport({"view.dpl", "plot.hpg"}, folder.path().string()).status);
    const ProcessResult digest = runProcess(*sha256sum, {"plot.hpg"}, folder.path().string());
    EXPECT_EQ("cf1e93450ce1437ca485d74b6a5d03c8d2bd7f00be25f28f87c760464c2f0953  plot.hpg\n",
              digest.out);
}

}  // namespace
}  // namespace duplora
