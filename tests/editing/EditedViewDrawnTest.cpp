/*
 * Plays one whole session of the Options Menu from a key script and compares the pictures shown
 * before and after the editing. The session shows the picture, places a closed circle on each
 * backbone row, types a comment, shows the picture again and quits. The terminal keeps both
 * pictures, and the test then looks at single pixels where the circles and the letters should have
 * changed them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/Console.h"
#include "control/OptionsMenu.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/ViewInfo.h"
#include "drawing/Picture.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

using namespace keys;

// Keeps every picture shown, not only the last.
class PictureKeepingTerminal : public ScriptedTerminal {
public:
    // The base class takes the picture first, because picturePixels() is read from it right
    // afterwards.
    void showPicture(const IndexedImage& picture) override {
        ScriptedTerminal::showPicture(picture);
        pictures.push_back(picturePixels());
    }
    std::vector<std::vector<std::uint8_t>> pictures;
};

// Pixels are stored row after row, one byte each.
std::uint8_t pixelOf(const std::vector<std::uint8_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y * Picture::kWidth + x)];
}

struct Point {
    int x;
    int y;
};

// Closed circles typed at column 20 of the forward and the reverse backbone rows, where the
// helix lines run through them.
constexpr Point kCircleCentres[] = {{156, 245}, {156, 137}};
// The disc of a closed circle, row by row from 3 above the centre.
constexpr int kDiscHalfWidths[7] = {2, 3, 4, 4, 4, 3, 2};

// The check of dy comes first and keeps the index dy + 3 within 0 to 6. Three rows above a centre
// at x = 156 the half width is 2, so x runs from 154 to 158.
bool inDisc(Point centre, int x, int y) {
    int dy = y - centre.y;
    return dy >= -3 && dy <= 3 && x - centre.x >= -kDiscHalfWidths[dy + 3] &&
           x - centre.x <= kDiscHalfWidths[dy + 3];
}

// Whether the text cell of the picture holds the glyph of the byte.
bool cellShows(const std::vector<std::uint8_t>& pixels, int row, int column, unsigned char byte) {
    // The byte is drawn in white on a new picture and the cell is compared pixel by pixel,
    // background included.
    Picture reference;
    reference.drawCharacter(row, column, byte, Picture::kWhite);
    // Cells are 8 pixels wide and 14 high: row 2, column 1 covers x 0 to 7 and y 14 to 27.
    for (int y = (row - 1) * 14; y < row * 14; ++y)
        for (int x = (column - 1) * 8; x < column * 8; ++x)
            if (pixelOf(pixels, x, y) != reference.pixel(x, y))
                return false;
    return true;
}

TEST(EditedView, TheScreenViewDrawsWhatTheEditorsStored) {
    ViewInfo view;
    view.forwardStrand =
        "GATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGA";
    view.reverseStrand = complementStrand(view.forwardStrand);
    view.commentLine = std::string(80, ' ');
    PictureKeepingTerminal terminal;
    // Choice 1 shows the first picture, and the space leaves it.
    terminal.type("1\r ");
    terminal.type("3\r");
    terminal.press('f');
    terminal.press(kDown);
    // Nineteen steps lead to column 20, whose middle is x = 19 * 8 + 4 = 156, as in
    // kCircleCentres.
    for (int step = 0; step < 19; ++step)
        terminal.press(kRight);
    terminal.press({'C', kEscape});
    // The same column by another way: two tabs lead to 21 and Left goes back to 20.
    terminal.press({'R', kDown, kTab, kTab, kLeft, 'C', kEscape});
    terminal.type("c");
    terminal.type("DAM");
    terminal.press({kEscape, kEscape});
    terminal.type("1\r ");
    terminal.type("5\r");
    Console console{terminal};
    runOptionsMenu(console, view, ProgramSetup{});

    ASSERT_EQ(2u, terminal.pictures.size());
    const std::vector<std::uint8_t>& before = terminal.pictures[0];
    const std::vector<std::uint8_t>& after = terminal.pictures[1];
    for (Point centre : kCircleCentres) {
        // At least one disc pixel must have been black before; otherwise a spot that was white
        // from the start would pass without a circle.
        bool blackBefore = false;
        for (int y = centre.y - 3; y <= centre.y + 3; ++y)
            for (int x = centre.x - 4; x <= centre.x + 4; ++x) {
                if (!inDisc(centre, x, y))
                    continue;
                EXPECT_EQ(Picture::kWhite, pixelOf(after, x, y)) << x << "," << y;
                blackBefore = blackBefore || pixelOf(before, x, y) == Picture::kBlack;
            }
        EXPECT_TRUE(blackBefore) << centre.x << "," << centre.y;
    }
    // The comment is drawn on text row 2 of the picture, so its three letters must be missing
    // there before and present after.
    for (int column = 1; column <= 3; ++column) {
        EXPECT_FALSE(cellShows(before, 2, column, "DAM"[column - 1])) << column;
        EXPECT_TRUE(cellShows(after, 2, column, "DAM"[column - 1])) << column;
    }
}

}  // namespace
}  // namespace duplora
