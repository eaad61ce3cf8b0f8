#include "plots/VectorPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

#include "plots/PlotPage.h"

namespace duplora {
namespace {

// A 10 by 10 mm window of the page at 40 pixels to the millimetre, centred on the page point
// of user (320, 174.5): (143.6956, 103.65) mm.
constexpr int kPixelsPerMm = 40;
constexpr int kWindow = 400;
constexpr double kCentreXMm = 143.69561815336462;
constexpr double kCentreYMm = 103.65;

// The grey of each pixel of the window, after drawing the steps on it.
class Window {
public:
    Window(const std::vector<PlotStep>& steps, FigureColours colours) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWindow, kWindow);
        cairo_t* cairo = cairo_create(surface_);
        cairo_translate(cairo, kWindow / 2.0, kWindow / 2.0);
        cairo_scale(cairo, kPixelsPerMm, kPixelsPerMm);
        cairo_translate(cairo, -kCentreXMm, -kCentreYMm);
        drawPlotSteps(cairo, steps, colours);
        cairo_destroy(cairo);
        cairo_surface_flush(surface_);
    }
    ~Window() { cairo_surface_destroy(surface_); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The green of the pixel at an offset in millimetres from the centre, y downwards.
    int grey(double dxMm, double dyMm) const {
        const int x = kWindow / 2 + static_cast<int>(std::floor(dxMm * kPixelsPerMm));
        const int y = kWindow / 2 + static_cast<int>(std::floor(dyMm * kPixelsPerMm));
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_));
        return static_cast<int>((row[x] >> 8) & 0xFF);
    }
    bool inked(double dxMm, double dyMm) const { return grey(dxMm, dyMm) < 128; }

    bool anyInk() const {
        for (int y = 0; y < kWindow; ++y)
            for (int x = 0; x < kWindow; ++x)
                if (grey(static_cast<double>(x - kWindow / 2) / kPixelsPerMm,
                         static_cast<double>(y - kWindow / 2) / kPixelsPerMm) < 128)
                    return true;
        return false;
    }

private:
    cairo_surface_t* surface_;
};

std::vector<PlotStep> symbolAtCentre(char code) {
    PlotStep step;
    step.kind = PlotStepKind::Symbol;
    step.at = {320.0f, 174.5f};
    step.code = code;
    step.row = 3;
    step.column = 40;
    return {step};
}

// Points of the symbol in millimetres from its position: the circles have a radius of
// 1.375 mm; the squares, the triangle and the caret reach 3 user units, 1.174 mm across and
// 1.547 mm up and down.
struct Probe {
    const char* name;
    double dxMm;
    double dyMm;
};

// clang-format off
constexpr Probe kProbes[] = {
    {"centre", 0.0, 0.0},
    {"on the circle", 1.375, 0.0},
    {"inside", 0.5, 0.5},
    {"top middle", 0.0, -1.6},
    {"bottom middle", 0.0, 1.6},
};
// clang-format on

struct ShapeCase {
    char code;
    bool inked[5];
};

// clang-format off
constexpr ShapeCase kShapes[] = {
    {'C', {true, true, true, false, false}},
    {'c', {false, true, false, false, false}},
    {'S', {true, false, true, true, true}},
    {'s', {false, false, false, true, true}},
    {'t', {false, false, false, true, true}},
    {'^', {false, false, false, true, false}},
};
// clang-format on

TEST(DrawPlotSteps, DrawsEachSymbolShapeAroundItsPosition) {
    for (const auto& c : kShapes) {
        Window window(symbolAtCentre(c.code), FigureColours::Paper);
        for (std::size_t probe = 0; probe < std::size(kProbes); ++probe)
            EXPECT_EQ(c.inked[probe], window.inked(kProbes[probe].dxMm, kProbes[probe].dyMm))
                << c.code << " " << kProbes[probe].name;
    }
}

TEST(DrawPlotSteps, CharacterThatIsNoSymbolDrawsNothing) {
    Window window(symbolAtCentre('x'), FigureColours::Paper);
    EXPECT_FALSE(window.anyInk());
}

TEST(DrawPlotSteps, ScreenColoursDrawWhiteOnBlack) {
    Window window(symbolAtCentre('C'), FigureColours::Screen);
    EXPECT_EQ(255, window.grey(0.0, 0.0));
    EXPECT_EQ(0, window.grey(3.0, 3.0));
}

TEST(DrawPlotSteps, LineRunsBetweenItsEnds) {
    PlotStep line;
    line.kind = PlotStepKind::ForwardBackboneLine;
    line.at = {320.0f, 174.5f};
    line.to = {325.0f, 169.5f};
    Window window({line}, FigureColours::Paper);
    // 5 user units are 1.956 mm across and 2.579 mm down.
    EXPECT_TRUE(window.inked(0.0, 0.0));
    EXPECT_TRUE(window.inked(0.978, 1.289));
    EXPECT_TRUE(window.inked(1.956, 2.579));
    EXPECT_FALSE(window.inked(2.3, 3.0));
    EXPECT_FALSE(window.inked(-0.4, -0.4));
    EXPECT_FALSE(window.inked(1.289, 0.978));
}

TEST(VectorPlot, WritesAnA4LandscapePage) {
    const std::string svg = vectorPlot(symbolAtCentre('C'), VectorForm::Svg, FigureColours::Paper);
    EXPECT_NE(std::string::npos, svg.find("width=\"841.889764pt\" height=\"595.275591pt\""));
    const std::string pdf = vectorPlot(symbolAtCentre('C'), VectorForm::Pdf, FigureColours::Paper);
    EXPECT_EQ("%PDF-", pdf.substr(0, 5));
    EXPECT_NE(std::string::npos, pdf.find("/MediaBox [ 0 0 841.889764 595.275591 ]"));
}

}  // namespace
}  // namespace duplora
