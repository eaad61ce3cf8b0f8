/*
 * Draws a laid-out figure through cairo, as a PDF page or as PNG bytes. Both ways set up a user
 * space in millimetres with the layout's origin at the corner of the page, then call the same
 * drawing routine, which paints from the ground upwards, so that its order decides what covers
 * what. For a PNG, the whole figure is drawn again for each band of rows into one reused surface,
 * and libpng takes the rows from there. Failures of cairo travel back in the job's status and
 * those of libpng as a false result; both become exceptions only after libpng has returned.
 */
#include "figure/FigureCairo.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include "core/Error.h"
#include "plots/CairoOutput.h"
#include "plots/PngOutput.h"
#include "plots/VectorPlot.h"

namespace duplora {
namespace {

constexpr double kMmPerInch = 25.4;
// Rows drawn at a time for a PNG.
constexpr int kBandRows = 256;

void setColour(cairo_t* cairo, InkColour colour) {
    cairo_set_source_rgb(cairo, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void strokeLine(cairo_t* cairo, const FigureLine& line) {
    cairo_move_to(cairo, line.from.x, line.from.y);
    cairo_line_to(cairo, line.to.x, line.to.y);
    cairo_stroke(cairo);
}

// The left edge of the text's cells. With 10 cells of 2 mm and at.x of 50, Start gives 50, Middle
// 40 and End 30.
double leftOf(const FigureText& text) {
    const double width = text.length * text.advanceMm;
    switch (text.anchor) {
    case TextAnchor::Start:
        return text.at.x;
    case TextAnchor::Middle:
        return text.at.x - width / 2.0;
    case TextAnchor::End:
        return text.at.x - width;
    }
    return text.at.x;
}

// Each glyph centred in the cells of its character, whatever font fontconfig found; the text
// goes with the glyphs, so that the PDF can give it back.
void drawText(cairo_t* cairo, const FigureText& text, cairo_font_face_t* face) {
    if (face)
        cairo_set_font_face(cairo, face);
    else
        cairo_select_font_face(cairo, kFigureFontFamily, CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, text.fontSizeMm);
    // Fetched after the face and size are set, since it is made from them. The context owns it, so
    // it is not destroyed here.
    cairo_scaled_font_t* font = cairo_get_scaled_font(cairo);
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(font, 0.0, 0.0, text.text.data(),
                                         static_cast<int>(text.text.size()), &glyphs, &glyphCount,
                                         &clusters, &clusterCount, &flags) != CAIRO_STATUS_SUCCESS)
        return;
    const double left = leftOf(text);
    int glyph = 0;
    int cell = 0;
    std::size_t byte = 0;
    // The clusters tell which bytes each run of glyphs stands for. Position goes by cells, not by
    // the font's own advances, so columns line up even when a character takes several bytes.
    for (int cluster = 0; cluster < clusterCount; ++cluster) {
        const auto bytes = static_cast<std::size_t>(clusters[cluster].num_bytes);
        const int cells = textCells(std::string_view(text.text).substr(byte, bytes));
        const double start = left + cell * text.advanceMm;
        for (int index = 0; index < clusters[cluster].num_glyphs && glyph < glyphCount;
             ++index, ++glyph) {
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(font, &glyphs[glyph], 1, &extents);
            // Half the spare width goes on each side. With left at 40, cells of 2 mm and two cells
            // before it, a one-cell glyph advancing 1.8 starts at 44 + 0.1 = 44.1; a glyph wider
            // than its cells overhangs both sides alike.
            glyphs[glyph].x = start + (cells * text.advanceMm - extents.x_advance) / 2.0;
            glyphs[glyph].y = text.at.y;
        }
        cell += cells;
        byte += bytes;
    }
    cairo_show_text_glyphs(cairo, text.text.data(), static_cast<int>(text.text.size()), glyphs,
                           glyphCount, clusters, clusterCount, flags);
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
}

void drawSymbol(cairo_t* cairo, const FigureSymbol& symbol) {
    setColour(cairo, symbol.colour);
    drawSymbolShape(cairo, symbol.shape, symbol.at);
}

// What one PNG encoding needs. libpng leaves by longjmp on failure, so everything with a
// destructor belongs to the caller and the frames it jumps over hold only plain values.
struct PngJob {
    const FigureLayout* layout;
    int dotsPerInch;
    PngSize size;
    cairo_surface_t* band;
    // Set by writeImage and read by figurePng. It is needed because encode also returns true when
    // writeImage stops early over a failure of cairo.
    cairo_status_t cairoStatus;
    png_byte* row;
};

// Draws the rows from `top` of the figure into the band's surface.
cairo_status_t drawBand(const PngJob& job, int top) {
    cairo_t* cairo = cairo_create(job.band);
    // The last column and row may reach past the figure's page; they show its ground.
    setColour(cairo, job.layout->ground);
    cairo_paint(cairo);
    const double scale = job.dotsPerInch / kMmPerInch * job.layout->scale;
    // cairo applies the latest transform to a point first: the origin is taken off in millimetres,
    // the result scaled to pixels, then moved up by `top` rows. In the band from row 256, pixel
    // row 300 lands on row 44 of the surface.
    cairo_translate(cairo, 0.0, -top);
    cairo_scale(cairo, scale, scale);
    cairo_translate(cairo, -job.layout->origin.x, -job.layout->origin.y);
    drawFigure(cairo, *job.layout);
    const cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    // Needed before writeImage reads the pixels directly, as cairo may still hold drawing back.
    cairo_surface_flush(job.band);
    return status;
}

void writeImage(png_structp png, png_infop info, PngJob& job) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.size.width),
                 static_cast<png_uint_32>(job.size.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // pHYs counts dots per metre in whole numbers: 300 dots per inch is 11811.02, stored as 11811.
    const auto dotsPerMetre = static_cast<png_uint_32>(std::lround(job.dotsPerInch / 0.0254));
    png_set_pHYs(png, info, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
    // Rows of flat ground with a few lines across them pack smaller unfiltered than with
    // libpng's choice of filter per row, and in two thirds of the time.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    const int stride = cairo_image_surface_get_stride(job.band);
    // A height of 600 gives bands at 0, 256 and 512. The last one is drawn in full, but only its
    // first 88 rows are written.
    for (int top = 0; top < job.size.height; top += kBandRows) {
        job.cairoStatus = drawBand(job, top);
        if (job.cairoStatus != CAIRO_STATUS_SUCCESS)
            return;
        const unsigned char* pixels = cairo_image_surface_get_data(job.band);
        for (int y = top; y < job.size.height && y < top + kBandRows; ++y) {
            // An RGB24 pixel is a 32-bit number in the machine's byte order, with red in bits 16
            // to 23, so shifting works on any machine. The casts keep the low 8 bits: 0x123456
            // gives 0x12, 0x34, 0x56. Rows are stepped by the stride, which may be wider than the
            // pixels.
            const auto* source = reinterpret_cast<const std::uint32_t*>(
                pixels + static_cast<std::ptrdiff_t>(y - top) * stride);
            for (int x = 0; x < job.size.width; ++x) {
                job.row[3 * x] = static_cast<png_byte>(source[x] >> 16);
                job.row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
                job.row[3 * x + 2] = static_cast<png_byte>(source[x]);
            }
            png_write_row(png, job.row);
        }
    }
    png_write_end(png, nullptr);
}

// False when libpng gave up.
bool encode(png_structp png, png_infop info, PngJob& job) {
    // Returns 0 when first called and something else when libpng jumps back here. The jump is
    // valid only while this frame is live, so the writing is called from here.
    if (setjmp(png_jmpbuf(png)))
        return false;
    writeImage(png, info, job);
    return true;
}

}  // namespace

void drawFigure(cairo_t* cairo, const FigureLayout& layout, cairo_font_face_t* font) {
    // Paired with the restore at the end, so the caller's context keeps its font options, widths,
    // caps and colour.
    cairo_save(cairo);
    // Glyphs as the font draws them at any size, not fitted to one surface's pixel grid, so
    // that a PNG and a PDF place the same glyphs the same way.
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(fontOptions, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cairo, fontOptions);
    cairo_font_options_destroy(fontOptions);
    setColour(cairo, layout.ground);
    cairo_rectangle(cairo, layout.origin.x, layout.origin.y, layout.widthMm, layout.heightMm);
    cairo_fill(cairo);

    for (const FigureText& text : layout.texts) {
        setColour(cairo, text.colour ? *text.colour : layout.ink);
        drawText(cairo, text, font);
    }

    cairo_set_line_width(cairo, layout.tieWidthMm);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    for (const FigureTie& tie : layout.ties) {
        setColour(cairo, tie.colour);
        const double dashes[] = {layout.dashMm, layout.dashMm};
        // A count of 0 turns dashing off, so a solid tie after a dashed one does not inherit its
        // pattern.
        cairo_set_dash(cairo, dashes, tie.dashed ? 2 : 0, 0.0);
        strokeLine(cairo, tie.line);
    }
    // The lines that follow are solid, whatever the last tie was.
    cairo_set_dash(cairo, nullptr, 0, 0.0);

    setColour(cairo, layout.ink);
    cairo_set_line_width(cairo, layout.penWidthMm);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
    for (const FigureLine& tick : layout.ticks)
        strokeLine(cairo, tick);
    for (const FigureLine& run : layout.siteRuns)
        strokeLine(cairo, run);
    for (const FigureLayout::Band& band : layout.bands) {
        strokeLine(cairo, band.topLine);
        strokeLine(cairo, band.bottomLine);
    }
    // The clip can only be lifted by restoring, so it gets a save of its own. The restore also
    // brings back the ink and pen width from before the backbones.
    cairo_save(cairo);
    for (const FigureLayout::Band& band : layout.bands) {
        // The rectangles together form one clip, which cuts the backbones off at the bands' sides
        // but leaves a reverse backbone's width above and below. Lines at 10 and 20 with a width
        // of 0.5 give a rectangle from 9.5, 11 high.
        const double top = band.topLine.from.y - layout.reverseBackboneWidthMm;
        cairo_rectangle(cairo, band.leftMm, top, band.rightMm - band.leftMm,
                        band.bottomLine.from.y + layout.reverseBackboneWidthMm - top);
    }
    cairo_clip(cairo);
    for (const FigureLine& line : layout.forwardBackbones)
        strokeLine(cairo, line);
    setColour(cairo, layout.reverseBackboneInk);
    cairo_set_line_width(cairo, layout.reverseBackboneWidthMm);
    for (const FigureLine& line : layout.reverseBackbones)
        strokeLine(cairo, line);
    cairo_restore(cairo);

    // The marks' halos over the lines, then the reverse marks' rings.
    for (const FigureSymbol& symbol : layout.symbols) {
        if (!hasHalo(symbol))
            continue;
        setColour(cairo, layout.ground);
        cairo_new_sub_path(cairo);
        // A ring is stroked centred on the halo's radius, so half its width lies outside. The halo
        // grows by that half: a radius of 1 with a ring 0.2 wide clears 1.1.
        cairo_arc(cairo, symbol.at.x, symbol.at.y,
                  symbol.haloRadiusMm + (symbol.ring ? layout.ringWidthMm / 2.0 : 0.0), 0.0,
                  2.0 * std::numbers::pi);
        cairo_fill(cairo);
    }
    cairo_set_line_width(cairo, layout.ringWidthMm);
    // A pass of its own, after the last halo, so that a neighbour's halo cannot wipe out part of a
    // ring.
    for (const FigureSymbol& symbol : layout.symbols) {
        if (!symbol.ring)
            continue;
        setColour(cairo, *symbol.ring);
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, symbol.at.x, symbol.at.y, symbol.haloRadiusMm, 0.0,
                  2.0 * std::numbers::pi);
        cairo_stroke(cairo);
    }
    cairo_set_line_width(cairo, layout.penWidthMm);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    for (const auto* symbols : {&layout.symbols, &layout.legendSymbols})
        for (const FigureSymbol& symbol : *symbols)
            drawSymbol(cairo, symbol);
    for (const auto* arrows : {&layout.arrows, &layout.legendArrows})
        for (const FigureArrow& arrow : *arrows) {
            // front() below needs at least one point.
            if (arrow.outline.empty())
                continue;
            setColour(cairo, arrow.colour);
            cairo_move_to(cairo, arrow.outline.front().x, arrow.outline.front().y);
            for (const PagePoint& point : arrow.outline)
                cairo_line_to(cairo, point.x, point.y);
            cairo_close_path(cairo);
            cairo_fill(cairo);
        }
    cairo_restore(cairo);
}

std::string figurePdf(const FigureLayout& layout) {
    releaseFontCachesAtExit();
    std::string bytes;
    const PagePoints page = figurePagePoints(layout);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(appendBytes, &bytes, page.width, page.height);
    std::string title = "DUPLORA figure";
    // The last text with the title's role wins; a layout without one keeps the default.
    for (const FigureText& text : layout.texts)
        if (text.role == FigureTextRole::Title)
            title = text.text;
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "duplora-export");
    cairo_t* cairo = cairo_create(surface);
    drawFigurePage(cairo, layout);
    // cairo writes the end of the PDF when its surface is finished, so `bytes` must stay in place
    // and is returned only after this.
    finishCairoFile(cairo, surface);
    return bytes;
}

PagePoints figurePagePoints(const FigureLayout& layout) {
    return {layout.widthMm * layout.scale * kPointsPerMm,
            layout.heightMm * layout.scale * kPointsPerMm};
}

// Uses the same scale as figurePagePoints, so the layout exactly fills a page of that size.
// Changing one without the other would crop the figure or leave a margin.
void drawFigurePage(cairo_t* cairo, const FigureLayout& layout, cairo_font_face_t* font) {
    cairo_save(cairo);
    cairo_scale(cairo, kPointsPerMm * layout.scale, kPointsPerMm * layout.scale);
    cairo_translate(cairo, -layout.origin.x, -layout.origin.y);
    drawFigure(cairo, layout, font);
    cairo_restore(cairo);
}

// Rounded up so that a part of a pixel at the edge is kept: 80 mm at 300 dots per inch and scale 1
// is 944.88, giving 945.
PngSize figurePngSize(const FigureLayout& layout, int dotsPerInch) {
    const double scale = dotsPerInch / kMmPerInch * layout.scale;
    return {static_cast<int>(std::ceil(layout.widthMm * scale)),
            static_cast<int>(std::ceil(layout.heightMm * scale))};
}

std::string figurePng(const FigureLayout& layout, int dotsPerInch) {
    releaseFontCachesAtExit();
    const PngSize size = figurePngSize(layout, dotsPerInch);
    // Checked before any surface is made. At 2400 dots per inch and scale 1, a side of 350 mm
    // would need 33071 pixels and is refused.
    if (size.width > kMostPngSide || size.height > kMostPngSide)
        throw FigureTooLarge{size};
    cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, kBandRows);
    const cairo_status_t bandStatus = cairo_surface_status(band);
    if (bandStatus != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(band);
        throwCairoFailure(bandStatus);
    }
    std::vector<png_byte> row(static_cast<std::size_t>(size.width) * 3);
    PngJob job{&layout, dotsPerInch, size, band, CAIRO_STATUS_SUCCESS, row.data()};
    std::string bytes;
    const bool written = writePngBytes(
        bytes, [&job](png_structp png, png_infop info) { return encode(png, info, job); });
    cairo_surface_destroy(band);
    // cairo's failure is looked at first, since `written` can be true with an unfinished image.
    // What is left after it is libpng giving up, raised as lack of memory.
    if (job.cairoStatus != CAIRO_STATUS_SUCCESS)
        throwCairoFailure(job.cairoStatus);
    if (!written)
        throw Error(ErrorNumber::OutOfStringSpace);
    return bytes;
}

}  // namespace duplora
