// Stretches longer than one window: a view per 80 bases and one figure of the stretch in rows,
// with features drawn between the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "builder/BuildRun.h"
#include "export/ExportProcess.h"
#include "support/EmbossRun.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

const std::string kHum1 = "/usr/share/EMBOSS/test/embl/hum1.dat";

// One element of an SVG: its tag, its attributes and the text it holds.
struct SvgElement {
    std::string tag;
    std::map<std::string, std::string> attributes;
    std::string text;
};

std::string unescaped(std::string text) {
    const std::pair<const char*, const char*> references[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : references)
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, std::string_view(from).size(), to);
    return text;
}

// Every start tag of the document, in its order, with the text up to the next tag.
std::vector<SvgElement> svgElements(const std::string& svg) {
    std::vector<SvgElement> elements;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        if (svg[at + 1] == '/' || svg[at + 1] == '?')
            continue;
        const std::size_t close = svg.find('>', at);
        std::string tag = svg.substr(at + 1, close - at - 1);
        SvgElement element;
        std::size_t space = tag.find_first_of(" /");
        element.tag = tag.substr(0, space);
        for (std::size_t equals = tag.find("=\""); equals != std::string::npos;
             equals = tag.find("=\"", equals + 1)) {
            const std::size_t nameStart = tag.rfind(' ', equals) + 1;
            const std::size_t valueEnd = tag.find('"', equals + 2);
            element.attributes[tag.substr(nameStart, equals - nameStart)] =
                unescaped(tag.substr(equals + 2, valueEnd - equals - 2));
            equals = valueEnd;
        }
        if (tag.back() != '/')
            element.text = unescaped(svg.substr(close + 1, svg.find('<', close) - close - 1));
        elements.push_back(std::move(element));
    }
    return elements;
}

std::vector<const SvgElement*> ofClass(const std::vector<SvgElement>& elements,
                                       const std::string& name) {
    std::vector<const SvgElement*> found;
    for (const SvgElement& element : elements) {
        auto at = element.attributes.find("class");
        if (at != element.attributes.end() && at->second == name)
            found.push_back(&element);
    }
    return found;
}

double number(const SvgElement& element, const std::string& attribute) {
    return std::stod(element.attributes.at(attribute));
}

// The bases of a region of a FASTA file as samtools faidx prints them, joined.
std::string samtoolsBases(const TempDir& folder, const std::string& fasta,
                          const std::string& region) {
    const ToolOutput output =
        runTool("samtools faidx " + shellQuoted(folder.file(fasta)) + " " + shellQuoted(region));
    EXPECT_TRUE(output.ran) << region;
    std::string bases;
    std::istringstream lines(output.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with('>'))
            for (char character : line)
                bases += static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return bases;
}

class BuildStretch : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kHum1) || !haveTool("samtools") || !haveTool("seqret"))
            GTEST_SKIP() << "needs EMBOSS's test data, seqret and samtools";
    }
    TempDir folder_;
};

// A real EMBL entry: each row's bases are what samtools faidx gives for the numbers at its
// ends, every mark lies in its own row's range, and every view in the folder is the view its
// window alone gives.
TEST_F(BuildStretch, RowsAreTheReferenceAndViewsAreTheWindowsAlone) {
    ASSERT_TRUE(runEmboss(folder_, "seqret", kHum1, "X59796", "-outseq x59796.fa").ran);
    WorkingDirectory inside(folder_.path());
    const std::vector<std::string> sources = {"--sites", "cpg", "--enzyme", "EcoRI,PstI,HindIII"};
    std::vector<std::string> arguments = {kHum1 + ":X59796:1001-2000", "-o", "views/", "--figure",
                                          "rows.svg"};
    arguments.insert(arguments.end(), sources.begin(), sources.end());
    const BuildRun run = runBuild(arguments);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("wrote 13 views of X59796:1,001-2,000")) << run.err;

    const std::vector<SvgElement> svg = svgElements(folder_.read("rows.svg"));
    const std::vector<const SvgElement*> strands = ofClass(svg, "strand forward");
    const std::vector<const SvgElement*> reverse = ofClass(svg, "strand reverse");
    const std::vector<const SvgElement*> numbers = ofClass(svg, "row-number");
    ASSERT_EQ(13u, strands.size());
    ASSERT_EQ(13u, reverse.size());
    ASSERT_EQ(26u, numbers.size());
    struct Range {
        long first;
        long last;
        double baseline;
        double left;
        double right;
    };
    std::vector<Range> ranges;
    for (std::size_t row = 0; row < strands.size(); ++row) {
        const long first = std::stol(numbers[2 * row]->text);
        const long last = std::stol(numbers[2 * row + 1]->text);
        EXPECT_EQ(1001 + 80 * static_cast<long>(row), first) << row;
        EXPECT_EQ(row + 1 < strands.size() ? first + 79 : 2000, last) << row;
        EXPECT_EQ(samtoolsBases(folder_, "x59796.fa",
                                "X59796:" + std::to_string(first) + "-" + std::to_string(last)),
                  strands[row]->text)
            << row;
        EXPECT_EQ(strands[row]->text.size(), reverse[row]->text.size());
        const double left = number(*strands[row], "x");
        ranges.push_back({first, last, number(*strands[row], "y"), left,
                          left + number(*strands[row], "textLength")});
    }
    // The last row is short: 40 bases. Every row's first base stands under the first row's,
    // whether or not a mark has grown its band past its bases.
    EXPECT_EQ(40u, strands.back()->text.size());
    for (const Range& range : ranges)
        EXPECT_NEAR(ranges.front().left, range.left, 1e-3) << range.first;
    // The first row's last number stands clear of the names set beside the row's end on its
    // line (monospace: 0.602 of the size a character).
    const SvgElement& lastNumber = *numbers[1];
    for (const SvgElement& element : svg) {
        const auto name = element.attributes.find("class");
        if (element.tag != "text" || name == element.attributes.end() ||
            !name->second.starts_with("name ") ||
            std::abs(number(element, "y") - number(lastNumber, "y")) > number(element, "font-size"))
            continue;
        EXPECT_GE(number(lastNumber, "x"),
                  number(element, "x") + 0.602 * number(element, "font-size") *
                                             static_cast<double>(element.text.size()))
            << element.text;
    }
    // The last row's helix band ends with its bases, not where a whole window's would.
    const std::vector<const SvgElement*> tops = ofClass(svg, "top");
    ASSERT_EQ(13u, tops.size());
    const double cell = (ranges.front().right - ranges.front().left) / 80.0;
    const double lastRight = std::max(number(*tops.back(), "x1"), number(*tops.back(), "x2"));
    EXPECT_LT(lastRight, ranges.back().right + 2.0 * cell);
    EXPECT_GT(lastRight, ranges.back().right - cell);

    int marks = 0;
    for (const SvgElement& element : svg) {
        if (!element.attributes.contains("data-position") || element.tag == "line" ||
            element.tag == "text")
            continue;
        ++marks;
        const long position = std::stol(element.attributes.at("data-position"));
        const double y = element.tag == "circle" ? number(element, "cy")
                         : element.tag == "rect" ? number(element, "y")
                                                 : std::stod(element.attributes.at("d").substr(
                                                       element.attributes.at("d").find(' ') + 1));
        // The row a mark is drawn in: the last whose strand stands above it, or just below it
        // for the marks beside the forward strand.
        std::size_t row = 0;
        while (row + 1 < ranges.size() && ranges[row + 1].baseline - 10.0 <= y)
            ++row;
        EXPECT_GE(position, ranges[row].first) << "mark at y " << y;
        EXPECT_LE(position, ranges[row].last) << "mark at y " << y;
    }
    EXPECT_GT(marks, 50);

    // Each whole window is the view the record's window alone gives, sites over its edges
    // found whole; the last, of what is left, is named as the others are.
    const std::vector<std::string> views = folderListing(folder_.file("views"));
    ASSERT_EQ(13u, views.size());
    EXPECT_TRUE(std::find(views.begin(), views.end(), "X59796_1961.DPL") != views.end());
    for (long first = 1001; first + 79 <= 2000; first += 80) {
        const std::string name = "X59796_" + std::to_string(first) + ".DPL";
        EXPECT_TRUE(std::find(views.begin(), views.end(), name) != views.end()) << name;
        std::vector<std::string> alone = {kHum1 + ":X59796", "--start", std::to_string(first), "-o",
                                          "-"};
        alone.insert(alone.end(), sources.begin(), sources.end());
        const BuildRun window = runBuild(alone);
        ASSERT_EQ(0, window.status) << window.err;
        EXPECT_EQ(window.out, folder_.read("views/" + name)) << name;
    }
}

// The stretch's figure as a web page is a page, not another form's bytes, and holds the
// marks of the rows' SVG, each at its reference position.
TEST_F(BuildStretch, AWebPageOfTheStretchHoldsTheRowsMarks) {
    WorkingDirectory inside(folder_.path());
    const auto positions = [](const std::string& text) {
        std::multiset<std::string> found;
        const std::string key = "data-position=\"";
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + key.size()))
            found.insert(text.substr(at + key.size(), text.find('"', at + key.size()) -
                                                          at - key.size()));
        return found;
    };
    for (const char* figure : {"rows.svg", "rows.html"})
        ASSERT_EQ(0, runBuild({kHum1 + ":X59796:1001-1400", "--sites", "cpg", "-o",
                               std::string("views-") + figure + "/", "--figure", figure})
                         .status)
            << figure;
    const std::string page = folder_.read("rows.html");
    EXPECT_EQ(0u, page.find("<!DOCTYPE html>"));
    const std::multiset<std::string> drawn = positions(folder_.read("rows.svg"));
    EXPECT_GT(drawn.size(), 20u);
    EXPECT_EQ(drawn, positions(page));
    EXPECT_LT(std::stol(*std::min_element(drawn.begin(), drawn.end())), 1081);
    EXPECT_GT(std::stol(*std::max_element(drawn.begin(), drawn.end(),
                                          [](const std::string& a, const std::string& b) {
                                              return std::stol(a) < std::stol(b);
                                          })),
              1080);
}

// A plain bedMethyl file is read once for the stretch; the summary counts its marks over all
// of it, and the windows' views hold them as the windows alone do.
TEST_F(BuildStretch, SummaryCountsTheMarksOfTheWholeStretch) {
    ASSERT_TRUE(runEmboss(folder_, "seqret", kHum1, "X59796", "-outseq x59796.fa").ran);
    const std::string bases = samtoolsBases(folder_, "x59796.fa", "X59796:1-400");
    std::string calls;
    int expected = 0;
    for (std::size_t index = 0; index + 1 < bases.size(); ++index)
        if (bases[index] == 'C' && bases[index + 1] == 'G' && index >= 99) {
            calls += "X59796\t" + std::to_string(index) + "\t" + std::to_string(index + 1) +
                     "\tm\t10\t+\t" + std::to_string(index) + "\t" + std::to_string(index + 1) +
                     "\t255,0,0\t10\t90.00\t9\t1\t0\t0\t0\t0\t0\n";
            expected += index + 1 <= 299;
        }
    ASSERT_GT(expected, 2);
    folder_.write("calls.bed", calls);
    WorkingDirectory inside(folder_.path());
    const BuildRun run =
        runBuild({kHum1 + ":X59796:100-299", "--marks", "calls.bed", "-o", "views/"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("read once for the stretch, " + std::to_string(expected) +
                           " marks placed over the stretch"))
        << run.err;
    for (const char* first : {"100", "180"}) {
        const BuildRun alone =
            runBuild({kHum1 + ":X59796", "--start", first, "--marks", "calls.bed", "-o", "-"});
        ASSERT_EQ(0, alone.status) << alone.err;
        EXPECT_EQ(alone.out, folder_.read(std::string("views/X59796_") + first + ".DPL")) << first;
    }
}

// The reads of a modBAM, counted once for the stretch's windows, give every view the marks
// its window alone gives; the summary counts them over the whole stretch.
TEST(BuildStretchReads, EachWindowHoldsTheCallsItHoldsAlone) {
    TempDir folder;
    const std::string dir = folder.path().string();
    const ProcessResult made = runProcess(
        "/usr/bin/python3", {DUPLORA_SOURCE_DIR "/tests/reads/synthetic_modbam.py", dir}, dir);
    ASSERT_EQ(0, made.status) << made.err;
    WorkingDirectory inside(folder.path());
    const BuildRun run = runBuild({"ref.fa:chrS:601-1000", "--cpg", "--min-coverage", "3",
                                   "--reads", "reads.bam", "-o", "views/"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("'reads.bam' (its calls as bedMethyl): ")) << run.err;
    long cells = 0;
    for (long first = 601; first <= 1000; first += 80) {
        const BuildRun alone = runBuild({"ref.fa:chrS", "--start", std::to_string(first), "--cpg",
                                         "--min-coverage", "3", "--reads", "reads.bam", "-o", "-"});
        ASSERT_EQ(0, alone.status) << alone.err;
        const std::string view = folder.read("views/chrS_" + std::to_string(first) + ".DPL");
        EXPECT_EQ(alone.out, view) << first;
        const std::size_t marked = alone.err.find(" cells marked");
        ASSERT_NE(std::string::npos, marked) << alone.err;
        cells += std::stol(alone.err.substr(alone.err.rfind(' ', marked - 1) + 1));
    }
    EXPECT_GT(cells, 20);
    EXPECT_NE(std::string::npos, run.err.find(": " + std::to_string(cells) + " cells marked"))
        << run.err;
}

// A GFF3 and a BED file with features on both strands that cross the break between the first
// two rows: each is cut at the row's end and goes on in the next, its head only where it
// ends in its strand's direction, and their names and kinds are in the PDF's text.
TEST_F(BuildStretch, FeaturesAreArrowsCutAtRowEndsAndNamed) {
    folder_.write("genes.gff3", "##gff-version 3\n"
                                "X59796\tmade\tgene\t1050\t1120\t.\t+\t.\tID=g1;Name=geneA%3Bone\n"
                                "X59796\tmade\tpromoter\t1060\t1100\t.\t-\t.\tID=p1;Name=promB\n"
                                "X59796\tmade\tgene\t5000\t5100\t.\t+\t.\tName=farAway\n"
                                "X59797\tmade\tgene\t1050\t1120\t.\t+\t.\tName=otherRecord\n");
    folder_.write("primers.bed", "X59796\t1069\t1095\tprimerF\t0\t+\n"
                                 "X59796\t1075\t1090\tprimerR\t0\t-\n");
    WorkingDirectory inside(folder_.path());
    const std::vector<std::string> common = {kHum1 + ":X59796:1001-1240",
                                             "-o",
                                             "views/",
                                             "--features",
                                             "genes.gff3",
                                             "--features",
                                             "primers.bed"};
    std::vector<std::string> svgRun = common;
    svgRun.insert(svgRun.end(), {"--figure", "features.svg"});
    const BuildRun run = runBuild(svgRun);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("4 features on the stretch")) << run.err;

    const std::vector<SvgElement> svg = svgElements(folder_.read("features.svg"));
    struct Piece {
        std::string continued;
        std::size_t points;
        bool tipRight;
        bool tipLeft;
    };
    std::map<std::string, std::vector<Piece>> pieces;
    for (const SvgElement& element : svg) {
        if (element.tag != "polygon" || !element.attributes.contains("data-name"))
            continue;
        std::vector<std::pair<double, double>> points;
        std::istringstream list(element.attributes.at("points"));
        for (std::string pair; list >> pair;)
            points.emplace_back(std::stod(pair.substr(0, pair.find(','))),
                                std::stod(pair.substr(pair.find(',') + 1)));
        const auto [least, most] = std::minmax_element(points.begin(), points.end());
        const auto count = [&points](double x) {
            return std::count_if(points.begin(), points.end(),
                                 [x](const auto& point) { return point.first == x; });
        };
        pieces[element.attributes.at("data-name")].push_back(
            {element.attributes.at("data-continued"), points.size(), count(most->first) == 1,
             count(least->first) == 1});
    }
    ASSERT_EQ(4u, pieces.size());
    // geneA runs from 1,050 on the first row to 1,120 on the second, forwards: its head on
    // the second piece, at the right.
    ASSERT_EQ(2u, pieces["geneA;one"].size());
    EXPECT_EQ("right", pieces["geneA;one"][0].continued);
    EXPECT_FALSE(pieces["geneA;one"][0].tipRight);
    EXPECT_EQ("left", pieces["geneA;one"][1].continued);
    EXPECT_TRUE(pieces["geneA;one"][1].tipRight);
    // promB backwards: its head on the first piece, where it begins, at the left.
    ASSERT_EQ(2u, pieces["promB"].size());
    EXPECT_TRUE(pieces["promB"][0].tipLeft);
    EXPECT_FALSE(pieces["promB"][0].tipRight);
    EXPECT_FALSE(pieces["promB"][1].tipLeft);
    // The BED's 0-based starts: primerF from 1,070, primerR from 1,076, both over the break.
    ASSERT_EQ(2u, pieces["primerF"].size());
    EXPECT_TRUE(pieces["primerF"][1].tipRight);
    ASSERT_EQ(2u, pieces["primerR"].size());
    EXPECT_TRUE(pieces["primerR"][0].tipLeft);
    for (const SvgElement* legend : ofClass(svg, "entry feature-kind"))
        EXPECT_TRUE(legend->attributes.at("data-kind") == "gene" ||
                    legend->attributes.at("data-kind") == "promoter" ||
                    legend->attributes.at("data-kind") == "primers")
            << legend->attributes.at("data-kind");
    EXPECT_EQ(3u, ofClass(svg, "entry feature-kind").size());

    const std::optional<std::string> pdftotext = findTool("pdftotext");
    ASSERT_TRUE(pdftotext) << "pdftotext is needed (Debian package poppler-utils)";
    std::vector<std::string> pdfRun = common;
    pdfRun.insert(pdfRun.end(), {"--figure", "features.pdf", "--width", "180mm"});
    ASSERT_EQ(0, runBuild(pdfRun).status);
    const std::string text = runProcess(*pdftotext, {"features.pdf", "-"}, folder_.path()).out;
    for (const char* word : {"geneA;one \u2192", "\u2190 promB", "primerF \u2192", "\u2190 primerR",
                             "gene", "promoter", "primers"})
        EXPECT_NE(std::string::npos, text.find(word)) << word << " in\n" << text;
    EXPECT_EQ(std::string::npos, text.find("farAway"));
    EXPECT_EQ(std::string::npos, text.find("otherRecord"));
}

// 2,000 bases 180 mm wide fit four A4 pages, numbered, with no text below 6 pt; 85 mm wide
// the rows are parts of windows, still with no text below 6 pt.
TEST_F(BuildStretch, PagesHoldTwoThousandBasesWithTextOfSixPoints) {
    WorkingDirectory inside(folder_.path());
    ASSERT_EQ(0, runBuild({kHum1 + ":X59796:1001-3000", "--sites", "cpg", "-o", "views/",
                           "--figure", "stretch.pdf", "--width", "180mm"})
                     .status);
    const std::optional<std::string> pdfinfo = findTool("pdfinfo");
    const std::optional<std::string> pdftotext = findTool("pdftotext");
    ASSERT_TRUE(pdfinfo && pdftotext) << "pdfinfo and pdftotext (poppler-utils) are needed";
    const std::string info = runProcess(*pdfinfo, {"stretch.pdf"}, folder_.path()).out;
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(std::string::npos, pagesAt) << info;
    const int pages = std::stoi(info.substr(pagesAt + 6));
    EXPECT_GE(pages, 2);
    EXPECT_LE(pages, 4);
    for (int page = 1; page <= pages; ++page) {
        const std::string number = std::to_string(page);
        const std::string pageInfo =
            runProcess(*pdfinfo, {"-f", number, "-l", number, "stretch.pdf"}, folder_.path()).out;
        const std::size_t size = pageInfo.find("size:");
        ASSERT_NE(std::string::npos, size);
        double width = 0;
        double height = 0;
        ASSERT_EQ(2, std::sscanf(pageInfo.c_str() + size + 5, " %lf x %lf", &width, &height));
        EXPECT_NEAR(180.0 / 25.4 * 72.0, width, 0.5) << page;
        EXPECT_LE(height, 297.0 / 25.4 * 72.0 + 0.5) << page;
        const std::string text =
            runProcess(*pdftotext, {"-f", number, "-l", number, "stretch.pdf", "-"}, folder_.path())
                .out;
        EXPECT_NE(std::string::npos, text.find(number + " of " + std::to_string(pages))) << text;
    }

    for (const char* width : {"180mm", "85mm"}) {
        ASSERT_EQ(0, runBuild({kHum1 + ":X59796:1001-2000", "-o", "views/", "--figure",
                               "stretch.svg", "--width", width})
                         .status)
            << width;
        const std::vector<SvgElement> svg = svgElements(folder_.read("stretch.svg"));
        const SvgElement& root = *std::find_if(svg.begin(), svg.end(),
                                               [](const SvgElement& e) { return e.tag == "svg"; });
        std::istringstream box(root.attributes.at("viewBox"));
        double x = 0, y = 0, boxWidth = 0;
        box >> x >> y >> boxWidth;
        const double scale = std::stod(root.attributes.at("width")) / boxWidth;
        EXPECT_NEAR(std::stod(width), std::stod(root.attributes.at("width")), 0.01);
        double least = 1e9;
        for (const SvgElement& element : svg)
            if (element.tag == "text" && element.attributes.contains("font-size"))
                least = std::min(least, number(element, "font-size") * scale * 72.0 / 25.4);
        EXPECT_GE(least, 6.0 - 1e-6) << width;
    }
    // 85 mm wide holds fewer than 80 bases a row, and the rows still follow each other.
    const std::vector<SvgElement> narrow = svgElements(folder_.read("stretch.svg"));
    const std::vector<const SvgElement*> numbers = ofClass(narrow, "row-number");
    ASSERT_GT(numbers.size(), 26u);
    for (std::size_t row = 1; 2 * row < numbers.size(); ++row)
        EXPECT_EQ(std::stol(numbers[2 * row - 1]->text) + 1, std::stol(numbers[2 * row]->text));
}

struct RefusalCase {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* message;
};

// What a stretch refuses, with nothing written.
TEST_F(BuildStretch, RefusalsSayWhy) {
    folder_.write("genes.gff3", "X59796\tmade\tgene\t10\t20\t.\t+\t.\tName=g\n");
    folder_.write("bad.gff3", "X59796\tmade\tgene\t30\t20\t.\t+\t.\tName=g\n");
    // A GFF3 line in a file whose name says a figure, told by its content.
    folder_.write("genes.svg", "X59796\tmade\tgene\t10\t20\t.\t+\t.\tName=g\n");
    const RefusalCase cases[] = {
        {"a view file for a stretch",
         {kHum1 + ":X59796:1001-1500", "-o", "one.dpl"},
         2,
         "the stretch of 500 bases makes a view for each 80 of them: -o names the folder"},
        {"features without a stretch",
         {kHum1 + ":X59796:1001-1080", "-o", "one.dpl", "--features", "genes.gff3", "--figure",
          "one.svg"},
         2,
         "--features are drawn between the rows of a stretch"},
        {"features without a figure",
         {kHum1 + ":X59796:1001-1500", "-o", "views/", "--features", "genes.gff3"},
         2,
         "--features are drawn in the figure of a stretch: give --figure FILE"},
        {"the figure over a features file",
         {kHum1 + ":X59796:1001-1500", "-o", "views/", "--features", "genes.svg", "--figure",
          "genes.svg"},
         2,
         "the output 'genes.svg' is the features file 'genes.svg'"},
        {"a feature that ends before it starts",
         {kHum1 + ":X59796:1001-1500", "-o", "views/", "--features", "bad.gff3", "--figure",
          "rows.svg"},
         1,
         "'bad.gff3', line 1: the end 20 is before the start 30"},
    };
    WorkingDirectory inside(folder_.path());
    for (const RefusalCase& refusal : cases) {
        const BuildRun run = runBuild(refusal.arguments);
        EXPECT_EQ(refusal.status, run.status) << refusal.what;
        EXPECT_NE(std::string::npos, run.err.find(refusal.message))
            << refusal.what << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists("views")) << refusal.what;
        EXPECT_FALSE(std::filesystem::exists("one.dpl")) << refusal.what;
        EXPECT_FALSE(std::filesystem::exists("rows.svg")) << refusal.what;
    }
}

// A stretch past its record's end is read up to the record's last base and says so: its
// last row ends there.
TEST_F(BuildStretch, PastTheRecordsEndIsReadToItsLastBaseWithAWarning) {
    WorkingDirectory inside(folder_.path());
    const BuildRun run =
        runBuild({kHum1 + ":X59796:3001-3300", "-o", "views/", "--figure", "rows.svg"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("warning: the stretch X59796:3,001-3,300 runs past the end of X59796, "
                           "whose last base is 3,170"))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("wrote 3 views of X59796:3,001-3,170")) << run.err;
    // Built again over a view edited by hand, the stretch keeps the old one as NAME~.
    writeFileBytes(folder_.file("views/X59796_3081.DPL"), "edited");
    ASSERT_EQ(0, runBuild({kHum1 + ":X59796:3001-3170", "-o", "views/"}).status);
    EXPECT_EQ("edited", folder_.read("views/X59796_3081.DPL~"));
    EXPECT_EQ((std::vector<std::string>{"X59796_3001.DPL", "X59796_3081.DPL", "X59796_3081.DPL~",
                                        "X59796_3161.DPL"}),
              folderListing(folder_.file("views")));
    const std::vector<SvgElement> svg = svgElements(folder_.read("rows.svg"));
    const std::vector<const SvgElement*> numbers = ofClass(svg, "row-number");
    ASSERT_EQ(6u, numbers.size());
    EXPECT_EQ("3170", numbers.back()->text);
    EXPECT_EQ(10u, ofClass(svg, "strand forward").back()->text.size());
}

// duplora-export sets the views of a stretch's folder as rows, in the order of their windows
// whatever the order named, and refuses views that do not follow each other.
TEST_F(BuildStretch, ExportSetsConsecutiveViewsAsRows) {
    WorkingDirectory inside(folder_.path());
    ASSERT_EQ(0, runBuild({kHum1 + ":X59796:921-1240", "--sites", "cpg", "-o", "views/", "--figure",
                           "built.svg"})
                     .status);
    // A folder's names sort X59796_1001 before X59796_921.
    const std::vector<std::string> views = folderListing(folder_.file("views"));
    ASSERT_EQ(4u, views.size());
    std::vector<std::string> arguments;
    for (const std::string& view : views)
        arguments.push_back("views/" + view);
    arguments.insert(arguments.end(), {"--rows", "exported.svg"});
    const ProcessResult exported = runExport(arguments, folder_.path());
    ASSERT_EQ(0, exported.status) << exported.err;
    const std::vector<SvgElement> built = svgElements(folder_.read("built.svg"));
    const std::vector<SvgElement> rows = svgElements(folder_.read("exported.svg"));
    std::vector<std::string> builtBases;
    std::vector<std::string> exportedBases;
    for (const SvgElement* strand : ofClass(built, "strand forward"))
        builtBases.push_back(strand->text);
    for (const SvgElement* strand : ofClass(rows, "strand forward"))
        exportedBases.push_back(strand->text);
    EXPECT_EQ(builtBases, exportedBases);
    std::vector<std::string> numbers;
    for (const SvgElement* number : ofClass(rows, "row-number"))
        numbers.push_back(number->text);
    EXPECT_EQ(
        (std::vector<std::string>{"921", "1000", "1001", "1080", "1081", "1160", "1161", "1240"}),
        numbers);

    ASSERT_EQ(0, runBuild({kHum1 + ":X59796:2001-2080", "-o", "other.dpl"}).status);
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } refusals[] = {
        {{"views/X59796_921.DPL", "views/X59796_1081.DPL", "--rows", "gap.pdf"},
         "the views are not consecutive windows of one stretch: 'views/X59796_1081.DPL' "
         "('X59796:1081-1160') does not begin where 'views/X59796_921.DPL' ('X59796:921-1000') "
         "ends"},
        {{"views/X59796_921.DPL", "other.dpl", "--rows", "gap.pdf"}, "are not consecutive windows"},
        {{"views/X59796_921.DPL", "--rows", "gap.pdf"}, "--rows sets two views or more"},
        {{"views/X59796_921.DPL", "views/X59796_1001.DPL", "--rows", "gap.hpg"},
         "--rows names a .pdf, .svg or .png figure"},
    };
    for (const auto& refusal : refusals) {
        const ProcessResult run = runExport(refusal.arguments, folder_.path());
        EXPECT_NE(0, run.status);
        EXPECT_NE(std::string::npos, run.err.find(refusal.message)) << run.err;
        EXPECT_FALSE(std::filesystem::exists("gap.pdf"));
    }
}

}  // namespace
}  // namespace duplora
