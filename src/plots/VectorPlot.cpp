/*
 * Draws plot steps with cairo, on a context the caller supplies or into an SVG or PDF file held in
 * a string. vectorPlot opens a surface that writes to the string, scales it to millimetres, runs
 * drawPlotSteps and has finishCairoFile complete the file. drawPlotSteps paints the ground, sets
 * clip, ink and pen, and passes the steps in order to drawStep, which picks the drawing by kind.
 * Its changes to the context lie between a save and a restore, so the caller's colour, clip and
 * pen come back.
 */
#include "plots/VectorPlot.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "core/CodePage437.h"
#include "plots/CairoOutput.h"
#include "plots/PlotPage.h"

namespace duplora {
namespace {

// A character's cell along the line, in character widths; its body is centred a half width
// from the cell's start.
constexpr double kCellWidths = 1.5;
constexpr double kBodyCentreWidths = 0.5;

struct Rgb {
    double red;
    double green;
    double blue;
};

struct Colours {
    Rgb ground;
    Rgb ink;
};

Colours coloursOf(FigureColours colours) {
    if (colours == FigureColours::Screen)
        return {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}};
    return {{1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}};
}

void setColour(cairo_t* cairo, Rgb colour) {
    cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
}

// The font at a size whose capitals are as tall, and whose cell as wide, as the plotter's.
void setLabelFont(cairo_t* cairo, CharacterSize size) {
    cairo_select_font_face(cairo, kLabelFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    // Measured at size 1, the extents of "H" divide the wanted sizes straight into scale factors.
    // With an advance of 0.6, a character width of 2 mm gives 1.5 * 2 / 0.6 = 5 across, whatever
    // the factor for the height.
    cairo_set_font_size(cairo, 1.0);
    cairo_text_extents_t capital;
    cairo_text_extents(cairo, "H", &capital);
    // The bearing is negative for ink above the baseline. A font that reports no usable extents
    // gets 1.0, which avoids a division by zero.
    const double capitalHeight = capital.y_bearing < 0.0 ? -capital.y_bearing : 1.0;
    const double advance = capital.x_advance > 0.0 ? capital.x_advance : 1.0;
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, kCellWidths * size.widthMm / advance,
                            size.heightMm / capitalHeight);
    cairo_set_font_matrix(cairo, &matrix);
}

// Each byte of the text as the PC shows it, its glyph centred on the body of its cell; the
// glyphs go out together, so that an SVG holds one group per label.
void drawLabel(cairo_t* cairo, const std::string& text, PagePoint at, CharacterSize size) {
    setLabelFont(cairo, size);
    // Borrowed from the context, so it is not freed here; it must be fetched after setLabelFont to
    // carry the new matrix.
    cairo_scaled_font_t* font = cairo_get_scaled_font(cairo);
    std::vector<cairo_glyph_t> placed;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        const char32_t character = displayCharacterOf(static_cast<std::uint8_t>(text[index]));
        // The cell follows from the byte's index, so a skipped space, or a character without
        // glyphs below, still keeps its place.
        if (character == U' ')
            continue;
        std::string utf8;
        appendUtf8(utf8, character);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(font, 0.0, 0.0, utf8.data(),
                                             static_cast<int>(utf8.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
            continue;
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font, glyphs, count, &extents);
        // For index 2 and a width of 1.875 mm the centre lies (2 * 1.5 + 0.5) * 1.875 = 6.5625 mm
        // from the label's start.
        const double centre =
            at.x + (static_cast<double>(index) * kCellWidths + kBodyCentreWidths) * size.widthMm;
        // A character may need several glyphs; they move together by half their joint advance.
        for (int glyph = 0; glyph < count; ++glyph)
            placed.push_back({glyphs[glyph].index,
                              glyphs[glyph].x + centre - extents.x_advance / 2.0,
                              glyphs[glyph].y + at.y});
        cairo_glyph_free(glyphs);
    }
    if (!placed.empty())
        cairo_show_glyphs(cairo, placed.data(), static_cast<int>(placed.size()));
}

void drawLine(cairo_t* cairo, PlotPoint from, PlotPoint to) {
    const PagePoint start = pageOfUser(from);
    const PagePoint end = pageOfUser(to);
    cairo_move_to(cairo, start.x, start.y);
    cairo_line_to(cairo, end.x, end.y);
    cairo_stroke(cairo);
}

void drawStep(cairo_t* cairo, const PlotStep& step) {
    switch (step.kind) {
    case PlotStepKind::SourceLabel:
        // This label's position is already in plotter units, while the other labels and the lines
        // are in user units and go through pageOfUser.
        drawLabel(cairo, step.text, pageOfPlotter({step.at.x, step.at.y}),
                  labelCharacterSize(step.kind));
        return;
    case PlotStepKind::CommentLabel:
    case PlotStepKind::ForwardStrandLabel:
    case PlotStepKind::ReverseStrandLabel:
        drawLabel(cairo, step.text, pageOfUser(step.at), labelCharacterSize(step.kind));
        return;
    case PlotStepKind::TopHelixLine:
    case PlotStepKind::BottomHelixLine:
    case PlotStepKind::ForwardBackboneLine:
    case PlotStepKind::ReverseBackboneLine:
        drawLine(cairo, step.at, step.to);
        return;
    case PlotStepKind::Symbol:
        // A code for which plotSymbolShape gives no shape draws nothing.
        if (auto shape = plotSymbolShape(step.code))
            drawSymbolShape(cairo, *shape, pageOfUser(step.at));
        return;
    case PlotStepKind::FigureEnd:
    case PlotStepKind::RowStart:
    case PlotStepKind::PlotEnd:
        return;
    }
}

void releaseFontCaches() {
    // cairo's cached fonts hold fontconfig objects, so they must go before fontconfig shuts down.
    // No cairo object may be in use by then, which is why this waits for exit.
    cairo_debug_reset_static_data();
    FcFini();
}

cairo_surface_t* createSurface(VectorForm form, std::string& bytes) {
    // 297 mm becomes about 841.89 points and 210 mm about 595.28.
    const double width = kPageWidthMm * kPointsPerMm;
    const double height = kPageHeightMm * kPointsPerMm;
    if (form == VectorForm::Pdf) {
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(appendBytes, &bytes, width, height);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "DUPLORA plot");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "duplora-export");
        return surface;
    }
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(appendBytes, &bytes, width, height);
    // Makes the SVG state its size in points, so that it opens at the page's true size.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
    return surface;
}

}  // namespace

void releaseFontCachesAtExit() {
    // A static is initialised once, so the handler is registered once however many plots are
    // drawn.
    static const bool registered = std::atexit(releaseFontCaches) == 0;
    (void)registered;
}

void drawPlotSteps(cairo_t* cairo, const std::vector<PlotStep>& steps, FigureColours colours) {
    const Colours used = coloursOf(colours);
    cairo_save(cairo);
    setColour(cairo, used.ground);
    cairo_rectangle(cairo, 0.0, 0.0, kPageWidthMm, kPageHeightMm);
    cairo_fill(cairo);

    // Page y runs downwards, so the reach's upper corner has the smaller y: the corners are
    // (12.25, 200.625) and (284.75, 9.375), a rectangle of 272.5 by 191.25 mm.
    const PagePoint reachLow = pageOfPlotter({0.0, 0.0});
    const PagePoint reachHigh = pageOfPlotter(kPenReach);
    cairo_rectangle(cairo, reachLow.x, reachHigh.y, reachHigh.x - reachLow.x,
                    reachLow.y - reachHigh.y);
    // Set after the ground is filled, or the margins outside the pen's reach would stay unpainted.
    cairo_clip(cairo);

    setColour(cairo, used.ink);
    cairo_set_line_width(cairo, kPenWidthMm);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    for (const PlotStep& step : steps)
        drawStep(cairo, step);
    cairo_restore(cairo);
}

std::string vectorPlot(const std::vector<PlotStep>& steps, VectorForm form, FigureColours colours) {
    releaseFontCachesAtExit();
    std::string bytes;
    cairo_surface_t* surface = createSurface(form, bytes);
    cairo_t* cairo = cairo_create(surface);
    // The surface counts in points; from here on, coordinates and the pen's width are in
    // millimetres.
    cairo_scale(cairo, kPointsPerMm, kPointsPerMm);
    drawPlotSteps(cairo, steps, colours);
    // cairo's constructors return objects in an error state rather than null, so a failure in the
    // calls above is raised here. The string is complete only after this.
    finishCairoFile(cairo, surface);
    return bytes;
}

}  // namespace duplora
