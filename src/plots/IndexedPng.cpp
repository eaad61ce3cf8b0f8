/*
 * Encodes a picture of 4-bit colour indices as a palette PNG in a string, repeating pixels and
 * rows to reach the layout's size. encodePicturePng settles the size and owns the row buffer,
 * writePngBytes makes the libpng structures, and encode sets the jump point before writeImage
 * sends header, palette and rows. The one buffer is packed anew for each row just before it is
 * written. A libpng failure travels back as false and becomes an exception only after the
 * structures are freed.
 */
#include "plots/IndexedPng.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <vector>

#include <png.h>

#include "core/Error.h"
#include "plots/PngOutput.h"

namespace duplora {
namespace {

// Two pixels to a byte, the left one in the high half.
void packRow(const IndexedImage& picture, int pictureRow, int columnRepeat, png_byte* packed,
             std::size_t packedSize) {
    // Pixels are OR-ed in, so the previous row must be cleared first; this also leaves the unused
    // half byte of an odd width at zero.
    std::fill(packed, packed + packedSize, 0);
    const std::size_t first = static_cast<std::size_t>(pictureRow) * picture.width;
    std::size_t column = 0;
    for (int x = 0; x < picture.width; ++x) {
        const png_byte index = picture.pixels[first + x] & 0x0F;
        // Indices 3 and 10 make the byte 0x3A when columnRepeat is 1, and the bytes 0x33 0xAA when
        // it is 2.
        for (int repeat = 0; repeat < columnRepeat; ++repeat, ++column)
            packed[column / 2] |= column % 2 == 0 ? static_cast<png_byte>(index << 4) : index;
    }
}

// What one encoding needs. libpng leaves by longjmp on failure, so the row buffer belongs to
// the caller and the frames it jumps over hold nothing with a destructor.
struct PngJob {
    const IndexedImage& picture;
    const PngPalette& palette;
    int columnRepeat;
    int width;
    int height;
    png_byte* packed;
    std::size_t packedSize;
};

void writeImage(png_structp png, png_infop info, const PngJob& job) {
    png_color colours[16];
    for (std::size_t index = 0; index < job.palette.size(); ++index)
        colours[index] = {job.palette[index].red, job.palette[index].green,
                          job.palette[index].blue};
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width),
                 static_cast<png_uint_32>(job.height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < job.height; ++y) {
        // The product is taken in 64 bits so that it cannot overflow an int. As y stays below the
        // height, the result stays inside the picture: 200 rows shown as 300 give rows 0, 0, 1, 2,
        // 2, 3 and so on.
        const auto pictureRow =
            static_cast<int>(static_cast<long long>(y) * job.picture.height / job.height);
        packRow(job.picture, pictureRow, job.columnRepeat, job.packed, job.packedSize);
        png_write_row(png, job.packed);
    }
    png_write_end(png, nullptr);
}

// False when libpng gave up.
bool encode(png_structp png, png_infop info, const PngJob& job) {
    // A failing libpng call in writeImage returns here a second time with a nonzero value, so this
    // must run before any of them.
    if (setjmp(png_jmpbuf(png)))
        return false;
    writeImage(png, info, job);
    return true;
}

}  // namespace

std::string encodePicturePng(const IndexedImage& picture, const PngPalette& palette,
                             PngLayout layout) {
    const int height = layout.height > 0 ? layout.height : picture.height;
    const int width = picture.width * layout.columnRepeat;
    // Rounded up to whole bytes: a width of 5 takes 3.
    std::vector<png_byte> packed(static_cast<std::size_t>(width + 1) / 2);
    const PngJob job{picture, palette,       layout.columnRepeat, width,
                     height,  packed.data(), packed.size()};
    std::string bytes;
    const bool written = writePngBytes(
        bytes, [&job](png_structp png, png_infop info) { return encode(png, info, job); });
    if (!written)
        throw Error(ErrorNumber::OutOfStringSpace);
    return bytes;
}

}  // namespace duplora
