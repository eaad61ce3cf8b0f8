/*
 * Draws single shapes on a fresh black picture of 640 by 350 pixels and reads pixels back, both
 * where colour must appear and just outside it. The expectations pin down how fractional
 * coordinates round, how shapes are cut at the edges and where a flood fill stops. Text is tested
 * through cells of 8 by 14 pixels, with rows and columns counted from 1 while pixels count from 0.
 * The tests share no picture, so they can run alone and in any order.
 */
#include "drawing/Picture.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/PictureFiles.h"

namespace duplora {
namespace {

constexpr std::uint8_t kWhite = Picture::kWhite;
constexpr std::uint8_t kBlack = Picture::kBlack;

struct Point {
    int x;
    int y;
};

struct LineCase {
    float x1, y1, x2, y2;
    // The pixels the two ends must round to. A half goes to the even neighbour: 10.5 gives 10 and
    // 15.5 gives 16, while 11.5 gives 12 and 16.5 gives 16.
    Point first;
    Point last;
    // Pixels just beyond each end, on the line's own course, that must stay black.
    Point beforeFirst;
    Point afterLast;
};
// clang-format off
constexpr LineCase kLineCases[] = {
    {10.5f, 20.0f, 15.5f, 20.0f, {10, 20}, {16, 20}, {9, 20}, {17, 20}},
    {11.5f, 30.0f, 16.5f, 30.0f, {12, 30}, {16, 30}, {11, 30}, {17, 30}},
    {40.0f, 50.5f, 40.0f, 44.5f, {40, 50}, {40, 44}, {40, 51}, {40, 43}},
    {4.0f, 100.0f, 87.19999694824219f, 275.0f, {4, 100}, {87, 275}, {4, 99}, {87, 276}},
    {200.0f, 200.0f, 195.0f, 205.0f, {200, 200}, {195, 205}, {201, 199}, {194, 206}},
    {300.4f, 10.6f, 300.4f, 10.6f, {300, 11}, {300, 11}, {299, 11}, {301, 11}},
};
// clang-format on

TEST(PictureLine, RunsThroughBothRoundedEnds) {
    for (const auto& c : kLineCases) {
        // A new picture for each case, so that the white of one line cannot satisfy or spoil the
        // checks of another.
        Picture picture;
        picture.drawLine(c.x1, c.y1, c.x2, c.y2, kWhite);
        EXPECT_EQ(kWhite, picture.pixel(c.first.x, c.first.y)) << c.x1 << "," << c.y1;
        EXPECT_EQ(kWhite, picture.pixel(c.last.x, c.last.y)) << c.x2 << "," << c.y2;
        EXPECT_EQ(kBlack, picture.pixel(c.beforeFirst.x, c.beforeFirst.y)) << c.x1 << "," << c.y1;
        EXPECT_EQ(kBlack, picture.pixel(c.afterLast.x, c.afterLast.y)) << c.x2 << "," << c.y2;
    }
}

// The line crosses 83 columns in 175 rows, so it has to advance row by row. A row without white
// would be a gap, a row with two whites a thickened step.
TEST(PictureLine, SteepLineHasOnePixelPerRow) {
    Picture picture;
    picture.drawLine(4.0f, 100.0f, 87.0f, 275.0f, kWhite);
    for (int y = 100; y <= 275; ++y) {
        int whites = 0;
        for (int x = 0; x < Picture::kWidth; ++x)
            whites += picture.pixel(x, y) == kWhite;
        EXPECT_EQ(1, whites) << "row " << y;
    }
    // Row 186 is 86 rows below the start, and 4 + 83 x 86 / 175 = 44.8 rounds to 45.
    EXPECT_EQ(kWhite, picture.pixel(45, 186));
}

TEST(PictureLine, ClipsWithoutWrappingToTheNextRow) {
    Picture picture;
    // If columns beyond 639 ran on into the next row, x 640 and 641 would show up as columns 0 and
    // 1 of row 11.
    picture.drawLine(600.0f, 10.0f, 700.0f, 10.0f, kWhite);
    // Here x -1 and -2 would show up as columns 639 and 638 of the row above, 19.
    picture.drawLine(-50.0f, 20.0f, 5.0f, 20.0f, kWhite);
    picture.drawLine(100.0f, -30.0f, 100.0f, 2.0f, kWhite);
    picture.drawLine(200.0f, 340.0f, 200.0f, 400.0f, kWhite);
    EXPECT_EQ(kWhite, picture.pixel(639, 10));
    EXPECT_EQ(kBlack, picture.pixel(0, 11));
    EXPECT_EQ(kBlack, picture.pixel(1, 11));
    EXPECT_EQ(kWhite, picture.pixel(0, 20));
    EXPECT_EQ(kBlack, picture.pixel(639, 19));
    EXPECT_EQ(kBlack, picture.pixel(638, 19));
    EXPECT_EQ(kWhite, picture.pixel(100, 0));
    EXPECT_EQ(kWhite, picture.pixel(200, 349));
    EXPECT_EQ(kBlack, picture.pixel(200, 0));
}

TEST(PictureLine, FarOffEndsDrawNothingOnThePicture) {
    Picture picture;
    picture.drawLine(670.0f, 100.0f, 753.0f, 275.0f, kWhite);
    // The ends lie 900 million columns apart, all of them left of the picture, while the rows do
    // cross it.
    picture.drawLine(-1.0e9f, -5.0f, -1.0e8f, 400.0f, kWhite);
    // ASSERT ends the test at the first wrong pixel instead of reporting up to 224000 of them.
    for (int y = 0; y < Picture::kHeight; ++y)
        for (int x = 0; x < Picture::kWidth; ++x)
            ASSERT_EQ(kBlack, picture.pixel(x, y)) << x << "," << y;
}

TEST(PictureBox, OutlineHasCornersAndEdgesOnly) {
    Picture picture;
    // The bottom right corner is given first; the outline must come out as if the corners were in
    // order.
    picture.drawBox(53.0f, 43.0f, 47.0f, 37.0f, kWhite);
    for (Point p : {Point{47, 37}, Point{53, 37}, Point{47, 43}, Point{53, 43}, Point{50, 37},
                    Point{47, 40}, Point{53, 41}, Point{49, 43}})
        EXPECT_EQ(kWhite, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
    // The centre, two pixels just inside opposite corners, and one pixel beyond each of the four
    // sides.
    for (Point p : {Point{50, 40}, Point{48, 38}, Point{52, 42}, Point{46, 40}, Point{54, 40},
                    Point{50, 36}, Point{50, 44}})
        EXPECT_EQ(kBlack, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
}

TEST(PictureBox, FilledBoxCoversItsCornersAndStopsThere) {
    Picture picture;
    // Rounding gives 2 for 2.5, 6 for 6.5 and 0 for 0.5. With the part left of column 0 cut off,
    // columns 0 to 2 of rows 0 to 6 remain.
    picture.fillBox(2.5f, 6.5f, -3.0f, 0.5f, 12);
    for (int y = 0; y <= 6; ++y)
        for (int x = 0; x <= 2; ++x)
            EXPECT_EQ(12, picture.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(kBlack, picture.pixel(3, 3));
    EXPECT_EQ(kBlack, picture.pixel(1, 7));
    // Column -1 of row 4 would land here if it were not clipped.
    EXPECT_EQ(kBlack, picture.pixel(639, 3));
    EXPECT_EQ(kBlack, picture.pixel(0, 349));
}

TEST(PictureEllipse, RadiusFourIsAClosedOutline) {
    Picture picture;
    picture.drawEllipse(100.0f, 100.0f, 4.0f, kWhite);
    // The ends of both axes: 4 across, 3 (2.92 rounded) up and down.
    for (Point p : {Point{96, 100}, Point{104, 100}, Point{100, 97}, Point{100, 103}})
        EXPECT_EQ(kWhite, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
    for (Point p : {Point{100, 100}, Point{95, 100}, Point{105, 100}, Point{100, 96},
                    Point{100, 104}, Point{103, 99}})
        EXPECT_EQ(kBlack, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
    // Filling from the centre shows that the outline has no gap: the inside takes colour 4 right
    // up to it, while the pixel to its left and the far corner stay black.
    picture.floodFill(100.0f, 100.0f, 4, kWhite);
    EXPECT_EQ(4, picture.pixel(103, 100));
    EXPECT_EQ(4, picture.pixel(98, 102));
    EXPECT_EQ(kBlack, picture.pixel(95, 100));
    EXPECT_EQ(kBlack, picture.pixel(0, 0));
    writePicturePng(picture.image(), "PictureEllipse.RadiusFour");
}

TEST(PictureEllipse, VerticalRadiusIsCorrectedForTheAspect) {
    Picture picture;
    picture.drawEllipse(320.0f, 175.0f, 100.0f, kWhite);
    // 100 x 187 / 256 = 73.05 pixels up and down, 100 across.
    EXPECT_EQ(kWhite, picture.pixel(320, 102));
    EXPECT_EQ(kWhite, picture.pixel(320, 248));
    EXPECT_EQ(kBlack, picture.pixel(320, 101));
    // Black directly below the topmost white pixel means the outline is one pixel thick there.
    EXPECT_EQ(kBlack, picture.pixel(320, 103));
    EXPECT_EQ(kWhite, picture.pixel(220, 175));
    EXPECT_EQ(kWhite, picture.pixel(420, 175));
    picture.floodFill(320.0f, 175.0f, 2, kWhite);
    EXPECT_EQ(2, picture.pixel(320, 103));
    EXPECT_EQ(kBlack, picture.pixel(320, 101));
    EXPECT_EQ(kBlack, picture.pixel(0, 175));
    writePicturePng(picture.image(), "PictureEllipse.Large");
}

TEST(PictureFill, StopsAtADiagonalBorder) {
    Picture picture;
    // The line covers the pixels whose x and y add up to 10, and these touch only at their
    // corners. A fill that also stepped diagonally would slip through from 4,5 (sum 9) to the far
    // side, where 6,5 (sum 11) lies.
    picture.drawLine(10.0f, 0.0f, 0.0f, 10.0f, kWhite);
    picture.floodFill(1.0f, 1.0f, 4, kWhite);
    EXPECT_EQ(4, picture.pixel(0, 0));
    EXPECT_EQ(4, picture.pixel(4, 5));
    EXPECT_EQ(kBlack, picture.pixel(6, 5));
    EXPECT_EQ(kBlack, picture.pixel(639, 349));
}

TEST(PictureFill, StartOffThePictureOrOnTheBorderDoesNothing) {
    struct StartCase {
        float x;
        float y;
    };
    // Rounding puts -0.6 at column -1, 639.5 at column 640 and 349.5 at row 350, just off the
    // picture. Dropping the fraction instead would start the fill on it. The last start is on the
    // left border of the box.
    constexpr StartCase kStarts[] = {{-2.0f, 100.0f}, {-0.6f, 5.0f},  {639.5f, 5.0f},
                                     {5.0f, -1.0f},   {5.0f, 349.5f}, {30.0f, 40.0f}};
    for (const auto& start : kStarts) {
        Picture picture;
        picture.drawBox(30.0f, 30.0f, 50.0f, 50.0f, kWhite);
        // The first fill uses the border colour itself, the second a different one. Neither may
        // change a pixel outside or inside the box.
        picture.floodFill(start.x, start.y, kWhite, kWhite);
        picture.floodFill(start.x, start.y, 6, kWhite);
        EXPECT_EQ(kBlack, picture.pixel(0, 0)) << start.x << "," << start.y;
        EXPECT_EQ(kBlack, picture.pixel(639, 349)) << start.x << "," << start.y;
        EXPECT_EQ(kBlack, picture.pixel(40, 41)) << start.x << "," << start.y;
    }
}

TEST(PictureFill, FillsTheWholePictureWithoutRecursing) {
    Picture picture;
    // This pixel has the fill colour beforehand; its neighbour 301,200 is among those checked
    // below.
    picture.setPixel(300, 200, 6);
    // Nothing on the picture is white, so the fill spreads over 640 x 350 = 224000 pixels. One
    // nested call for each of them could exhaust the stack.
    picture.floodFill(0.0f, 0.0f, 6, kWhite);
    for (Point p : {Point{0, 0}, Point{639, 0}, Point{0, 349}, Point{639, 349}, Point{301, 200}})
        EXPECT_EQ(6, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
    // Fill and border colour are the same here, but the start has colour 6, so the fill must still
    // spread.
    picture.floodFill(320.0f, 175.0f, kWhite, kWhite);
    EXPECT_EQ(kWhite, picture.pixel(639, 349));
}

TEST(PictureFill, CrossesPixelsOfTheFillColour) {
    Picture picture;
    picture.drawBox(10.0f, 10.0f, 30.0f, 20.0f, kWhite);
    // This line divides the inside from border to border. The right half can be reached only
    // through it, so a fill that took its own colour for a barrier would end at column 19.
    picture.drawLine(20.0f, 11.0f, 20.0f, 19.0f, 4);
    picture.floodFill(12.0f, 15.0f, 4, kWhite);
    EXPECT_EQ(4, picture.pixel(28, 15));
    EXPECT_EQ(kBlack, picture.pixel(32, 15));
}

TEST(PictureText, CharacterPaintsItsWholeCellOnly) {
    Picture picture;
    // On a ground of colour 3 it shows that even a space paints its cell black. Row 2 begins at y
    // (2 - 1) x 14 = 14 and column 3 at x (3 - 1) x 8 = 16.
    picture.fillBox(0.0f, 0.0f, 639.0f, 349.0f, 3);
    picture.drawCharacter(2, 3, ' ', kWhite);
    for (int y = 14; y <= 27; ++y)
        for (int x = 16; x <= 23; ++x)
            EXPECT_EQ(kBlack, picture.pixel(x, y)) << x << "," << y;
    for (Point p : {Point{15, 20}, Point{24, 20}, Point{20, 13}, Point{20, 28}})
        EXPECT_EQ(3, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
}

TEST(PictureText, BlockGlyphsFillTheirPartOfTheCell) {
    Picture picture;
    picture.drawCharacter(25, 80, 219, kWhite);  // full block, bottom right cell
    picture.drawCharacter(1, 1, 220, kWhite);    // lower half block
    picture.drawCharacter(1, 2, 221, kWhite);    // left half block
    for (Point p : {Point{632, 336}, Point{639, 349}, Point{632, 349}, Point{639, 336}})
        EXPECT_EQ(kWhite, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(kBlack, picture.pixel(0, 0));
    EXPECT_EQ(kWhite, picture.pixel(0, 13));
    EXPECT_EQ(kWhite, picture.pixel(7, 13));
    // Column 2 covers x 8 to 15, so the left half block is white at 8 and black at 15.
    EXPECT_EQ(kWhite, picture.pixel(8, 0));
    EXPECT_EQ(kBlack, picture.pixel(15, 0));
}

TEST(PictureText, LetterUsesTheFont) {
    Picture picture;
    picture.drawCharacter(3, 10, 'I', kWhite);
    int whites = 0;
    for (int y = 28; y <= 41; ++y)
        for (int x = 72; x <= 79; ++x)
            whites += picture.pixel(x, y) == kWhite;
    // More than 8 white pixels out of 112 rules out an empty cell without fixing the exact shape
    // of the letter.
    EXPECT_GT(whites, 8);
    // The top and bottom rows of a letter cell stay clear for the line spacing.
    for (int x = 72; x <= 79; ++x) {
        EXPECT_EQ(kBlack, picture.pixel(x, 28));
        EXPECT_EQ(kBlack, picture.pixel(x, 41));
    }
}

TEST(PictureText, TextRunsAlongItsRowAndStopsAtTheEdge) {
    Picture picture;
    // Three of the four blocks fit, in columns 78 to 80; the fourth would be column 81.
    picture.drawText(7, 78, "\xDB\xDB\xDB\xDB", kWhite);
    // The length 3 is given because the string would otherwise end at the zero byte. That byte
    // takes up a black cell of its own, so the last block begins at x 16.
    picture.drawText(3, 1, std::string("\xDB\0\xDB", 3), kWhite);
    for (Point p : {Point{616, 84}, Point{631, 97}, Point{639, 90}, Point{0, 28}, Point{16, 41}})
        EXPECT_EQ(kWhite, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(kBlack, picture.pixel(615, 90));
    EXPECT_EQ(kBlack, picture.pixel(10, 35));
    // Nothing wraps onto the next row.
    EXPECT_EQ(kBlack, picture.pixel(0, 98));
    EXPECT_EQ(kBlack, picture.pixel(4, 105));
}

TEST(PictureText, CellsOffTheGridAreClipped) {
    Picture picture;
    // One step beyond each side of the grid of 25 rows and 80 columns.
    for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}})
        picture.drawCharacter(row, column, 219, kWhite);
    for (int y = 0; y < Picture::kHeight; ++y)
        for (int x = 0; x < Picture::kWidth; ++x)
            ASSERT_EQ(kBlack, picture.pixel(x, y)) << x << "," << y;
}

// Blocks in four different columns show where each row went: row 1 is lost, row 2 becomes row 1,
// row 24 becomes row 23 and row 25 stays.
TEST(PictureText, ScrollMovesRowsTwoToTwentyFourUp) {
    Picture picture;
    picture.drawCharacter(1, 1, 219, kWhite);
    picture.drawCharacter(2, 2, 219, kWhite);
    picture.drawCharacter(24, 3, 219, kWhite);
    picture.drawCharacter(25, 4, 219, kWhite);
    picture.scrollTextRows();
    EXPECT_EQ(kBlack, picture.pixel(0, 0));
    EXPECT_EQ(kWhite, picture.pixel(8, 0));
    EXPECT_EQ(kWhite, picture.pixel(15, 13));
    EXPECT_EQ(kBlack, picture.pixel(8, 14));
    EXPECT_EQ(kWhite, picture.pixel(16, 308));
    // Row 24 covers y 322 to 335. It must be blank after the move, or its old block would appear
    // twice.
    EXPECT_EQ(kBlack, picture.pixel(16, 322));
    EXPECT_EQ(kBlack, picture.pixel(16, 335));
    EXPECT_EQ(kWhite, picture.pixel(24, 336));
    EXPECT_EQ(kWhite, picture.pixel(31, 349));
}

TEST(PictureImage, HandsOverEveryPixelRowByRow) {
    Picture picture;
    // Pixel x, y belongs at index 640 times y plus x. The three pixels mark the end of the first
    // row (639), the start of the second (640) and the last index, 640 x 349 + 639 = 223999.
    picture.setPixel(639, 0, 9);
    picture.setPixel(0, 1, 10);
    picture.setPixel(639, 349, 11);
    IndexedImage image = picture.image();
    ASSERT_EQ(640, image.width);
    ASSERT_EQ(350, image.height);
    ASSERT_EQ(224000u, image.pixels.size());
    EXPECT_EQ(9, image.pixels[639]);
    EXPECT_EQ(10, image.pixels[640]);
    EXPECT_EQ(11, image.pixels[223999]);
}

TEST(PictureClear, BlackensEveryPixel) {
    Picture picture;
    // The box reaches from corner to corner, so both pixels checked below were white before the
    // clear.
    picture.fillBox(0.0f, 0.0f, 639.0f, 349.0f, kWhite);
    picture.clear();
    EXPECT_EQ(kBlack, picture.pixel(0, 0));
    EXPECT_EQ(kBlack, picture.pixel(639, 349));
}

}  // namespace
}  // namespace duplora
