/*
 * Carries results between cairo and the program: file bytes into a string, bad statuses into
 * exceptions, symbol shapes into strokes and fills. A file surface made with appendBytes is drawn
 * on and then handed to finishCairoFile, which frees it and its context before it throws.
 * drawSymbolShape checks no status, because cairo keeps an error in the context until
 * finishCairoFile reads it.
 */
#include "plots/CairoOutput.h"

#include <numbers>
#include <string>
#include <vector>

#include "core/Error.h"

namespace duplora {

[[noreturn]] void throwCairoFailure(cairo_status_t status) {
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw Error(ErrorNumber::OutOfStringSpace);
    throw Error(ErrorNumber::DeviceFault);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void finishCairoFile(cairo_t* cairo, cairo_surface_t* surface) {
    cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    // Finishing sends the rest of the file to the write function, so the output is whole only
    // after this, and the surface's status is read after it.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throwCairoFailure(status);
}

void drawSymbolShape(cairo_t* cairo, const SymbolShape& shape, PagePoint centre) {
    const std::vector<PagePoint> outline = symbolOutline(shape, centre);
    switch (shape.kind) {
    case SymbolShapeKind::Circle:
    case SymbolShapeKind::FilledCircle:
        // Without this, cairo_arc would draw a line from any current point to the start of the
        // circle.
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, centre.x, centre.y, shape.plotterRadius * kPlotterUnitMm, 0.0,
                  2.0 * std::numbers::pi);
        cairo_close_path(cairo);
        if (shape.kind == SymbolShapeKind::FilledCircle)
            cairo_fill_preserve(cairo);
        cairo_stroke(cairo);
        return;
    case SymbolShapeKind::FilledRectangle:
        // The first two outline points are opposite corners, so the shape needs at least one move;
        // a move up the plot makes the height negative, which cairo accepts.
        cairo_rectangle(cairo, outline[0].x, outline[0].y, outline[1].x - outline[0].x,
                        outline[1].y - outline[0].y);
        cairo_fill_preserve(cairo);
        cairo_stroke(cairo);
        return;
    case SymbolShapeKind::Path:
        cairo_move_to(cairo, outline[0].x, outline[0].y);
        for (std::size_t index = 1; index < outline.size(); ++index)
            cairo_line_to(cairo, outline[index].x, outline[index].y);
        cairo_stroke(cairo);
        return;
    }
}

}  // namespace duplora
