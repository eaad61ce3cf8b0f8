/*
 * Checks the picture that drawScreenView makes of a view, with its helix lines, three texts and
 * symbols from eight modification rows, and how runScreenView shows it on a terminal until a key
 * is taken. Symbol tests look at fixed offsets from a symbol's centre, or compare the picture with
 * one that has no symbols. Views for those tests carry a comment line of one space, because
 * drawing replaces an empty one by a ruler in the view itself. The run tests feed keys from a
 * script and check the screen and the keys left over.
 */
#include "drawing/ScreenView.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/Console.h"
#include "control/OptionsMenu.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "drawing/Picture.h"
#include "support/PictureFiles.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

constexpr std::uint8_t kWhite = Picture::kWhite;
constexpr std::uint8_t kBlack = Picture::kBlack;
// Each number ends in the column it names: 10 stands in columns 9 and 10, and 80 in columns 79 and
// 80, which fills the row exactly.
const std::string kRuler =
    "1       10        20        30        40        50        60        70        80";

struct Point {
    int x;
    int y;
};

// A view of one symbol: code at the column of the row, nothing else.
ViewInfo viewWith(int row, int column, char code) {
    ViewInfo view;
    // One space is enough to keep the ruler away, and it leaves the comment row black.
    view.commentLine = " ";
    // Column 10 gives nine spaces and then the code. The column must be at least 1, since a length
    // of -1 would turn into a huge unsigned one.
    view.modificationRow(row) = std::string(column - 1, ' ') + code;
    return view;
}

// The view is not const because drawing can write the ruler into its comment line.
Picture drawn(ViewInfo& view, const std::string& pngName) {
    Picture picture;
    drawScreenView(picture, view);
    writePicturePng(picture.image(), pngName);
    return picture;
}

// The helix and texts alone, to compare a symbol's picture with.
Picture bare() {
    ViewInfo view;
    view.commentLine = " ";
    Picture picture;
    drawScreenView(picture, view);
    return picture;
}

// The pixels where two pictures differ.
std::vector<Point> differences(const Picture& a, const Picture& b) {
    // Lists changed pixels, not everything a symbol paints: white laid over a helix line that is
    // already white does not appear here.
    std::vector<Point> found;
    for (int y = 0; y < Picture::kHeight; ++y)
        for (int x = 0; x < Picture::kWidth; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                found.push_back({x, y});
    return found;
}

// Whether the text cell holds the glyph of the byte.
bool cellShows(const Picture& picture, int row, int column, unsigned char byte) {
    // The glyph is drawn alone on a black picture and all 112 pixels of the cell are compared, so
    // a line or symbol running through the cell also makes the answer false.
    Picture reference;
    reference.drawCharacter(row, column, byte, kWhite);
    for (int y = (row - 1) * 14; y < row * 14; ++y)
        for (int x = (column - 1) * 8; x < column * 8; ++x)
            if (picture.pixel(x, y) != reference.pixel(x, y))
                return false;
    return true;
}

// Looks only at as many cells as the text is long, starting from column 1. A space at the end of
// the text therefore checks that the cell after the words is blank.
bool rowShows(const Picture& picture, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!cellShows(picture, row, static_cast<int>(i) + 1, static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// The rounded x of each backbone line's ends, forward lines 0 to 8, then reverse lines 0 to 8.
struct BackboneEnds {
    int start;
    int end;
};
// clang-format off
constexpr BackboneEnds kBackboneEnds[] = {
    {4, 87},   {87, 170},  {170, 254}, {254, 337}, {337, 420}, {420, 503},
    {503, 586}, {586, 670}, {670, 753}, {-28, 55},  {55, 138},  {138, 222},
    {222, 305}, {305, 388}, {388, 471}, {471, 554}, {554, 638}, {638, 721},
};
// clang-format on

TEST(ScreenView, HelixLinesRunThroughTheirRoundedEnds) {
    const Picture picture = bare();
    writePicturePng(picture.image(), "ScreenView.Helix");
    for (Point p : {Point{0, 100}, Point{639, 100}, Point{0, 275}, Point{639, 275}})
        EXPECT_EQ(kWhite, picture.pixel(p.x, p.y)) << p.x << "," << p.y;
    // Each backbone line leaves the top line at its rounded start and meets the bottom line
    // at its rounded end; ends beyond the edges are clipped.
    for (const auto& line : kBackboneEnds) {
        // Row 100 is white from the top line in any case, so the check is made one row lower. A
        // backbone line moves less than half a column per row (83 / 175 = 0.47), so there it is
        // still in its start column.
        if (line.start >= 0 && line.start <= 639) {
            EXPECT_EQ(kWhite, picture.pixel(line.start, 101)) << line.start;
        }
        // Row 274 is used for the same reason: row 275 belongs to the bottom line.
        if (line.end >= 0 && line.end <= 639) {
            EXPECT_EQ(kWhite, picture.pixel(line.end, 274)) << line.end;
        }
    }
    // Black just above the top line and just below the bottom line shows that neither is thicker
    // outwards.
    EXPECT_EQ(kBlack, picture.pixel(320, 99));
    EXPECT_EQ(kBlack, picture.pixel(320, 276));
}

TEST(ScreenView, LinesEightShowOnlyTheReverseOnesFirstPixels) {
    const Picture full = bare();
    Picture withoutEights;
    withoutEights.drawLine(0.0f, 100.0f, 639.0f, 100.0f, kWhite);
    withoutEights.drawLine(0.0f, 275.0f, 639.0f, 275.0f, kWhite);
    for (int i = 0; i < 18; ++i) {
        if (i == 8 || i == 17)
            continue;
        const auto& line = kBackboneEnds[i];
        // Drawing from ends that are already rounded has to give the same pixels as the view does;
        // a difference elsewhere would break the limits checked below.
        withoutEights.drawLine(static_cast<float>(line.start), 100.0f, static_cast<float>(line.end),
                               275.0f, kWhite);
    }
    withoutEights.drawCharacter(2, 1, ' ', kWhite);
    const std::vector<Point> extra = differences(full, withoutEights);
    ASSERT_FALSE(extra.empty());
    for (Point p : extra) {
        EXPECT_GE(p.x, 638) << p.x << "," << p.y;
        EXPECT_LE(p.y, 104) << p.x << "," << p.y;
    }
}

// A circle centred on the top end of a backbone line. The centre's x is 8 times the column minus
// 4: column 53 gives 420, where a forward line starts, and column 49 gives 388, where a reverse
// line starts.
struct DividedCircle {
    int row;
    int column;
    Point centre;
};
// clang-format off
constexpr DividedCircle kCirclesOnTheTopLine[] = {
    {2, 1, {4, 100}},
    {2, 53, {420, 100}},
    {6, 49, {388, 100}},
};
// clang-format on

TEST(ScreenView, CircleCutByBothLinesKeepsItsThirdPartBlack) {
    for (const auto& c : kCirclesOnTheTopLine) {
        ViewInfo view = viewWith(c.row, c.column, 'C');
        const Picture picture = drawn(view, "ScreenView.ThirdPart.row" + std::to_string(c.row) +
                                                "col" + std::to_string(c.column));
        const int x = c.centre.x;
        const int y = c.centre.y;
        // Above the top line: the first fill.
        for (int dx = -3; dx <= 3; ++dx)
            EXPECT_EQ(kWhite, picture.pixel(x + dx, y - 1))
                << c.row << "/" << c.column << " dx " << dx;
        // Two rows above the centre the outline is at dx -3 and 3, which leaves -2 to 2 for the
        // fill.
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(kWhite, picture.pixel(x + dx, y - 2))
                << c.row << "/" << c.column << " dx " << dx;
        // Below it and left of the backbone line: the second fill.
        for (Point d : {Point{-3, 1}, Point{-2, 1}, Point{-1, 1}, Point{-2, 2}, Point{-1, 2}})
            EXPECT_EQ(kWhite, picture.pixel(x + d.x, y + d.y)) << c.row << "/" << c.column;
        // Below it and right of the backbone line: neither fill reaches there.
        for (Point d : {Point{1, 1}, Point{2, 1}, Point{3, 1}, Point{2, 2}})
            EXPECT_EQ(kBlack, picture.pixel(x + d.x, y + d.y)) << c.row << "/" << c.column;
    }
}

// At column 20 the centre is at x 8 x 20 - 4 = 156. In row 2 its y follows the forward line that
// starts at 87.2: 100 + 175 x (156 - 87.2) / 83.2 = 244.7, rounded to 245. Rows 3, 4, 7 and 8
// stand to one side: column 40 would be at 316, but row 3 has it at 328 and row 7 at 303.
struct WholeCircle {
    int row;
    int column;
    Point centre;
    const char* name;
};
// clang-format off
constexpr WholeCircle kWholeCircles[] = {
    {2, 20, {156, 245}, "row2col20"},  // the forward line runs through it
    {6, 20, {156, 137}, "row6col20"},  // the reverse line runs through it
    {1, 10, {76, 38}, "row1col10"},    // no line: the first fill does it all
    {5, 10, {76, 72}, "row5col10"},
    {3, 40, {328, 223}, "row3col40"},
    {4, 40, {308, 235}, "row4col40"},
    {7, 40, {303, 130}, "row7col40"},
    {8, 40, {325, 117}, "row8col40"},
};
// clang-format on

// The disc of the radius-4 circle, outline included, row by row from 3 above the centre.
constexpr int kDiscHalfWidths[7] = {2, 3, 4, 4, 4, 3, 2};

// A line through the circle stops a fill that starts on one side of it. White on both sides
// therefore needs both fills to have done their work.
TEST(ScreenView, ClosedCircleIsWhiteThroughout) {
    for (const auto& c : kWholeCircles) {
        ViewInfo view = viewWith(c.row, c.column, 'C');
        const Picture picture = drawn(view, std::string("ScreenView.ClosedCircle.") + c.name);
        // Entry 0 of the widths belongs to dy -3, hence the shift by 3.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -kDiscHalfWidths[dy + 3]; dx <= kDiscHalfWidths[dy + 3]; ++dx)
                EXPECT_EQ(kWhite, picture.pixel(c.centre.x + dx, c.centre.y + dy))
                    << c.name << " at " << dx << "," << dy;
    }
}

TEST(ScreenView, FillOfACircleNoLineCrossesStaysInside) {
    for (int row : {1, 5}) {
        ViewInfo view = viewWith(row, 10, 'C');
        const Picture picture = drawn(view, "ScreenView.SingleFill.row" + std::to_string(row));
        const std::vector<Point> changed = differences(picture, bare());
        // Just the disc: 2 x (5 + 7 + 9) + 9 pixels.
        EXPECT_EQ(51u, changed.size()) << "row " << row;
        // The count alone would accept 51 pixels anywhere, so each must also lie within 4 columns
        // and 3 rows of the centre, which is at y 38 for row 1 and y 72 for row 5.
        for (Point p : changed) {
            EXPECT_LE(std::abs(p.x - 76), 4) << p.x << "," << p.y;
            EXPECT_LE(std::abs(p.y - (row == 1 ? 38 : 72)), 3) << p.x << "," << p.y;
        }
    }
}

TEST(ScreenView, OpenCircleLeavesItsInsideBlack) {
    ViewInfo view = viewWith(1, 10, 'c');
    const Picture picture = drawn(view, "ScreenView.OpenCircle");
    // The four ends of the axes are white, while the centre and two pixels near it must stay
    // untouched.
    EXPECT_EQ(kWhite, picture.pixel(72, 38));
    EXPECT_EQ(kWhite, picture.pixel(80, 38));
    EXPECT_EQ(kWhite, picture.pixel(76, 35));
    EXPECT_EQ(kWhite, picture.pixel(76, 41));
    EXPECT_EQ(kBlack, picture.pixel(76, 38));
    EXPECT_EQ(kBlack, picture.pixel(78, 37));
    EXPECT_EQ(kBlack, picture.pixel(74, 39));
}

// One pixel to look at, as an offset with y growing downwards. The codes t and ^ share their
// slopes up to 1,-2 and differ at 1,2, on the base that only t has. S and s share their outline
// and differ at 0,0, which only S fills. Black entries such as 4,0 for S lie just beyond the
// shape.
struct StrokeCase {
    char code;
    Point offset;
    std::uint8_t colour;
};
// Offsets from the symbol's pixel (76, 38) of row 1, column 10.
// clang-format off
constexpr StrokeCase kStrokeCases[] = {
    {'t', {-2, 2}, kWhite}, {'t', {5, 2}, kWhite},  {'t', {1, 2}, kWhite},  {'t', {1, -2}, kWhite},
    {'t', {3, 0}, kWhite},  {'t', {-1, 0}, kWhite}, {'t', {-3, 2}, kWhite}, {'t', {-4, 2}, kBlack},
    {'t', {6, 2}, kBlack},  {'t', {1, -3}, kBlack}, {'t', {1, 0}, kBlack},  {'^', {5, 2}, kWhite},
    {'^', {1, -2}, kWhite}, {'^', {-3, 2}, kWhite}, {'^', {2, -1}, kWhite}, {'^', {-2, 1}, kWhite},
    {'^', {1, 2}, kBlack},  {'^', {-2, 2}, kBlack}, {'^', {1, 0}, kBlack},  {'S', {-3, -3}, kWhite},
    {'S', {3, 3}, kWhite},  {'S', {0, 0}, kWhite},  {'S', {2, -1}, kWhite}, {'S', {4, 0}, kBlack},
    {'S', {0, -4}, kBlack}, {'s', {-3, -3}, kWhite}, {'s', {3, 3}, kWhite}, {'s', {3, 0}, kWhite},
    {'s', {0, -3}, kWhite}, {'s', {0, 0}, kBlack},  {'s', {2, 2}, kBlack},  {'s', {4, 0}, kBlack},
};
// clang-format on

TEST(ScreenView, StrokesAndSquaresStandAroundTheSymbolPixel) {
    for (const auto& c : kStrokeCases) {
        ViewInfo view = viewWith(1, 10, c.code);
        Picture picture;
        drawScreenView(picture, view);
        EXPECT_EQ(c.colour, picture.pixel(76 + c.offset.x, 38 + c.offset.y))
            << c.code << " at " << c.offset.x << "," << c.offset.y;
    }
}

TEST(ScreenView, OtherCharactersDrawNothing) {
    const Picture plain = bare();
    // The capital T is here because only the small t is a symbol. The last two codes are above 127
    // and so negative where char is signed.
    for (char code : {'T', 'x', 'Z', '1', '*', '\xDB', '\xFE'}) {
        ViewInfo view = viewWith(1, 10, code);
        // Rows 2 to 8 get twenty of the character each, so the test covers every modification row,
        // not just row 1.
        for (int row = 2; row <= 8; ++row)
            view.modificationRow(row) = std::string(20, code);
        Picture picture;
        drawScreenView(picture, view);
        EXPECT_TRUE(differences(picture, plain).empty()) << code;
    }
}

TEST(ScreenView, EmptyRowsAndRowsOfSpacesDrawNothing) {
    ViewInfo view;
    view.commentLine = " ";
    view.modificationRow(3) = std::string(80, ' ');
    // 200 spaces run far past the 80 columns of the screen and must be passed over too.
    view.modificationRow(7) = std::string(200, ' ');
    Picture picture;
    drawScreenView(picture, view);
    EXPECT_TRUE(differences(picture, bare()).empty());
}

struct OffScreenCase {
    int row;
    int column;
    char code;
    const char* name;
};
// Row 7 has column 40 at x 303 and column 81 at x 631, which is 8 pixels a column, so its column 1
// falls at -9. A circle reaches 4 pixels to the side, up to -5, and so stays off the picture. On
// the right, row 3 has column 40 at 328 and so column 80 at 648, whose left reach of 644 is past
// 639.
constexpr OffScreenCase kOffScreen[] = {
    {3, 80, 'S', "row3col80"},  {3, 80, 'C', "row3col80C"}, {8, 80, 'S', "row8col80"},
    {8, 80, 't', "row8col80t"}, {7, 1, 'S', "row7col1"},    {7, 1, 'C', "row7col1C"},
};

TEST(ScreenView, SymbolsBeyondTheEdgesAreClipped) {
    const Picture plain = bare();
    for (const auto& c : kOffScreen) {
        ViewInfo view = viewWith(c.row, c.column, c.code);
        const Picture picture = drawn(view, std::string("ScreenView.OffScreen.") + c.name);
        // The whole picture is compared, so a symbol that came back in at the opposite edge would
        // be found as well.
        EXPECT_TRUE(differences(picture, plain).empty()) << c.name;
    }
}

// The centre falls at x -4, so a radius of 4 just reaches column 0, in the rows where the disc is
// widest.
TEST(ScreenView, CircleLeftOfTheEdgeShowsOnlyColumnZero) {
    ViewInfo view = viewWith(4, 1, 'C');
    const Picture picture = drawn(view, "ScreenView.OffScreen.row4col1");
    const std::vector<Point> changed = differences(picture, bare());
    ASSERT_FALSE(changed.empty());
    for (Point p : changed) {
        EXPECT_EQ(0, p.x) << p.x << "," << p.y;
        EXPECT_EQ(kWhite, picture.pixel(p.x, p.y));
    }
    // The outline's right end at the centre's height.
    EXPECT_EQ(kWhite, picture.pixel(0, 104));
}

TEST(ScreenView, LongRowIsDrawnToItsEnd) {
    // Column 81 of row 7 lands back on the screen at x 631, y 120.
    ViewInfo view = viewWith(7, 81, 'S');
    // The closed square reaches 3 pixels each way from its centre: x 628 to 634 and y 117 to 123.
    const Picture picture = drawn(view, "ScreenView.Row7Column81");
    EXPECT_EQ(kWhite, picture.pixel(628, 117));
    EXPECT_EQ(kWhite, picture.pixel(634, 123));
    EXPECT_EQ(kBlack, picture.pixel(635, 120));
}

TEST(ScreenView, EmptyCommentLineBecomesTheRuler) {
    ViewInfo view;
    Picture picture;
    drawScreenView(picture, view);
    // Drawing changes the caller's view, not just the picture: the ruler is now its comment line.
    EXPECT_EQ(kRuler, view.commentLine);
    EXPECT_TRUE(rowShows(picture, 2, kRuler));
    EXPECT_TRUE(cellShows(picture, 2, 1, '1'));
    EXPECT_TRUE(cellShows(picture, 2, 10, '0'));
    EXPECT_TRUE(cellShows(picture, 2, 80, '0'));
    EXPECT_TRUE(cellShows(picture, 2, 79, '8'));
    // Shown a second time, the ruler is just the comment line.
    drawScreenView(picture, view);
    EXPECT_EQ(kRuler, view.commentLine);
}

TEST(ScreenView, CommentLineOfBlanksIsKept) {
    ViewInfo view;
    // Blanks look like an empty line on the screen but are not replaced. Row 2, pixel rows 14 to
    // 27, has to stay black and the text in the view unchanged.
    view.commentLine = std::string(80, ' ');
    Picture picture;
    drawScreenView(picture, view);
    EXPECT_EQ(std::string(80, ' '), view.commentLine);
    for (int y = 14; y <= 27; ++y)
        for (int x = 0; x < Picture::kWidth; ++x)
            ASSERT_EQ(kBlack, picture.pixel(x, y)) << x << "," << y;
}

TEST(ScreenView, TextsStandOnTheirRows) {
    ViewInfo view;
    view.commentLine = "Methylation of the EcoRI site";
    view.forwardStrand = "GAATTCGGATCC";
    view.reverseStrand = "CTTAAGCCTAGG";
    const Picture picture = drawn(view, "ScreenView.Texts");
    EXPECT_TRUE(rowShows(picture, 2, view.commentLine));
    EXPECT_TRUE(rowShows(picture, 4, view.forwardStrand));
    EXPECT_TRUE(rowShows(picture, 5, view.reverseStrand));
    // Rows 1 and 3 get no text here, as the comment is short enough to end within row 2.
    EXPECT_TRUE(rowShows(picture, 3, std::string(80, ' ')));
    EXPECT_TRUE(rowShows(picture, 1, std::string(80, ' ')));
}

TEST(ScreenView, LongTextsWrapToTheNextRow) {
    ViewInfo view;
    // 85 characters: 80 fill row 2 and five go on in row 3.
    view.commentLine = std::string(80, 'a') + "bcdef";
    // The two T land in columns 1 and 2 of row 5, exactly the cells that the reverse strand then
    // takes.
    view.forwardStrand = std::string(80, 'G') + "TT";
    view.reverseStrand = "CA";
    const Picture picture = drawn(view, "ScreenView.Wrapped");
    EXPECT_TRUE(rowShows(picture, 2, std::string(80, 'a')));
    EXPECT_TRUE(rowShows(picture, 3, "bcdef "));
    EXPECT_TRUE(rowShows(picture, 4, std::string(80, 'G')));
    // The reverse strand is printed from row 5, column 1 over the forward strand's end.
    EXPECT_TRUE(rowShows(picture, 5, "CA "));
    EXPECT_TRUE(rowShows(picture, 6, std::string(80, ' ')));
}

TEST(ScreenView, TextBeyondRowTwentyFourScrollsThePicture) {
    ViewInfo view;
    // Rows 2 to 24, one row more and two characters: the line end after them scrolls too.
    view.commentLine = std::string(80 * 23, 'x') + std::string(80, 'y') + "zz";
    view.forwardStrand = "A";
    view.reverseStrand = "T";
    const Picture picture = drawn(view, "ScreenView.Scrolled");
    EXPECT_TRUE(rowShows(picture, 22, std::string(80, 'y')));
    EXPECT_TRUE(rowShows(picture, 23, "zz "));
    EXPECT_TRUE(rowShows(picture, 24, std::string(80, ' ')));
    // The strands are printed afterwards over the scrolled rows of x.
    EXPECT_TRUE(rowShows(picture, 4, "A" + std::string(79, 'x')));
    // Only column 1 changes: printing a strand does not clear the rest of its row.
    EXPECT_TRUE(rowShows(picture, 5, "T" + std::string(79, 'x')));
    // No text is printed on row 1, so the x here arrived by scrolling.
    EXPECT_TRUE(rowShows(picture, 1, std::string(80, 'x')));
    // Row 25 takes no part in the scrolling and stays as it was.
    EXPECT_TRUE(rowShows(picture, 25, std::string(80, ' ')));
}

TEST(ScreenView, AllSymbolsOnEveryRow) {
    ViewInfo view;
    view.commentLine = "All six symbols on every row";
    view.forwardStrand =
        "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT";
    view.reverseStrand = complementStrand(view.forwardStrand);
    std::string symbols;
    // The pattern repeats every seven columns and includes a blank. Index 2, which is column 3, is
    // S; its centre is at x 8 x 3 - 4 = 20, y 38, so the square runs from 17,35 to 23,41.
    for (int i = 0; i < 80; ++i)
        symbols += "CcSst^ "[i % 7];
    for (int row = 1; row <= 8; ++row)
        view.modificationRow(row) = symbols;
    const Picture picture = drawn(view, "ScreenView.AllSymbols");
    // A closed square of row 1 at column 3 covers its box; later symbols draw over text.
    EXPECT_EQ(kWhite, picture.pixel(17, 35));
    EXPECT_EQ(kWhite, picture.pixel(23, 41));
}

// Records whether the picture was on the screen each time a key was taken.
class WatchingTerminal : public ScriptedTerminal {
public:
    using ScriptedTerminal::ScriptedTerminal;
    std::optional<KeyCode> nextKey(bool wait) override {
        // Noted before the key is taken, so the entry tells what was on the screen while the
        // program asked for it.
        pictureAtKey.push_back(showingPicture());
        return ScriptedTerminal::nextKey(wait);
    }
    std::vector<bool> pictureAtKey;
};

TEST(ScreenViewRun, ShowsThePictureUntilAKeyThenTheTextAgain) {
    WatchingTerminal terminal{"xy"};
    Console console{terminal};
    // Puts a text on the screen first, so that its return after the picture can be checked.
    console.printText("Options", LineEnd::Yes);
    ViewInfo view = viewWith(2, 20, 'C');
    runScreenView(console, view);
    EXPECT_EQ(1, terminal.picturesShown());
    // A single entry that is true: one key was asked for, and the picture was up at that time.
    EXPECT_EQ(std::vector<bool>{true}, terminal.pictureAtKey);
    // A key typed before the view counts, and only one is taken.
    EXPECT_EQ(1u, terminal.keysLeft());
    EXPECT_FALSE(terminal.showingPicture());
    EXPECT_EQ("Options", terminal.rowText(1));
    ASSERT_EQ(640, terminal.pictureWidth());
    ASSERT_EQ(350, terminal.pictureHeight());
    // A second, untouched view is drawn directly, and the terminal must have received the same
    // picture pixel for pixel.
    ViewInfo again = viewWith(2, 20, 'C');
    Picture expected;
    drawScreenView(expected, again);
    const IndexedImage image = expected.image();
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.end()),
              terminal.picturePixels());
    writePicturePng(IndexedImage{640, 350, terminal.picturePixels()}, "ScreenViewRun.Shown");
}

TEST(ScreenViewRun, ExtendedKeysEndTheViewAsOneKey) {
    // An arrow or function key must end the view as a single key. The 1 behind it has to stay for
    // whoever reads next, with no half of the first key left over.
    for (KeyCode key : {keys::kUp, keys::kF1, keys::kEscape, keys::kEnter, KeyCode{'5'}}) {
        ScriptedTerminal terminal;
        terminal.press({key, KeyCode{'1'}});
        Console console{terminal};
        ViewInfo view;
        runScreenView(console, view);
        EXPECT_EQ(1u, terminal.keysLeft()) << key;
        EXPECT_FALSE(terminal.showingPicture()) << key;
    }
}

TEST(ScreenViewRun, TerminalWithoutPicturesIsErrorFive) {
    ScriptedTerminal terminal{"x"};
    terminal.refusePictures();
    Console console{terminal};
    ViewInfo view;
    try {
        runScreenView(console, view);
        // Reached only if nothing was thrown. FAIL returns from the test without throwing, so the
        // catch below does not see it.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(5, error.number());
    }
}

TEST(ScreenViewRun, MenuChoiceOneShowsTheViewThenRedrawsTheMenu) {
    ScriptedTerminal terminal{"1\r"};
    // 1 and Enter choose the view, and this key ends it. The menu then asks for another key, finds
    // the script used up and leaves by ScriptExhausted, which is how the test gets out of the
    // menu.
    terminal.press(keys::kDown);
    Console console{terminal};
    ViewInfo view = viewWith(5, 10, 'S');
    // Empties the comment line that viewWith filled, so that the ruler found below proves the menu
    // passed on this very view and not a copy.
    view.commentLine.clear();
    EXPECT_THROW(runOptionsMenu(console, view, ProgramSetup{}), ScriptExhausted);
    EXPECT_EQ(1, terminal.picturesShown());
    EXPECT_EQ(kRuler, view.commentLine);
    EXPECT_FALSE(terminal.showingPicture());
    EXPECT_EQ("                               Options Menu", terminal.rowText(5));
    EXPECT_EQ("  1) Print to the screen.", terminal.rowText(9));
    // Redrawn: the prompt stands alone again on row 16, without the answer 1.
    EXPECT_EQ("Choose action:", terminal.rowText(16));
    EXPECT_EQ("", terminal.rowText(17));
}

}  // namespace
}  // namespace duplora
