#pragma once
#include <string>
#include <vector>

namespace duplora {

// Which pixels of a rendering carry ink: dark after composing on white.
struct InkedPixels {
    int width = 0;
    int height = 0;
    std::vector<bool> inked;

    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               inked[static_cast<std::size_t>(y) * width + x];
    }
};

// Reads a PNG of any kind through libpng; a pixel is inked when its grey, on a white ground,
// is below half. Throws when the file is not a PNG.
InkedPixels readInkedPixels(const std::string& pngFile);

// A rectangle of pixels, right and bottom edges excluded.
struct PixelBox {
    int left;
    int top;
    int right;
    int bottom;
};

// The share of the inked pixels of `from` inside the box that have an inked pixel of `to`
// within `reach` pixels across and down (a square around them); 0 when none is inked.
double inkCoverage(const InkedPixels& from, const InkedPixels& to, PixelBox box, int reach);

// The pixels of a width by height picture that has the same lower left corner: a renderer
// that makes its picture a few pixels larger adds them at the top and the right.
InkedPixels fromLowerLeft(const InkedPixels& pixels, int width, int height);

// The smallest box holding every inked pixel inside the box; all zero when none is inked.
PixelBox inkExtent(const InkedPixels& pixels, PixelBox box);

// The number of inked pixels inside the box.
long inkedCount(const InkedPixels& pixels, PixelBox box);

}  // namespace duplora
