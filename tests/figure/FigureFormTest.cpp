#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <png.h>

#include "export/ExportProcess.h"
#include "export/ExportViews.h"
#include "figure/InkedPixels.h"
#include "figure/PngPixels.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

constexpr double kMmPerInch = 25.4;

// One symbol of each code at a column of its own: C at column 10 of row 1, S and C on the
// forward backbone (row 2, columns 20 and 30), s in the major groove (row 3, 40), c below the
// reverse strand (row 5, 5), t on the reverse backbone (row 6, 50), ^ in the reverse minor
// groove (row 8, 60); a comment that an SVG must escape (a view file's record cannot hold a
// double quote).
std::string eachCodeView() {
    const std::string rows[8] = {
        std::string(9, ' ') + "C",
        std::string(19, ' ') + "S" + std::string(9, ' ') + "C",
        std::string(39, ' ') + "s",
        "",
        std::string(4, ' ') + "c",
        std::string(49, ' ') + "t",
        "",
        std::string(59, ' ') + "^",
    };
    return export_views::viewFileText(export_views::kWindow, "   <EcoRI> & 'HindIII'", rows);
}

std::string reverseOfWindow() {
    std::string reverse;
    for (char base : export_views::kWindow)
        reverse += base == 'A' ? 'T' : base == 'T' ? 'A' : base == 'C' ? 'G' : 'C';
    return reverse;
}

// Runs a tool that must succeed without a word on standard error; gives its output.
std::string runTool(const std::string& name, const std::vector<std::string>& arguments,
                    const TempDir& folder) {
    const std::optional<std::string> tool = findTool(name);
    if (!tool)
        throw std::runtime_error(name + " is not installed");
    const ProcessResult result = runProcess(*tool, arguments, folder.path().string());
    EXPECT_EQ(0, result.status) << name << ": " << result.err;
    EXPECT_EQ("", result.err) << name;
    return result.out;
}

bool haveTools(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!findTool(name))
            return false;
    return true;
}

void exportOrFail(const TempDir& folder, std::vector<std::string> arguments) {
    const ProcessResult result = runExport(arguments, folder.path().string());
    ASSERT_EQ(0, result.status) << result.err;
    ASSERT_EQ("", result.err);
}

// The numbers of an attribute that holds numbers, on the first element the pattern finds.
std::vector<double> numbersOf(const std::string& svg, const std::string& elementPattern,
                              const std::string& attribute) {
    std::smatch element;
    if (!std::regex_search(svg, element, std::regex(elementPattern)))
        return {};
    // The last tag of the match is the element; the pattern may reach it through its groups.
    const std::string match = element.str(0);
    const std::string tag = match.substr(match.rfind('<'));
    std::smatch value;
    if (!std::regex_search(tag, value, std::regex(" " + attribute + "=\"([^\"]*)\"")))
        return {};
    std::vector<double> numbers;
    std::istringstream words(value.str(1));
    double number = 0.0;
    while (words >> number)
        numbers.push_back(number);
    return numbers;
}

// The figure's window on the plot's page, in millimetres, from its SVG's view box.
struct Window {
    double x;
    double y;
    double width;
    double height;
};

Window windowOf(const std::string& svg) {
    const std::vector<double> box = numbersOf(svg, "<svg [^>]*>", "viewBox");
    EXPECT_EQ(4u, box.size());
    return box.size() == 4 ? Window{box[0], box[1], box[2], box[3]} : Window{};
}

// The texts of the <text> elements of a class, in the file's order.
std::vector<std::string> textsOfClass(const std::string& svg, const std::string& className) {
    std::vector<std::string> texts;
    const std::regex text("<text class=\"" + className + "\"[^>]*>([^<]*)</text>");
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), text);
         match != std::sregex_iterator(); ++match)
        texts.push_back(match->str(1));
    return texts;
}

// The SVG without the groups of a class, such as the names and ties the figure adds to the plot.
std::string withoutGroups(std::string svg, const std::string& className) {
    const std::string start = "<g class=\"" + className + "\"";
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start)) {
        int depth = 0;
        std::size_t index = at;
        do {
            const std::size_t open = svg.find("<g", index + 1);
            const std::size_t close = svg.find("</g>", index + 1);
            if (open < close && svg.compare(open, 3, "<g ") == 0) {
                ++depth;
                index = open;
            } else {
                --depth;
                index = close;
            }
        } while (depth >= 0);
        svg.erase(at, index + 4 - at);
    }
    return svg;
}

// Keeps a rendering in pictures/ of the build tree, for a person to look at.
void keepForLooking(const TempDir& folder, const std::string& name, const std::string& as) {
    const std::filesystem::path pictures = std::filesystem::path(DUPLORA_BINARY_DIR) / "pictures";
    std::filesystem::create_directories(pictures);
    writeFileBytes((pictures / as).string(), folder.read(name));
}

// Where the plot lies on its A4 page at 100 dpi, in pixels (as FigureRenderingTest has them):
// the band of row 1's symbols, and from row 5's symbols down to the bottom helix line. The
// helix band runs from page x 18.5 mm to 268.5 mm, pixels 72.8 to 1057.1; the boxes keep a few
// pixels inside it.
constexpr int kPlotDpi = 100;
constexpr PixelBox kRowOneBand{76, 110, 1054, 139};
constexpr PixelBox kHelixBand{76, 198, 1054, 700};
constexpr int kReach = 2;
constexpr double kLeastCoverage = 0.998;

// The figure's pixels laid on the plot's page: the figure's (0, 0) is the page's window corner.
InkedPixels onPlotPage(const InkedPixels& figure, const Window& window, int pageWidth,
                       int pageHeight) {
    const int left = static_cast<int>(std::lround(window.x / kMmPerInch * kPlotDpi));
    const int top = static_cast<int>(std::lround(window.y / kMmPerInch * kPlotDpi));
    InkedPixels page;
    page.width = pageWidth;
    page.height = pageHeight;
    page.inked.resize(static_cast<std::size_t>(pageWidth) * pageHeight);
    for (int y = 0; y < pageHeight; ++y)
        for (int x = 0; x < pageWidth; ++x)
            page.inked[static_cast<std::size_t>(y) * pageWidth + x] = figure.at(x - left, y - top);
    return page;
}

// The figure keeps every mark wholly between the helix lines, sliding it along the slant of
// the backbones where the plot has it across a line: the full view has such marks next to both
// lines, so its band is compared without the strips they move in: the top line lies at pixel
// row 257, the bottom one at 612, and row 3 of column 1 stands 17 pixels above the top line.
struct GeometryCase {
    const char* name;
    std::string (*view)();
    std::vector<PixelBox> boxes{kRowOneBand, kHelixBand};
};

// clang-format off
const GeometryCase kGeometryCases[] = {
    {"full", export_views::fullView, {kRowOneBand, {76, 198, 1054, 226}, {76, 270, 1054, 599}}},
    {"sparse", export_views::sparseView},
    {"each_code", eachCodeView},
};
// clang-format on

class FigureGeometry : public ::testing::TestWithParam<GeometryCase> {};

// In the plot's layout the figure draws the plot's helix and symbols; the texts around them
// differ, and the names, ties and halos the figure adds (left out here, tested on their own).
TEST_P(FigureGeometry, SymbolsAndLinesLieWhereThePlotHasThem) {
    if (!haveTools({"rsvg-convert"}))
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin)";
    TempDir folder;
    folder.write("view.dpl", GetParam().view());
    exportOrFail(folder, {"view.dpl", "plot.svg", "--plot"});
    exportOrFail(folder, {"view.dpl", "figure.svg", "--layout", "plot"});
    folder.write("figure.svg", withoutGroups(withoutGroups(withoutGroups(folder.read("figure.svg"),
                                                                         "names"),
                                                           "ties"),
                                             "halos"));
    const std::string dpi = std::to_string(kPlotDpi);
    runTool("rsvg-convert", {"-d", dpi, "-p", dpi, "-o", "plot.png", "plot.svg"}, folder);
    runTool("rsvg-convert", {"-d", dpi, "-p", dpi, "-o", "figure.png", "figure.svg"}, folder);
    keepForLooking(folder, "figure.png", std::string("FigureGeometry.") + GetParam().name + ".png");

    const InkedPixels plot = readInkedPixels(folder.file("plot.png"));
    const InkedPixels figure =
        onPlotPage(readInkedPixels(folder.file("figure.png")), windowOf(folder.read("figure.svg")),
                   plot.width, plot.height);
    for (const PixelBox& band : GetParam().boxes) {
        const double figureInPlot = inkCoverage(figure, plot, band, kReach);
        const double plotInFigure = inkCoverage(plot, figure, band, kReach);
        std::cout << GetParam().name << ", rows " << band.top << " to " << band.bottom
                  << ": inked plot " << inkedCount(plot, band) << ", figure "
                  << inkedCount(figure, band) << "; figure in plot " << figureInPlot
                  << ", plot in figure " << plotInFigure << "\n";
        EXPECT_GE(figureInPlot, kLeastCoverage) << band.top;
        EXPECT_GE(plotInFigure, kLeastCoverage) << band.top;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, FigureGeometry, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Between the helix lines, the plot draws its backbone lines as far as the pen reaches, past
// both ends of the band; the figure stops them at the band's ends. The sparse view has no
// symbol outside the band.
TEST(FigureGeometry, BackboneLinesStopAtTheBandsEnds) {
    if (!haveTools({"rsvg-convert"}))
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin)";
    TempDir folder;
    folder.write("view.dpl", export_views::sparseView());
    exportOrFail(folder, {"view.dpl", "plot.svg", "--plot"});
    exportOrFail(folder, {"view.dpl", "figure.svg", "--layout", "plot"});
    folder.write("figure.svg",
                 withoutGroups(withoutGroups(folder.read("figure.svg"), "names"), "ties"));
    const std::string dpi = std::to_string(kPlotDpi);
    runTool("rsvg-convert", {"-d", dpi, "-p", dpi, "-o", "plot.png", "plot.svg"}, folder);
    runTool("rsvg-convert", {"-d", dpi, "-p", dpi, "-o", "figure.png", "figure.svg"}, folder);
    const InkedPixels plot = readInkedPixels(folder.file("plot.png"));
    const InkedPixels figure =
        onPlotPage(readInkedPixels(folder.file("figure.png")), windowOf(folder.read("figure.svg")),
                   plot.width, plot.height);

    // Page rows 260 to 608 lie between the helix lines; the band's ends at pixels 72.8 and
    // 1057.1, with a pixel for anti-aliasing.
    const PixelBox left{0, 260, 72, 608};
    const PixelBox right{1059, 260, plot.width, 608};
    for (const PixelBox& outside : {left, right}) {
        EXPECT_GT(inkedCount(plot, outside), 20) << outside.left;
        EXPECT_EQ(0, inkedCount(figure, outside)) << outside.left;
    }
}

// What the figure draws with every option: the numbering, a legend of every code, a title.
const std::vector<std::string> kEverything{
    "--first-base", "1201",
    "--label",      "lac operator, pMG103",
    "--legend",     "C=DMS protection,c=DMS enhancement,S=KMnO4,s=methylated,t=ENU,^=nick"};

// PDF and PNG are drawn by cairo, the SVG by the program's own writer: the three must agree.
TEST(FigureForms, PdfAndPngDrawWhatTheSvgDraws) {
    if (!haveTools({"rsvg-convert", "pdftoppm"}))
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin) and pdftoppm (poppler-utils)";
    TempDir folder;
    folder.write("view.dpl", eachCodeView());
    for (const char* output : {"figure.svg", "figure.pdf", "figure.png"}) {
        std::vector<std::string> arguments{"view.dpl", output, "--dpi", "100"};
        arguments.insert(arguments.end(), kEverything.begin(), kEverything.end());
        exportOrFail(folder, arguments);
    }
    runTool("rsvg-convert", {"-d", "100", "-p", "100", "-o", "svg.png", "figure.svg"}, folder);
    runTool("pdftoppm", {"-r", "100", "-png", "-singlefile", "figure.pdf", "pdf"}, folder);
    keepForLooking(folder, "svg.png", "FigureForms.svg.png");
    keepForLooking(folder, "pdf.png", "FigureForms.pdf.png");
    keepForLooking(folder, "figure.png", "FigureForms.png");

    const InkedPixels svg = readInkedPixels(folder.file("svg.png"));
    for (const char* name : {"pdf.png", "figure.png"}) {
        const InkedPixels other = readInkedPixels(folder.file(name));
        EXPECT_NEAR(svg.width, other.width, 1) << name;
        EXPECT_NEAR(svg.height, other.height, 1) << name;
        const PixelBox all{0, 0, svg.width, svg.height};
        const double svgInOther = inkCoverage(svg, other, all, kReach);
        const double otherInSvg = inkCoverage(other, svg, all, kReach);
        std::cout << name << ": inked svg " << inkedCount(svg, all) << ", "
                  << inkedCount(other, all) << "; svg in it " << svgInOther << ", it in svg "
                  << otherInSvg << "\n";
        EXPECT_GE(svgInOther, 0.995) << name;
        EXPECT_GE(otherInSvg, 0.995) << name;
    }
}

TEST(FigureSvg, IsWellFormedAndKeepsItsTextAsText) {
    if (!haveTools({"xmllint", "rsvg-convert"}))
        GTEST_SKIP() << "needs xmllint (libxml2-utils) and rsvg-convert (librsvg2-bin)";
    TempDir folder;
    folder.write("view.dpl", eachCodeView());
    std::vector<std::string> arguments{"view.dpl", "figure.svg", "--legend",
                                       "C=<5mC> & \"6mA\"\\, 'both'"};
    exportOrFail(folder, arguments);
    runTool("xmllint", {"--noout", "figure.svg"}, folder);
    runTool("rsvg-convert", {"-o", "figure.png", "figure.svg"}, folder);

    const std::string svg = folder.read("figure.svg");
    EXPECT_EQ(std::vector<std::string>{export_views::kWindow}, textsOfClass(svg, "strand forward"));
    EXPECT_EQ(std::vector<std::string>{reverseOfWindow()}, textsOfClass(svg, "strand reverse"));
    EXPECT_EQ(std::vector<std::string>{"   &lt;EcoRI&gt; &amp; &apos;HindIII&apos;"},
              textsOfClass(svg, "comment"));
    EXPECT_EQ(std::vector<std::string>{"&lt;5mC&gt; &amp; &quot;6mA&quot;, &apos;both&apos;"},
              textsOfClass(svg, "legend-text"));
    for (const char* end : {"strand-end forward five-prime", "strand-end reverse five-prime"})
        EXPECT_EQ(std::vector<std::string>{"5\u2032"}, textsOfClass(svg, end)) << end;
    for (const char* end : {"strand-end forward three-prime", "strand-end reverse three-prime"})
        EXPECT_EQ(std::vector<std::string>{"3\u2032"}, textsOfClass(svg, end)) << end;
    // The bases stand in the columns of their symbols only in a monospace family.
    EXPECT_NE(std::string::npos, svg.find("font-family=\"&apos;DejaVu Sans Mono&apos;, "));
    EXPECT_NE(std::string::npos, svg.find(", monospace\""));
    EXPECT_EQ(std::string::npos, svg.find("<path d=\"M 0")) << "no glyph outlines";

    // Each row and, within it, each symbol kind is a group of its own.
    for (const char* group :
         {"<g class=\"row row-1 forward beside\">", "<g class=\"row row-2 forward backbone\">",
          "<g class=\"row row-3 forward major\">", "<g class=\"row row-6 reverse backbone\">",
          "<g class=\"row row-8 reverse minor\">", "<g class=\"closed-circle\"",
          "<g class=\"closed-square\"", "<g class=\"open-square\"", "<g class=\"open-circle\"",
          "<g class=\"open-triangle\"", "<g class=\"caret carat\"", "<g class=\"backbone forward\"",
          "<g class=\"backbone reverse\"", "<g class=\"helix-lines\">"})
        EXPECT_NE(std::string::npos, svg.find(group)) << group;
    EXPECT_EQ(std::string::npos, svg.find("row-4")) << "an empty row makes no group";
}

// Inkscape, which editors of a journal use, reads the texts as texts: saved again as plain
// SVG, both strands are still <text> elements, not outlines.
TEST(FigureSvg, InkscapeKeepsItsTextsAsText) {
    if (!haveTools({"inkscape"}))
        GTEST_SKIP() << "needs inkscape";
    TempDir folder;
    folder.write("view.dpl", eachCodeView());
    std::vector<std::string> arguments{"view.dpl", "figure.svg"};
    arguments.insert(arguments.end(), kEverything.begin(), kEverything.end());
    exportOrFail(folder, arguments);
    // Its preferences and caches go to the test's folder, not the user's.
    const std::string home = folder.path().string();
    const ProcessResult result = runProcess(
        "/usr/bin/env",
        {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_CACHE_HOME=" + home + "/cache",
         "XDG_DATA_HOME=" + home + "/data", *findTool("inkscape"), "figure.svg",
         "--export-plain-svg", "--export-filename=saved.svg"},
        home);
    ASSERT_EQ(0, result.status) << result.err;
    const std::string saved = folder.read("saved.svg");
    for (const std::string& strand :
         {export_views::kWindow, reverseOfWindow(), std::string("DMS protection")})
        EXPECT_TRUE(std::regex_search(saved, std::regex("<text[^>]*>" + strand + "</text>")))
            << strand;
}

TEST(FigurePdf, GivesTheStrandsBackAsTextWithItsFontsEmbedded) {
    if (!haveTools({"pdftotext", "pdffonts", "pdfinfo"}))
        GTEST_SKIP() << "needs pdftotext and pdffonts (poppler-utils)";
    TempDir folder;
    folder.write("view.dpl", eachCodeView());
    std::vector<std::string> arguments{"view.dpl", "figure.pdf"};
    arguments.insert(arguments.end(), kEverything.begin(), kEverything.end());
    exportOrFail(folder, arguments);

    const std::string text = runTool("pdftotext", {"-layout", "figure.pdf", "-"}, folder);
    for (const std::string& wanted :
         {"5\u2032 " + export_views::kWindow + " 3\u2032",
          "3\u2032 " + reverseOfWindow() + " 5\u2032", std::string("lac operator, pMG103"),
          std::string("<EcoRI> & 'HindIII'"), std::string("DMS enhancement"), std::string("1210"),
          std::string("1280")})
        EXPECT_NE(std::string::npos, text.find(wanted)) << wanted << " in\n" << text;

    const std::string info = runTool("pdfinfo", {"figure.pdf"}, folder);
    EXPECT_TRUE(std::regex_search(info, std::regex("(^|\n)Title: +lac operator, pMG103\n")))
        << info;

    const std::string fonts = runTool("pdffonts", {"figure.pdf"}, folder);
    std::istringstream lines(fonts);
    std::string line;
    int listed = 0;
    for (int number = 0; std::getline(lines, line); ++number) {
        if (number < 2)
            continue;
        ++listed;
        // name, type..., encoding, then emb sub uni as yes or no.
        EXPECT_NE(std::string::npos, line.find(" yes yes yes ")) << line;
    }
    EXPECT_GT(listed, 0) << fonts;
}

// The resolution a PNG says it has, in pixels per metre across and down.
std::pair<png_uint_32, png_uint_32> pngResolution(const std::string& file) {
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream)
        throw std::runtime_error("cannot open " + file);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_uint_32 across = 0;
    png_uint_32 down = 0;
    int unit = -1;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, stream);
        png_read_info(png, info);
        if (!png_get_pHYs(png, info, &across, &down, &unit) || unit != PNG_RESOLUTION_METER)
            across = down = 0;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(stream);
    return {across, down};
}

struct DpiCase {
    std::vector<std::string> options;
    int dotsPerInch;
    png_uint_32 pixelsPerMetre;
};

// clang-format off
const DpiCase kDpiCases[] = {
    {{}, 300, 11811},
    {{"--dpi", "72"}, 72, 2835},
    {{"--dpi=600"}, 600, 23622},
};
// clang-format on

TEST(FigurePng, SizeAndResolutionFollowTheDpi) {
    TempDir folder;
    folder.write("view.dpl", export_views::sparseView());
    exportOrFail(folder, {"view.dpl", "figure.svg"});
    const Window window = windowOf(folder.read("figure.svg"));
    for (const auto& c : kDpiCases) {
        std::vector<std::string> arguments{"view.dpl", "figure.png"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        exportOrFail(folder, arguments);
        const RgbPixels png = decodePng(folder.read("figure.png"));
        EXPECT_NEAR(window.width / kMmPerInch * c.dotsPerInch, png.width, 1.0) << c.dotsPerInch;
        EXPECT_NEAR(window.height / kMmPerInch * c.dotsPerInch, png.height, 1.0) << c.dotsPerInch;
        EXPECT_EQ(std::make_pair(c.pixelsPerMetre, c.pixelsPerMetre),
                  pngResolution(folder.file("figure.png")))
            << c.dotsPerInch;
        if (c.dotsPerInch != 300)
            continue;
        // Anti-aliased: black ink on white leaves greys at the edges of lines and letters; and
        // the last row and column show the ground, not ink left over from a band above.
        long greys = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                greys += png.at(x, y) != 0xFFFFFF && png.at(x, y) != 0x000000 ? 1 : 0;
        EXPECT_GT(greys, 1000);
        for (int x = 0; x < png.width; ++x)
            EXPECT_EQ(0xFFFFFFu, png.at(x, png.height - 1)) << x;
        for (int y = 0; y < png.height; ++y)
            EXPECT_EQ(0xFFFFFFu, png.at(png.width - 1, y)) << y;
    }
}

// The PNG pixel at the centre of the n-th element the pattern finds in the SVG (cx, cy for a
// circle; the middle of a rect), at a resolution.
std::pair<int, int> pixelOfSymbol(const std::string& svg, const std::string& pattern,
                                  int dotsPerInch) {
    const Window window = windowOf(svg);
    std::vector<double> x = numbersOf(svg, pattern, "cx");
    std::vector<double> y = numbersOf(svg, pattern, "cy");
    if (x.empty()) {
        x = numbersOf(svg, pattern, "x");
        y = numbersOf(svg, pattern, "y");
        const std::vector<double> width = numbersOf(svg, pattern, "width");
        const std::vector<double> height = numbersOf(svg, pattern, "height");
        EXPECT_FALSE(x.empty() || width.empty() || height.empty()) << pattern;
        if (x.empty() || width.empty() || height.empty())
            return {0, 0};
        x[0] += width[0] / 2.0;
        y[0] += height[0] / 2.0;
    }
    EXPECT_FALSE(x.empty() || y.empty()) << pattern;
    if (x.empty() || y.empty())
        return {0, 0};
    const double scale = dotsPerInch / kMmPerInch;
    return {static_cast<int>((x[0] - window.x) * scale),
            static_cast<int>((y[0] - window.y) * scale)};
}

// The closed symbols of the view with each code, found in the SVG: the C of row 1, the S and C
// of row 2.
const std::string kRowOneCircle =
    "<g class=\"row row-1[^>]*>\\s*<g class=\"closed-circle\"[^>]*>\\s*<circle [^>]*>";
const std::string kRowTwoSquare =
    "<g class=\"row row-2[^>]*>[\\s\\S]*?<g class=\"closed-square\"[^>]*>\\s*<rect [^>]*>";
const std::string kRowTwoCircle =
    "<g class=\"row row-2[^>]*>\\s*<g class=\"closed-circle\"[^>]*>\\s*<circle [^>]*>";

struct ColourCase {
    const char* name;
    std::vector<std::string> options;
    std::uint32_t rowOneCircle;
    std::uint32_t rowTwoSquare;
    std::uint32_t rowTwoCircle;
    std::uint32_t ground = 0xFFFFFF;
};

const ColourCase kColourCases[] = {
    {"black by default", {}, 0x000000, 0x000000, 0x000000},
    {"one code", {"--colour", "C=#0072B2"}, 0x0072B2, 0x000000, 0x0072B2},
    {"short form and a name", {"--colour", "C=#f0a,S=vermillion"}, 0xFF00AA, 0xD55E00, 0xFF00AA},
    {"the palette", {"--palette"}, 0x0072B2, 0xD55E00, 0x0072B2},
    {"a place, and a code before it",
     {"--colour", "backbone=#009E73", "--color=C=#CC79A7"},
     0xCC79A7,
     0x009E73,
     0xCC79A7},
    {"a place before the palette",
     {"--palette", "--colour", "beside=#56B4E9"},
     0x56B4E9,
     0xD55E00,
     0x0072B2},
    {"the last colour of a code",
     {"--colour", "C=#000001,C=#000002"},
     0x000002,
     0x000000,
     0x000002},
    // A place is named in any case, as duplora-build's --place takes it.
    {"places in capitals",
     {"--colour", "Beside=orange,BACKBONE=#009E73"},
     0xE69F00,
     0x009E73,
     0x009E73},
    {"screen colours", {"--screen-colours"}, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000},
};

TEST(FigureOptions, SymbolsTakeTheirColoursInThePng) {
    TempDir folder;
    folder.write("view.dpl", eachCodeView());
    for (const auto& c : kColourCases) {
        for (const char* output : {"figure.svg", "figure.png"}) {
            std::vector<std::string> arguments{"view.dpl", output};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            exportOrFail(folder, arguments);
        }
        const std::string svg = folder.read("figure.svg");
        const RgbPixels png = decodePng(folder.read("figure.png"));
        const struct {
            const std::string& pattern;
            std::uint32_t colour;
        } symbols[] = {{kRowOneCircle, c.rowOneCircle},
                       {kRowTwoSquare, c.rowTwoSquare},
                       {kRowTwoCircle, c.rowTwoCircle}};
        for (const auto& symbol : symbols) {
            const auto [x, y] = pixelOfSymbol(svg, symbol.pattern, 300);
            EXPECT_EQ(symbol.colour, png.at(x, y)) << c.name << ": " << symbol.pattern;
        }
        EXPECT_EQ(c.ground, png.at(0, 0)) << c.name;
    }
}

// A window of 21 bases: a loaded view pads the strand to 80 columns with spaces.
std::string shortView() {
    const std::string rows[8] = {"C", "", "", "", "", "", "", ""};
    return export_views::viewFileText("ACGTACGTAACGTACGTAACG", "", rows);
}

struct ShownCase {
    const char* name;
    std::vector<std::string> options;
    const char* textClass;
    std::vector<std::string> texts;
    std::string (*view)() = eachCodeView;
};

const ShownCase kShownCases[] = {
    {"no numbering without a first base", {}, "base-number", {}},
    {"every tenth base",
     {"--first-base", "1201"},
     "base-number",
     {"1210", "1220", "1230", "1240", "1250", "1260", "1270", "1280"}},
    {"numbers only over bases", {"--first-base", "1"}, "base-number", {"10", "20"}, shortView},
    {"strand ends after the last base", {}, "strand forward", {"ACGTACGTAACGTACGTAACG"}, shortView},
    {"a tick on the first base",
     {"--first-base=10"},
     "base-number",
     {"10", "20", "30", "40", "50", "60", "70", "80"}},
    {"the largest first base",
     {"--first-base", "9999999920"},
     "base-number",
     {"9999999920", "9999999930", "9999999940", "9999999950", "9999999960", "9999999970",
      "9999999980", "9999999990"}},
    {"legend in the order given",
     {"--legend", "c=DMS enhancement,C=DMS protection"},
     "legend-text",
     {"DMS enhancement", "DMS protection"}},
    {"legend from two options, a comma in a text",
     {"--legend", "S=KMnO\u2084\\, reactive", "--legend", " t = ENU "},
     "legend-text",
     {"KMnO\u2084, reactive", "ENU"}},
    {"no legend without the option", {}, "legend-text", {}},
    {"no title without a label", {}, "title", {}},
    {"a title", {"--label", "lac operator \u03bb"}, "title", {"lac operator \u03bb"}},
    {"no title for an empty label", {"--label", ""}, "title", {}},
};

TEST(FigureOptions, FigureShowsWhatTheyAskFor) {
    TempDir folder;
    for (const auto& c : kShownCases) {
        folder.write("view.dpl", c.view());
        std::vector<std::string> arguments{"view.dpl", "figure.svg"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        exportOrFail(folder, arguments);
        const std::string svg = folder.read("figure.svg");
        EXPECT_EQ(c.texts, textsOfClass(svg, c.textClass)) << c.name;
        EXPECT_EQ(std::string::npos, svg.find("DUPLORA: of file")) << c.name;
    }
}

// The number of a base stands over that base: 1210 over column 10, where row 1 has its C.
TEST(FigureOptions, NumberStandsOverItsBase) {
    TempDir folder;
    folder.write("view.dpl", eachCodeView());
    exportOrFail(folder, {"view.dpl", "figure.svg", "--first-base", "1201"});
    const std::string svg = folder.read("figure.svg");
    const std::vector<double> numberX =
        numbersOf(svg, "<text class=\"base-number\"[^>]*>(?=1210<)", "x");
    const std::vector<double> circleX = numbersOf(svg, kRowOneCircle, "cx");
    ASSERT_EQ(1u, numberX.size());
    ASSERT_EQ(1u, circleX.size());
    EXPECT_NEAR(circleX[0], numberX[0], 0.001);
    // The legend's symbols are those of the rows, in their kinds' groups.
    exportOrFail(folder, {"view.dpl", "figure.svg", "--legend", "^=nick,C=DMS", "--palette"});
    const std::string legend = folder.read("figure.svg");
    const std::size_t nick = legend.find("<g class=\"entry caret carat\">");
    const std::size_t dms = legend.find("<g class=\"entry closed-circle\">");
    ASSERT_NE(std::string::npos, nick);
    ASSERT_NE(std::string::npos, dms);
    EXPECT_LT(nick, dms);
    EXPECT_NE(std::string::npos,
              legend.find("<g class=\"key closed-circle\" fill=\"#0072B2\" stroke=\"#0072B2\">"));
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// cairo draws images of at most 32767 pixels a side; a longer figure is refused, not drawn in
// part or as cairo's failure.
TEST(FigurePng, TooLargeAtItsResolutionIsRefusedWithTheReason) {
    TempDir folder;
    folder.write("view.dpl", export_views::sparseView());
    const ProcessResult result =
        runExport({"view.dpl", "figure.png", "--dpi", "2400", "--label", std::string(600, 'x')},
                  folder.path().string());
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(0u,
              result.err.find(
                  "duplora-export: cannot draw the figure for 'figure.png': at 2400 dpi it would "
                  "be "))
        << result.err;
    EXPECT_NE(
        std::string::npos,
        result.err.find(
            " pixels, more than 32767 across or down: give a smaller --dpi, or a shorter title or "
            "legend\n"))
        << result.err;
    EXPECT_EQ(std::vector<std::string>{"view.dpl"}, folderListing(folder.path().string()));
    // At 300 dpi the same figure fits.
    EXPECT_EQ(0, runExport({"view.dpl", "figure.png", "--label", std::string(600, 'x')},
                           folder.path().string())
                     .status);
}

}  // namespace
}  // namespace duplora
