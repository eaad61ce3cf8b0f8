#pragma once
#include <cairo.h>

#include "drawing/PlotDrawing.h"
#include "plots/PlotPage.h"

namespace duplora {

// Error 14 when cairo ran out of memory, error 25 for any other failure of cairo.
[[noreturn]] void throwCairoFailure(cairo_status_t status);

// A cairo write function: appends the bytes to the std::string that closure points to.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length);

// Ends a drawing on a file surface: frees the context, finishes and frees the surface, and
// raises the context's failure, else the surface's, as throwCairoFailure does.
void finishCairoFile(cairo_t* cairo, cairo_surface_t* surface);

// Draws a symbol's shape centred at a point of the page in the current colour and pen: a
// circle (filled or not), a filled rectangle or a path, as the figure and the plot's picture
// both draw their marks.
void drawSymbolShape(cairo_t* cairo, const SymbolShape& shape, PagePoint centre);

}  // namespace duplora
