/*
 * Turns PNG files into maps of inked pixels and measures them. The reader decodes a file to one
 * grey byte per pixel and thresholds it into flags stored row by row from the top; the measuring
 * functions read those flags through at(), which answers false outside the picture, so a box or a
 * search square may hang over an edge.
 */
#include "figure/InkedPixels.h"

#include <algorithm>
#include <stdexcept>

#include <png.h>

namespace duplora {

InkedPixels readInkedPixels(const std::string& pngFile) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, pngFile.c_str()))
        throw std::runtime_error("cannot read " + pngFile + ": " + image.message);
    image.format = PNG_FORMAT_GRAY;
    // The size macro uses the format just set and the width and height from the header, so the
    // buffer can be sized only here: one byte per pixel.
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    png_color white{255, 255, 255};
    // White shows through transparent pixels, which therefore count as not inked. A row stride of
    // 0 packs the rows without gaps, as at() expects.
    if (!png_image_finish_read(&image, &white, grey.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + pngFile + ": " + image.message);
    InkedPixels pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.inked.resize(grey.size());
    for (std::size_t index = 0; index < grey.size(); ++index)
        pixels.inked[index] = grey[index] < 128;
    png_image_free(&image);
    return pixels;
}

double inkCoverage(const InkedPixels& from, const InkedPixels& to, PixelBox box, int reach) {
    long inked = 0;
    long covered = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            if (!from.at(x, y))
                continue;
            ++inked;
            bool near = false;
            // Both loops stop at the first inked neighbour; a reach of 1 looks at up to nine
            // positions, a reach of 0 at the same pixel alone.
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = to.at(x + dx, y + dy);
            covered += near ? 1 : 0;
        }
    return inked == 0 ? 0.0 : static_cast<double>(covered) / static_cast<double>(inked);
}

InkedPixels fromLowerLeft(const InkedPixels& pixels, int width, int height) {
    InkedPixels cropped;
    cropped.width = width;
    cropped.height = height;
    cropped.inked.resize(static_cast<std::size_t>(width) * height);
    // Rows count from the top, so keeping the lower edge means skipping rows: from 103 rows to
    // 100, row 0 comes from row 3.
    const int rise = pixels.height - height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cropped.inked[static_cast<std::size_t>(y) * width + x] = pixels.at(x, y + rise);
    return cropped;
}

PixelBox inkExtent(const InkedPixels& pixels, PixelBox box) {
    // Starts inside out, so the first inked pixel sets all four edges: a lone pixel at (5, 7)
    // gives 5, 7, 6, 8. With no ink it stays inside out, which the check below the loops catches.
    PixelBox extent{box.right, box.bottom, box.left, box.top};
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (pixels.at(x, y)) {
                extent.left = std::min(extent.left, x);
                extent.top = std::min(extent.top, y);
                extent.right = std::max(extent.right, x + 1);
                extent.bottom = std::max(extent.bottom, y + 1);
            }
    if (extent.right <= extent.left)
        return PixelBox{0, 0, 0, 0};
    return extent;
}

long inkedCount(const InkedPixels& pixels, PixelBox box) {
    long count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            count += pixels.at(x, y) ? 1 : 0;
    return count;
}

}  // namespace duplora
