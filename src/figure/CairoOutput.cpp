/*
 * Collects the bytes cairo writes into a std::string and turns cairo's failures into this
 * program's errors, once the context and surface are released.
 */
#include "figure/CairoOutput.h"

#include <string>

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
    // The context's status goes with it, so it is read before the destroy; finishing can fail too,
    // so the surface's status is read after.
    cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throwCairoFailure(status);
}

}  // namespace duplora
