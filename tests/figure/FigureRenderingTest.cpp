#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportProcess.h"
#include "export/ExportViews.h"
#include "figure/InkedPixels.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Every rendering is of the whole A4 page at this resolution: 1170 by 827 pixels.
constexpr int kDotsPerInch = 100;
// Inked pixels count as matching within this many pixels, for anti-aliasing and for the
// plotter's circles, which are polygons of 5-degree chords.
constexpr int kReach = 2;

// hp2xx puts P1 at its own origin and knows no pen reach of its own, so the plot file is moved
// for it: the plot's P1 (250, 279) becomes hp2xx's (0, 0), P2 is given as -W 10000 -H 7200,
// the first label (at the plotter's origin) goes to (-250, -279), the input window stands for
// the pen's reach 0..10900 by 0..7650, and the picture window (-x -X -y -Y) is the A4 sheet
// in the same units. hp2xx also wants the fill type said before it fills a rectangle.
std::string forHp2xx(std::string plot) {
    const std::string start = "IN;SP1;PA0,0;LB";
    EXPECT_EQ(0u, plot.rfind(start, 0));
    plot.replace(0, start.size(), "IN;FT1;IW-250,-279,10650,7371;SP1;PA-250,-279;LB");
    return plot;
}

constexpr int kPageWidth = 1170;
constexpr int kPageHeight = 827;

struct Band {
    const char* name;
    PixelBox box;
    // hp2xx's default characters are smaller than a plotter's, so for the first label only
    // where it starts is compared: its left end and its foot.
    bool sizeAsHp2xx = true;
};

// Where the plot lies on the page at 100 dpi, in pixels from the top left: the symbols of row
// 1 between the comment line and the forward strand; then row 5's symbols, the helix lines,
// the backbone lines and every symbol between them.
constexpr Band kFigureBands[] = {
    {"row 1", {0, 110, kPageWidth, 139}},
    {"helix", {0, 198, kPageWidth, 700}},
};

// The labels: the comment line, the forward and the reverse strand, and the first label at the
// foot of the page.
// clang-format off
constexpr Band kLabelBands[] = {
    {"comment", {0, 78, kPageWidth, 108}},
    {"forward strand", {0, 139, kPageWidth, 166}},
    {"reverse strand", {0, 168, kPageWidth, 198}},
    {"first label", {0, 770, kPageWidth, 800}, false},
};
// clang-format on

// The least share of one rendering's ink that must lie near the other's, each way.
constexpr double kLeastCoverage = 0.998;

struct Coverage {
    double svgInHp2xx;
    double hp2xxInSvg;
    double pdfInHp2xx;
    double hp2xxInPdf;
};

// The renderings go to pictures/ in the build tree, for a person to look at.
void keepForLooking(const TempDir& folder, const std::string& caseName) {
    const std::filesystem::path pictures = std::filesystem::path(DUPLORA_BINARY_DIR) / "pictures";
    std::filesystem::create_directories(pictures);
    for (const char* name : {"svg.png", "pdf.png", "hp2xx.png"})
        writeFileBytes((pictures / ("FigureRendering." + caseName + "-" + name)).string(),
                       folder.read(name));
}

struct Renderings {
    InkedPixels svg;
    InkedPixels pdf;
    InkedPixels hp2xx;
};

// Runs a tool that must succeed without a word on standard error.
void runQuietly(const std::string& tool, const std::vector<std::string>& arguments,
                const TempDir& folder) {
    ProcessResult result = runProcess(tool, arguments, folder.path().string());
    EXPECT_EQ(0, result.status) << tool << ": " << result.err;
    EXPECT_EQ("", result.err) << tool;
}

struct RenderingCase {
    const char* name;
    std::string (*view)();
};

const RenderingCase kRenderingCases[] = {
    {"full", export_views::fullView},
    {"sparse", export_views::sparseView},
};

class FigureRendering : public ::testing::TestWithParam<RenderingCase> {};

TEST_P(FigureRendering, SvgAndPdfDrawWhatHp2xxDrawsOfThePlotFile) {
    const auto rsvg = findTool("rsvg-convert");
    const auto pdftoppm = findTool("pdftoppm");
    const auto hp2xx = findTool("hp2xx");
    if (!rsvg || !pdftoppm || !hp2xx)
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin), pdftoppm (poppler-utils) and hp2xx";

    TempDir folder;
    folder.write("view.dpl", GetParam().view());
    for (const char* output : {"view.svg", "view.pdf", "view.hpg"}) {
        std::vector<std::string> arguments{"view.dpl", output};
        if (std::string(output) != "view.hpg")
            arguments.push_back("--plot");
        ProcessResult result = runExport(arguments, folder.path().string());
        ASSERT_EQ(0, result.status) << output << ": " << result.err;
    }
    folder.write("hp2xx.hpg", forHp2xx(folder.read("view.hpg")));

    const std::string dpi = std::to_string(kDotsPerInch);
    runQuietly(*rsvg, {"-d", dpi, "-p", dpi, "-o", "svg.png", "view.svg"}, folder);
    runQuietly(*pdftoppm, {"-r", dpi, "-png", "-singlefile", "view.pdf", "pdf"}, folder);
    runQuietly(*hp2xx,
               {"-q",  "-m",   "png", "-p",    "3",  "-W",   "10000",     "-H",       "7200",
                "-x",  "-740", "-X",  "11140", "-y", "-654", "-Y",        "7746",     "-w",
                "297", "-h",   "210", "-d",    dpi,  "-f",   "hp2xx.png", "hp2xx.hpg"},
               folder);

    // hp2xx's picture comes out a few pixels larger (1173 by 830), the extra ones at the top
    // and the right, so the pictures are laid on each other by their lower left corners.
    Renderings drawn{
        readInkedPixels(folder.file("svg.png")), readInkedPixels(folder.file("pdf.png")),
        fromLowerLeft(readInkedPixels(folder.file("hp2xx.png")), kPageWidth, kPageHeight)};
    EXPECT_EQ(kPageWidth, drawn.svg.width);
    EXPECT_EQ(kPageHeight, drawn.svg.height);
    EXPECT_EQ(kPageWidth, drawn.pdf.width);
    EXPECT_EQ(kPageHeight, drawn.pdf.height);
    keepForLooking(folder, GetParam().name);

    for (const auto& band : kFigureBands) {
        const Coverage coverage{
            inkCoverage(drawn.svg, drawn.hp2xx, band.box, kReach),
            inkCoverage(drawn.hp2xx, drawn.svg, band.box, kReach),
            inkCoverage(drawn.pdf, drawn.hp2xx, band.box, kReach),
            inkCoverage(drawn.hp2xx, drawn.pdf, band.box, kReach),
        };
        std::cout << GetParam().name << ", " << band.name << ": inked svg "
                  << inkedCount(drawn.svg, band.box) << ", pdf " << inkedCount(drawn.pdf, band.box)
                  << ", hp2xx " << inkedCount(drawn.hp2xx, band.box) << "; within " << kReach
                  << " px: svg in hp2xx " << coverage.svgInHp2xx << ", hp2xx in svg "
                  << coverage.hp2xxInSvg << ", pdf in hp2xx " << coverage.pdfInHp2xx
                  << ", hp2xx in pdf " << coverage.hp2xxInPdf << "\n";
        EXPECT_GE(coverage.svgInHp2xx, kLeastCoverage) << band.name;
        EXPECT_GE(coverage.hp2xxInSvg, kLeastCoverage) << band.name;
        EXPECT_GE(coverage.pdfInHp2xx, kLeastCoverage) << band.name;
        EXPECT_GE(coverage.hp2xxInPdf, kLeastCoverage) << band.name;
    }

    for (const auto& band : kLabelBands) {
        const PixelBox expected = inkExtent(drawn.hp2xx, band.box);
        for (const auto& [form, pixels] :
             {std::pair{"svg", &drawn.svg}, std::pair{"pdf", &drawn.pdf}}) {
            const PixelBox extent = inkExtent(*pixels, band.box);
            EXPECT_NEAR(expected.left, extent.left, kReach) << form << " " << band.name;
            EXPECT_NEAR(expected.bottom, extent.bottom, kReach) << form << " " << band.name;
            if (!band.sizeAsHp2xx)
                continue;
            EXPECT_NEAR(expected.right, extent.right, kReach) << form << " " << band.name;
            EXPECT_NEAR(expected.top, extent.top, kReach) << form << " " << band.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Views, FigureRendering, ::testing::ValuesIn(kRenderingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duplora
