/*
 * Turns an indexed picture into a palette PNG through libpng, one row at a time. The header and
 * the palette go out before the pixel rows, as the format needs. An error in any libpng step after
 * setjmp jumps back to one block that frees the libpng structures, closes the file and throws.
 */
#include "support/PicturePng.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <png.h>

namespace duplora {
namespace {

// The 16 colours of the PC's EGA palette.
constexpr png_color kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

}  // namespace

std::string writePicturePng(const IndexedImage& picture, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(DUPLORA_BINARY_DIR) / "pictures";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp gives 0 on the first pass and non-zero when libpng jumps back. Null structures share
    // this exit because png_destroy_write_struct accepts them.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("cannot encode " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, kPalette, 16);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width));
    // Pixels lie row after row: at width 640, x 5 in row 2 is index 2 * 640 + 5 = 1285. The mask
    // keeps values inside the 16 palette entries, so 0x1F becomes 15.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            row[x] = picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0x0F;
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a caller can open the returned path at once.
    std::fclose(file);
    return path;
}

}  // namespace duplora
