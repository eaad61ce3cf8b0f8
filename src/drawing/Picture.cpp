/*
 * Draws into two records side by side: a row-major array of colour bytes and a grid of text cells
 * that describes the same screen to a terminal without pixels. Float coordinates are rounded and
 * limited once by pixelOf, and from there on the work is in integers. Lines, box outlines and
 * backbone marks share one pixel walk, so a mark covers the cells its line crosses. Text updates
 * both records in one call, while lines, boxes, ellipses and fills change pixels alone, and their
 * callers add the cell marks separately. A later text or symbol replaces what its cell held, so
 * the order of calls matters.
 */
#include "drawing/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drawing/ConsoleFont8x14.h"
#include "drawing/RoundHalfEven.h"

namespace duplora {
namespace {

// Far enough off the picture that nothing beyond it could show, near enough that a line
// to it stays cheap to walk and every sum stays inside int.
constexpr double kFarOff = 1.0e7;

int pixelOf(float coordinate) {
    double wide = coordinate;
    // A NaN would pass through the clamp unchanged and has no defined value as an int, so it is
    // sent far off the picture, where clipping drops it.
    if (std::isnan(wide))
        wide = kFarOff;
    return roundHalfEven(std::clamp(wide, -kFarOff, kFarOff));
}

constexpr double kAspectNumerator = 187.0;
constexpr double kAspectDenominator = 256.0;

}  // namespace

Picture::Picture() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, kBlack) {}

void Picture::clear() {
    std::fill(pixels_.begin(), pixels_.end(), kBlack);
    cells_ = CellContents{};
}

std::uint8_t Picture::pixel(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return kBlack;
    // The cast widens the index arithmetic; pixel (3, 2) is at 2 * 640 + 3 = 1283.
    return pixels_[static_cast<std::size_t>(y) * kWidth + x];
}

void Picture::setPixel(int x, int y, std::uint8_t colour) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return;
    pixels_[static_cast<std::size_t>(y) * kWidth + x] = colour;
}

template <typename Visit>
void Picture::walkPixelLine(int x1, int y1, int x2, int y2, Visit visit) {
    // Steps by an integer error term, with dy kept negative so that one variable serves both
    // directions. Both tests use the same doubled error, so one pass may move in x and y together.
    // From (0, 0) to (3, 1), dx is 3, dy is -1 and the error starts at 2; the visits are (0, 0),
    // (1, 0), (2, 1), (3, 1). Pixels off the picture are visited too, so each visitor must do its
    // own clipping.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    long long error = static_cast<long long>(dx) + dy;
    for (;;) {
        visit(x1, y1);
        if (x1 == x2 && y1 == y2)
            return;
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y1 += stepY;
        }
    }
}

void Picture::drawPixelLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    walkPixelLine(x1, y1, x2, y2, [this, colour](int x, int y) { setPixel(x, y, colour); });
}

void Picture::markBackbone(float x1, float y1, float x2, float y2, std::uint8_t backbone) {
    walkPixelLine(pixelOf(x1), pixelOf(y1), pixelOf(x2), pixelOf(y2),
                  [this, backbone](int x, int y) {
                      // The test must come before the division: y = -5 divided by 14 gives 0 and
                      // would mark text row 1. The bits are ORed in, so a cell that both strands
                      // cross keeps both.
                      if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                          cells_.at(y / kCellHeight + 1, x / kCellWidth + 1).backbones |= backbone;
                  });
}

void Picture::drawLine(float x1, float y1, float x2, float y2, std::uint8_t colour) {
    drawPixelLine(pixelOf(x1), pixelOf(y1), pixelOf(x2), pixelOf(y2), colour);
}

void Picture::drawBox(float x1, float y1, float x2, float y2, std::uint8_t colour) {
    const int left = pixelOf(x1);
    const int top = pixelOf(y1);
    const int right = pixelOf(x2);
    const int bottom = pixelOf(y2);
    drawPixelLine(left, top, right, top, colour);
    drawPixelLine(right, top, right, bottom, colour);
    drawPixelLine(right, bottom, left, bottom, colour);
    drawPixelLine(left, bottom, left, top, colour);
}

void Picture::fillPixelBox(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    // Puts the corners in order and cuts the box to the picture, which is what lets the loop write
    // without a check. A box wholly outside ends up with its limits crossed, such as left 700 and
    // right 639, and the loop does not run.
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), kWidth - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), kHeight - 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            pixels_[static_cast<std::size_t>(y) * kWidth + x] = colour;
}

void Picture::fillBox(float x1, float y1, float x2, float y2, std::uint8_t colour) {
    fillPixelBox(pixelOf(x1), pixelOf(y1), pixelOf(x2), pixelOf(y2), colour);
}

// The outline is taken twice, once column by column and once row by row, so that the
// steep and the flat parts both come out without gaps.
void Picture::drawEllipse(float x, float y, float radius, std::uint8_t colour) {
    const int centreX = pixelOf(x);
    const int centreY = pixelOf(y);
    const double radiusX = std::min(std::fabs(static_cast<double>(radius)), kFarOff);
    const double radiusY = radiusX * kAspectNumerator / kAspectDenominator;
    auto plotFour = [&](int dx, int dy) {
        setPixel(centreX + dx, centreY + dy, colour);
        setPixel(centreX - dx, centreY + dy, colour);
        setPixel(centreX + dx, centreY - dy, colour);
        setPixel(centreX - dx, centreY - dy, colour);
    };
    // Leaves before the divisions by radiusX and radiusY below, which would be by zero.
    if (radiusX == 0.0) {
        setPixel(centreX, centreY, colour);
        return;
    }
    const int reachX = static_cast<int>(std::floor(radiusX));
    for (int dx = 0; dx <= reachX; ++dx) {
        const double across = dx / radiusX;
        plotFour(dx, roundHalfEven(radiusY * std::sqrt(std::max(0.0, 1.0 - across * across))));
    }
    // With radius 4 the vertical radius is about 2.92. The column pass gives (3, 2) and then (4,
    // 0), and this row pass adds (4, 1) between them; without it a fill could leak out there.
    const int reachY = static_cast<int>(std::floor(radiusY));
    for (int dy = 0; dy <= reachY; ++dy) {
        const double down = dy / radiusY;
        plotFour(roundHalfEven(radiusX * std::sqrt(std::max(0.0, 1.0 - down * down))), dy);
    }
}

void Picture::floodFill(float x, float y, std::uint8_t fill, std::uint8_t border) {
    const int startX = pixelOf(x);
    const int startY = pixelOf(y);
    if (startX < 0 || startX >= kWidth || startY < 0 || startY >= kHeight)
        return;
    // A fill in another colour than the border must remember where it has been, since a
    // filled pixel does not stop it.
    const bool remember = fill != border;
    if (remember)
        fillVisited_.assign(pixels_.size(), false);
    // When fill and border are the same colour, a filled pixel blocks by its own colour and the
    // visited flags are not read.
    auto blocked = [&](int index) {
        return pixels_[index] == border || (remember && fillVisited_[index]);
    };
    fillStack_.clear();
    fillStack_.push_back(startY * kWidth + startX);
    while (!fillStack_.empty()) {
        const int index = fillStack_.back();
        fillStack_.pop_back();
        // Tested again here because several neighbours can push the same pixel before it is
        // filled. This also ends the fill at once when the start has the border colour.
        if (blocked(index))
            continue;
        pixels_[index] = fill;
        if (remember)
            fillVisited_[index] = true;
        const int column = index % kWidth;
        // The column tests keep the fill from wrapping round the sides: index 640 is the left end
        // of row 1, and index 639 is the right end of row 0.
        if (column > 0 && !blocked(index - 1))
            fillStack_.push_back(index - 1);
        if (column < kWidth - 1 && !blocked(index + 1))
            fillStack_.push_back(index + 1);
        if (index >= kWidth && !blocked(index - kWidth))
            fillStack_.push_back(index - kWidth);
        if (index < (kHeight - 1) * kWidth && !blocked(index + kWidth))
            fillStack_.push_back(index + kWidth);
    }
}

void Picture::drawCharacter(int row, int column, unsigned char byte, std::uint8_t colour) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns)
        return;
    const int left = (column - 1) * kCellWidth;
    const int top = (row - 1) * kCellHeight;
    for (int line = 0; line < kCellHeight; ++line) {
        const std::uint8_t bits = kConsoleFont[byte][line];
        // The grid fills the picture exactly, so a cell that passed the range test needs no
        // clipping: row 25, column 80 starts at (632, 336) and ends at (639, 349). The highest bit
        // of a font byte is the leftmost pixel.
        std::uint8_t* out = &pixels_[static_cast<std::size_t>(top + line) * kWidth + left];
        for (int bit = 0; bit < kCellWidth; ++bit)
            out[bit] = (bits & (0x80 >> bit)) ? colour : kBlack;
    }
    // Replaces the whole cell, including any backbone bits marked earlier.
    cells_.at(row, column) = CellContent{CellContent::Kind::Text, byte};
}

void Picture::drawText(int row, int column, std::string_view bytes, std::uint8_t colour) {
    for (char byte : bytes) {
        // Only the right edge ends the text; bytes before column 1 are skipped one by one until
        // the text reaches the grid.
        if (column > kColumns)
            return;
        drawCharacter(row, column++, static_cast<unsigned char>(byte), colour);
    }
}

void Picture::scrollTextRows() {
    constexpr int kFirstScrolled = kCellHeight;    // text row 2
    constexpr int kLastRowTop = 23 * kCellHeight;  // text row 24
    auto rowStart = [&](int pixelRow) {
        return pixels_.begin() + static_cast<std::ptrdiff_t>(pixelRow) * kWidth;
    };
    // Source and target overlap, which a forward copy allows because the target starts first.
    // Pixel rows 14 to 335 move to 0 to 321, and 322 to 335 are blanked.
    std::copy(rowStart(kFirstScrolled), rowStart(kLastRowTop + kCellHeight), rowStart(0));
    std::fill(rowStart(kLastRowTop), rowStart(kLastRowTop + kCellHeight), kBlack);
    // The cells move with their pixels. The start of row 25 serves as the end of row 24, so this
    // relies on the cells lying row after row in memory.
    std::copy(&cells_.at(2, 1), &cells_.at(25, 1), &cells_.at(1, 1));
    std::fill(&cells_.at(24, 1), &cells_.at(25, 1), CellContent{});
}

void Picture::markSymbol(int x, int y, CellSymbol symbol) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return;
    cells_.at(y / kCellHeight + 1, x / kCellWidth + 1) =
        CellContent{CellContent::Kind::Symbol, static_cast<std::uint8_t>(symbol)};
}

void Picture::keepDrawingForCells() {
    // Call this after the lines that cells should show and before any drawing meant for pixels
    // alone; a second call replaces what the first one kept.
    cells_.drawingPixels = pixels_;
}

IndexedImage Picture::image() const {
    // The cells are handed over by address, so marks made later show through an image already
    // taken.
    return IndexedImage{kWidth, kHeight, pixels_, &cells_};
}

}  // namespace duplora
