/*
 * Runs a caller's encoder on a libpng writer that appends to a string, then frees the writer
 * whether or not the encoder succeeded.
 */
#include "plots/PngOutput.h"

namespace duplora {
namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

// Given null instead, libpng would use its own stdio flush on the string's pointer.
void flushNothing(png_structp) {}

}  // namespace

bool writePngBytes(std::string& bytes, const std::function<bool(png_structp, png_infop)>& encode) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (png && info) {
        png_set_write_fn(png, &bytes, appendToString, flushNothing);
        written = encode(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return written;
}

}  // namespace duplora
