#pragma once
#include <string>

#include "layout/FigureLayout.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace duplora {

// The resolutions a PNG figure may be drawn at, in dots per inch.
inline constexpr int kLeastFigureDpi = 72;
inline constexpr int kMostFigureDpi = 2400;
inline constexpr int kDefaultFigureDpi = 300;

// Draws the figure on a cairo context whose user space is the plot's page in millimetres, y
// downwards: the ground over the figure's page, then the texts, the helix, the symbols and
// the legend. Texts are real text in the monospace family, each character centred in its
// column, so that a PDF gives the strands back as text; in font when given (see
// drawFigurePage).
void drawFigure(cairo_t* cairo, const FigureLayout& layout, cairo_font_face_t* font = nullptr);

// The size of a figure's PDF page, in points.
struct PagePoints {
    double width;
    double height;
};
PagePoints figurePagePoints(const FigureLayout& layout);

// Draws the figure on a PDF page of figurePagePoints, whose user space is in points. Its text
// is in font when given (the figure's font opened for one thread alone, so that threads
// drawing at once share no glyph caches), else in the family as fontconfig finds it.
void drawFigurePage(cairo_t* cairo, const FigureLayout& layout, cairo_font_face_t* font = nullptr);

// The figure as a PDF file of one page of the figure's size, fonts embedded. Raises error 14
// when cairo runs out of memory and error 25 for any other failure of cairo.
std::string figurePdf(const FigureLayout& layout);

// The pixels of a figure drawn at a resolution.
struct PngSize {
    int width;
    int height;
};
PngSize figurePngSize(const FigureLayout& layout, int dotsPerInch);

// The most pixels a PNG figure may have across and down (cairo draws no larger image), and
// what a larger one raises.
inline constexpr int kMostPngSide = 32767;
struct FigureTooLarge {
    PngSize size;
};

// The figure drawn anti-aliased at dotsPerInch into an 8-bit RGB PNG whose pHYs chunk holds
// that resolution. Drawn in bands of rows, so that the memory needed stays small at any
// resolution. Raises FigureTooLarge beyond kMostPngSide, error 14 when cairo or libpng runs
// out of memory, 25 for any other failure of cairo.
std::string figurePng(const FigureLayout& layout, int dotsPerInch);

}  // namespace duplora
