/*
 * Decodes PNG bytes held in memory to packed RGB rows with libpng's simplified calls: the header
 * first, then the format, which fixes the buffer size at three bytes a pixel, then the pixels.
 */
#include "figure/PngPixels.h"

#include <stdexcept>

#include <png.h>

namespace duplora {

RgbPixels decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("not a PNG: ") + image.message);
    image.format = PNG_FORMAT_RGB;
    RgbPixels pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    // With no background given, libpng composes transparent pixels onto what the buffer holds,
    // here zeros, so they come out black.
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot decode the PNG: ") + image.message);
    png_image_free(&image);
    return pixels;
}

}  // namespace duplora
