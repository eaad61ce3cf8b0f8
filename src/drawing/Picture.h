#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/Terminal.h"
#include "core/Sizes.h"

namespace duplora {

// The graphics screen in memory: 640 by 350 pixels of the 16 PC colours, origin at the top
// left, y downwards, with a text grid of 80 by 25 cells of 8 by 14 pixels. Every drawing
// operation takes single coordinates and turns each into a pixel by rounding to the nearest
// integer, halves to the even neighbour; whatever falls outside the picture is clipped.
class Picture {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 350;
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 14;
    static constexpr std::uint8_t kBlack = 0;
    static constexpr std::uint8_t kWhite = 15;

    // A black picture.
    Picture();

    // Every pixel black.
    void clear();
    // The colour at pixel (x, y); black outside the picture.
    std::uint8_t pixel(int x, int y) const;
    // Sets pixel (x, y) when it lies on the picture.
    void setPixel(int x, int y, std::uint8_t colour);

    // A straight line, both end pixels included.
    void drawLine(float x1, float y1, float x2, float y2, std::uint8_t colour);
    // The outline of the box with opposite corners (x1, y1) and (x2, y2).
    void drawBox(float x1, float y1, float x2, float y2, std::uint8_t colour);
    // The box with opposite corners (x1, y1) and (x2, y2), corners and edges included.
    void fillBox(float x1, float y1, float x2, float y2, std::uint8_t colour);
    // The outline of the ellipse centred on (x, y) with horizontal radius `radius` and
    // vertical radius radius * 187 / 256, which looks round on a 4:3 display. The outline is
    // closed through diagonal steps, so a fill through horizontal and vertical neighbours
    // stays inside.
    void drawEllipse(float x, float y, float radius, std::uint8_t colour);
    // Gives every pixel connected to (x, y) through horizontal and vertical neighbours that
    // is not of the border colour the fill colour. A start off the picture, or already of
    // the border colour, does nothing.
    void floodFill(float x, float y, std::uint8_t fill, std::uint8_t border);

    // The glyph of a code page 437 byte in the cell at text row 1 to 25 and column 1 to 80:
    // its pixels in the colour, the rest of the cell black. A cell off the grid is clipped.
    void drawCharacter(int row, int column, unsigned char byte, std::uint8_t colour);
    // The bytes in successive cells of one text row from the column on; cells beyond
    // column 80 are clipped (the text does not wrap).
    void drawText(int row, int column, std::string_view bytes, std::uint8_t colour);
    // Moves the pixels of text rows 2 to 24 up by one text row and blanks row 24, as the
    // screen scrolls when printing goes down from row 24; row 25 stays.
    void scrollTextRows();

    // Notes a symbol whose centre is the pixel (x, y), for terminals that show the screen in
    // character cells: its glyph takes the cell holding that pixel. Off the picture, nothing.
    void markSymbol(int x, int y, CellSymbol symbol);
    // Notes that a line of the helix (kForwardBackbone, kReverseBackbone or kHelixLine) runs
    // through the cells that the line from (x1, y1) to (x2, y2) crosses, pixel for pixel as
    // drawLine draws it, so that a terminal drawing in cells can tell the strands apart.
    void markBackbone(float x1, float y1, float x2, float y2, std::uint8_t backbone);
    // What is drawn from now on shows only in pixels: the cells of a terminal without pixel
    // graphics show the lines drawn so far, and glyphs for the symbols.
    void keepDrawingForCells();

    // The pixels, rows from the top, for the terminal. Valid while the picture lives and is
    // not drawn on.
    IndexedImage image() const;

private:
    // Calls visit(x, y) for each pixel of the line, both ends included.
    template <typename Visit>
    static void walkPixelLine(int x1, int y1, int x2, int y2, Visit visit);
    void drawPixelLine(int x1, int y1, int x2, int y2, std::uint8_t colour);
    void fillPixelBox(int x1, int y1, int x2, int y2, std::uint8_t colour);

    std::vector<std::uint8_t> pixels_;
    CellContents cells_;
    std::vector<int> fillStack_;
    std::vector<bool> fillVisited_;
};

}  // namespace duplora
