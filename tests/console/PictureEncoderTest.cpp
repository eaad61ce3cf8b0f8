/*
 * Pins down how a terminal's environment, and what the terminal answers to queries, become the
 * bytes that draw a picture on it. The tests follow that path in order: choosing a picture form,
 * reading the raw answers for sixel support and size limits, placing the picture in character
 * cells, then encoding an indexed image. Tables of inputs and expected results drive the pure
 * functions, while the encoder tests look for escape sequences in its output. The encoder tests
 * rest on the earlier tables: the cursor positions they expect are the table's zero-based places
 * plus one.
 */
#include "console/PictureEncoder.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Error.h"

namespace duplora {

// For messages; static, so that other tests may print these their own way.
static std::ostream& operator<<(std::ostream& out, PictureForm form) {
    switch (form) {
    case PictureForm::Cells:
        return out << "Cells";
    case PictureForm::Sixels:
        return out << "Sixels";
    case PictureForm::Kitty:
        return out << "Kitty";
    case PictureForm::Iterm2:
        return out << "Iterm2";
    }
    // Reached only by a value outside the four enumerators, which then adds nothing to the
    // message.
    return out;
}

static std::ostream& operator<<(std::ostream& out, const PicturePlace& place) {
    return out << "column " << place.column << " row " << place.row << ", " << place.columns
               << " by " << place.rows;
}

namespace {

// Each entry is followed by a space, the last one too, so text streamed after it in a failure
// message stays apart.
std::string joined(const std::vector<std::string>& environment) {
    std::string text;
    for (const std::string& entry : environment)
        text += entry + " ";
    return text;
}

// What chafa 1.12's terminal database answers, and where the program overrules it.
struct FormCase {
    std::vector<std::string> environment;
    PictureForm form;
};
// The order of precedence shows in pairs of rows: LC_TERMINAL=iTerm2 gives Iterm2 under
// xterm-256color but Cells under tmux-256color, and xterm-kitty gives Kitty until TMUX is set. A
// new terminal needs a row for itself and, if it draws images, one inside a multiplexer.
const FormCase kFormCases[] = {
    {{"TERM=xterm-256color"}, PictureForm::Cells},
    {{"TERM=xterm"}, PictureForm::Cells},
    // xterm draws sixels only when set up as a VT340, which the environment does not show.
    {{"TERM=xterm", "XTERM_VERSION=XTerm(379)"}, PictureForm::Cells},
    {{"TERM=vt340"}, PictureForm::Cells},
    {{"TERM=linux"}, PictureForm::Cells},
    {{"TERM=rxvt-unicode-256color"}, PictureForm::Cells},
    {{"TERM=xterm-256color", "VTE_VERSION=6003"}, PictureForm::Cells},
    {{"TERM=xterm-256color", "KITTY_WINDOW_ID=1"}, PictureForm::Cells},
    {{"TERM=dumb"}, PictureForm::Cells},
    {{}, PictureForm::Cells},
    {{"TERM=xterm-kitty"}, PictureForm::Kitty},
    {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, PictureForm::Iterm2},
    {{"TERM=xterm-256color", "LC_TERMINAL=iTerm2"}, PictureForm::Iterm2},
    {{"TERM=mlterm"}, PictureForm::Sixels},
    {{"TERM=foot"}, PictureForm::Sixels},
    {{"TERM=yaft-256color"}, PictureForm::Sixels},
    {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, PictureForm::Sixels},
    {{"TERM=xterm-256color", "KONSOLE_VERSION=220401"}, PictureForm::Sixels},
    // Multiplexers pass no images on, yet keep the variables of the terminal outside.
    {{"TERM=screen"}, PictureForm::Cells},
    {{"TERM=tmux-256color", "TMUX=/tmp/tmux-1000/default,42,0"}, PictureForm::Cells},
    {{"TERM=tmux-256color", "TERM_PROGRAM=tmux", "LC_TERMINAL=iTerm2"}, PictureForm::Cells},
    {{"TERM=xterm-kitty", "TMUX=/tmp/tmux-1000/default,42,0"}, PictureForm::Cells},
    {{"TERM=mlterm", "TMUX=/tmp/tmux-1000/default,42,0"}, PictureForm::Cells},
    {{"TERM=screen.xterm-256color", "STY=4242.pts-0.host", "KONSOLE_VERSION=220401"},
     PictureForm::Cells},
};

// No terminal answer is passed here, so the environment alone decides. A mismatch does not end the
// loop, and the joined entries tell which row failed.
TEST(PictureFormFor, FollowsTheTerminalDatabaseOutsideMultiplexers) {
    for (const auto& c : kFormCases)
        EXPECT_EQ(c.form, pictureFormFor(c.environment)) << joined(c.environment);
}

// The user's choice decides outright, inside multiplexers too; anything else counts as
// auto. An xterm's answer that it draws sixels counts only where nothing else decided.
struct ChosenFormCase {
    std::vector<std::string> environment;
    SixelAnswer answer;
    PictureForm form;
    // Whether the terminal is worth querying at all. This is true in the rows that have
    // XTERM_VERSION, no TMUX, and DUPLORA_GRAPHICS absent or set to auto; in the others an answer
    // could not change the form.
    bool asks;
};
const ChosenFormCase kChosenFormCases[] = {
    {{"TERM=xterm", "XTERM_VERSION=XTerm(379)"}, SixelAnswer::None, PictureForm::Cells, true},
    {{"TERM=xterm", "XTERM_VERSION=XTerm(379)"},
     SixelAnswer::DrawsSixels,
     PictureForm::Sixels,
     true},
    {{"TERM=xterm", "XTERM_VERSION=XTerm(379)", "DUPLORA_GRAPHICS=auto"},
     SixelAnswer::DrawsSixels,
     PictureForm::Sixels,
     true},
    {{"TERM=xterm", "XTERM_VERSION=XTerm(379)", "DUPLORA_GRAPHICS=cells"},
     SixelAnswer::DrawsSixels,
     PictureForm::Cells,
     false},
    {{"TERM=xterm", "XTERM_VERSION=XTerm(379)", "DUPLORA_GRAPHICS=sixel"},
     SixelAnswer::None,
     PictureForm::Sixels,
     false},
    {{"TERM=xterm", "XTERM_VERSION=XTerm(379)", "TMUX=/tmp/tmux-1000/default,42,0"},
     SixelAnswer::DrawsSixels,
     PictureForm::Cells,
     false},
    {{"TERM=xterm", "DUPLORA_GRAPHICS=kitty"}, SixelAnswer::None, PictureForm::Kitty, false},
    {{"TERM=xterm", "DUPLORA_GRAPHICS=iterm2"}, SixelAnswer::None, PictureForm::Iterm2, false},
    {{"TERM=xterm-kitty", "DUPLORA_GRAPHICS=cells"}, SixelAnswer::None, PictureForm::Cells, false},
    {{"TERM=xterm-kitty", "DUPLORA_GRAPHICS=Kitty"}, SixelAnswer::None, PictureForm::Kitty, false},
    {{"TERM=foot", "DUPLORA_GRAPHICS="}, SixelAnswer::None, PictureForm::Sixels, false},
    {{"TERM=tmux-256color", "TMUX=/tmp/tmux-1000/default,42,0", "DUPLORA_GRAPHICS=sixel"},
     SixelAnswer::None,
     PictureForm::Sixels,
     false},
    {{"TERM=screen", "DUPLORA_GRAPHICS=kitty"}, SixelAnswer::None, PictureForm::Kitty, false},
    {{"TERM=xterm-256color", "DUPLORA_GRAPHICS=pixels"},
     SixelAnswer::None,
     PictureForm::Cells,
     false},
};

TEST(PictureFormFor, TheUsersChoiceDecidesOutright) {
    for (const auto& c : kChosenFormCases) {
        // The answer goes into the message because the first two rows share one environment and
        // differ in nothing else: None gives Cells, DrawsSixels gives Sixels.
        EXPECT_EQ(c.form, pictureFormFor(c.environment, c.answer))
            << joined(c.environment) << (c.answer == SixelAnswer::DrawsSixels ? "sixels" : "");
        // Takes the environment without the answer, since this has to be settled before a query is
        // sent.
        EXPECT_EQ(c.asks, asksWhetherSixelsAreDrawn(c.environment)) << joined(c.environment);
        // The encoder must arrive at the same form as the free function, or the picture would be
        // drawn in another form than the one decided on.
        EXPECT_EQ(c.form, PictureEncoder(c.environment, c.answer).form()) << joined(c.environment);
    }
}

// A form the user chose for a terminal the database does not know to take it still brings
// that protocol's image.
TEST(PictureEncoder, ChosenFormsDrawInTheirProtocol) {
    // One colour index per pixel, so the vector has to hold width times height entries, here 256.
    std::vector<std::uint8_t> pixels(16 * 16, 15);
    IndexedImage picture{16, 16, pixels};
    // Cells of 8 by 16 pixels are given outright, and the empty last member sets no pixel limit,
    // so size cannot be what keeps an image from being drawn.
    TerminalSize size{80, 25, 8, 16, {}};
    struct Case {
        const char* chosen;
        const char* begins;
    };
    for (const Case& c :
         {Case{"DUPLORA_GRAPHICS=sixel", "\x1bP"}, Case{"DUPLORA_GRAPHICS=kitty", "\x1b_G"},
          Case{"DUPLORA_GRAPHICS=iterm2", "\x1b]1337;File="}}) {
        PictureEncoder encoder({"TERM=xterm-256color", c.chosen}, SixelAnswer::None);
        // Searches anywhere in the output, because the cursor placement comes before the
        // protocol's opening bytes.
        EXPECT_NE(std::string::npos, encoder.encode(picture, size).find(c.begins)) << c.chosen;
    }
}

struct AnswerCase {
    const char* answer;
    // True when a complete answer, from ESC [ ? to the final c, lists 4 as a whole parameter.
    // Hence 64;14 and 62;44;40 do not count although they contain the digit, nor does 62;4 without
    // its c or without the question mark. The 4 in 2;0;4;480S belongs to an answer ending in S,
    // which is a different one.
    bool sixels;
};
// The first answers are xterm 379's, set up as a VT340 and as its default VT420, to the
// requests for the largest sixel image and the device attributes.
// clang-format off
constexpr AnswerCase kAnswerCases[] = {
    {"\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;16;22;28c", true},
    {"\x1b[?2;3S\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false},
    {"\x1b[?63;1;2;3;4;6;8;9;15;16;18;21;22;28;29c", true},
    {"\x1b[?62;4c", true},
    {"\x1b[?4c", true},
    {"typed\x1b[?1;4c", true},
    {"\x1b[?1;2c", false},
    {"\x1b[?6c", false},
    {"\x1b[?64;14c", false},
    {"\x1b[?62;44;40c", false},
    {"\x1b[?62;4", false},
    {"\x1b[62;4c", false},
    {"", false},
    {"\x1b[?2;0;800;480S\x1b[?63;1;2;4;6c", true},
    {"\x1b[?2;0;4;480S\x1b[?1;2c", false},
    {"\x1b[?2;3;0S\x1b[?62;4c", true},
};
// clang-format on

TEST(AnswerListsSixels, FindsAttributeFour) {
    for (const auto& c : kAnswerCases)
        EXPECT_EQ(c.sixels, answerListsSixels(c.answer)) << c.answer + 1;
}

struct AttributesCase {
    const char* received;
    std::size_t start;  // npos: incomplete or absent
    // One past the final c, so the answer is the half-open range from start to end. In the second
    // row two typed bytes come first and the answer is eight bytes long, giving 2 and 10; in the
    // third the size answer takes bytes 0 to 14, giving 15 and 20.
    std::size_t end;
};
constexpr std::size_t kNone = std::string_view::npos;
// clang-format off
constexpr AttributesCase kAttributesCases[] = {
    {"\x1b[?1;2c", 0, 7},
    {"ab\x1b[?62;4cxy", 2, 10},
    {"\x1b[?2;0;800;480S\x1b[?6c", 15, 20},
    {"\x1b[?63;1;2", kNone, kNone},
    {"\x1b[?2;0;800;480S", kNone, kNone},
    {"c", kNone, kNone},
};
// clang-format on

TEST(PrimaryAttributesIn, FindsTheAnswerAmongOtherBytes) {
    for (const auto& c : kAttributesCases) {
        auto found = primaryAttributesIn(c.received);
        // Rows without a complete answer expect an empty result and have no positions to compare.
        // A cut-off answer such as 63;1;2 counts as absent, so a reader can tell that more bytes
        // are still to come.
        if (c.start == kNone) {
            EXPECT_FALSE(found.has_value()) << c.received + 1;
            continue;
        }
        // An assertion that leaves the test, because the next lines dereference the optional.
        ASSERT_TRUE(found.has_value()) << c.received + 1;
        EXPECT_EQ(c.start, found->first) << c.received + 1;
        EXPECT_EQ(c.end, found->second) << c.received + 1;
    }
}

struct LimitCase {
    const char* answer;
    // A limit is read only from an answer whose parameters are 2, then 0, then a positive width
    // and a height, closed by S. So 2;0;800;480S gives 800 by 480, while a second parameter of 3,
    // a first of 1, a missing height, a width of 0 or a missing S give no limit at all.
    int width;  // 0: no limit
    int height;
};
// clang-format off
constexpr LimitCase kLimitCases[] = {
    {"\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;16;22;28c", 1000, 1000},
    {"\x1b[?2;3S\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", 0, 0},
    {"\x1b[?2;0;800;480S", 800, 480},
    {"\x1b[?2;0;1000;1000S\x1b[?63;4c", 1000, 1000},
    {"typed\x1b[?2;0;640;350S", 640, 350},
    {"\x1b[?2;3;0S", 0, 0},
    {"\x1b[?1;0;256S", 0, 0},
    {"\x1b[?2;0;800S", 0, 0},
    {"\x1b[?2;0;800;S", 0, 0},
    {"\x1b[?2;0;800;480", 0, 0},
    {"\x1b[?2;0;0;480S", 0, 0},
    {"", 0, 0},
};
// clang-format on

TEST(SixelLimitOf, ReadsTheGeometryAnswer) {
    for (const auto& c : kLimitCases) {
        std::optional<PixelLimit> limit = sixelLimitOf(c.answer);
        // A width of 0 marks the rows without a limit; their height is not looked at.
        if (c.width == 0) {
            EXPECT_FALSE(limit.has_value()) << c.answer + 1;
            continue;
        }
        ASSERT_TRUE(limit.has_value()) << c.answer + 1;
        EXPECT_EQ(c.width, limit->width) << c.answer + 1;
        EXPECT_EQ(c.height, limit->height) << c.answer + 1;
    }
}

struct PlaceCase {
    // Columns and rows, then the cell's width and height in pixels, then optionally the largest
    // image in pixels. Cell measures of 0 are unknown and count as 8 by 16.
    TerminalSize size;
    PictureForm form;
    // Column and row are zero-based. For 80 by 25 Cells, 25 rows are 400 pixels high, 4:3 asks for
    // 533 across, and at 8 a cell that rounds to 67 columns, centred at (80 - 67) / 2 = 6.
    // Graphics forms give up the last row: 24 rows are 384 pixels, 512 across, 64 columns at
    // column 8. A place of all zeros means that nothing fits.
    PicturePlace place;
};
// clang-format off
constexpr PlaceCase kPlaceCases[] = {
    {{80, 25, 0, 0}, PictureForm::Cells, {6, 0, 67, 25}},
    {{80, 25, 0, 0}, PictureForm::Sixels, {8, 0, 64, 24}},
    {{80, 25, 8, 16}, PictureForm::Kitty, {8, 0, 64, 24}},
    {{200, 60, 0, 0}, PictureForm::Cells, {20, 0, 160, 60}},
    {{200, 60, 0, 0}, PictureForm::Sixels, {21, 0, 157, 59}},
    {{100, 50, 0, 0}, PictureForm::Cells, {0, 6, 100, 38}},
    {{100, 50, 10, 20}, PictureForm::Sixels, {0, 5, 100, 38}},
    {{80, 25, 9, 18}, PictureForm::Iterm2, {8, 0, 64, 24}},
    {{80, 25, 12, 16}, PictureForm::Sixels, {18, 0, 43, 24}},
    {{1, 1, 0, 0}, PictureForm::Cells, {0, 0, 1, 1}},
    {{80, 1, 0, 0}, PictureForm::Sixels, {0, 0, 0, 0}},
    {{0, 25, 0, 0}, PictureForm::Cells, {0, 0, 0, 0}},
    {{200, 60, 8, 16, {800, 480}}, PictureForm::Sixels, {60, 14, 80, 30}},
    {{80, 25, 8, 16, {800, 480}}, PictureForm::Sixels, {8, 0, 64, 24}},
    {{200, 60, 10, 20, {800, 480}}, PictureForm::Kitty, {68, 17, 64, 24}},
    {{200, 60, 8, 16, {800, 480}}, PictureForm::Cells, {20, 0, 160, 60}},
    {{80, 25, 8, 16, {4, 4}}, PictureForm::Sixels, {0, 0, 0, 0}},
};
// clang-format on

TEST(PicturePlaceFor, FillsTheTerminalAtFourToThree) {
    // Limits bind graphics forms but not Cells. With 800 by 480 on 200 by 60 cells of 8 by 16,
    // sixels may take 100 columns and 30 rows; 480 pixels high asks for 640 across, so 80 columns,
    // centred at column 60 and, within the 59 usable rows, at row 14. A limit of 4 by 4 is smaller
    // than one cell and leaves no place.
    for (const auto& c : kPlaceCases) {
        PicturePlace place = picturePlaceFor(c.size, c.form);
        EXPECT_EQ(c.place.column, place.column) << c.size.columns << "x" << c.size.rows;
        EXPECT_EQ(c.place.row, place.row) << c.size.columns << "x" << c.size.rows;
        EXPECT_EQ(c.place.columns, place.columns) << c.size.columns << "x" << c.size.rows;
        EXPECT_EQ(c.place.rows, place.rows) << c.size.columns << "x" << c.size.rows;
    }
}

constexpr TerminalSize kSizes[] = {
    {80, 25, 0, 0},    {200, 60, 0, 0}, {100, 50, 0, 0},   {132, 43, 0, 0},  {81, 26, 7, 15},
    {300, 90, 10, 22}, {90, 70, 0, 0},  {640, 200, 8, 16}, {40, 100, 9, 20},
};

// The picture's shape in pixels differs from 4:3 by less than one cell either way, and it
// lies inside the terminal, a graphics image off the last row.
TEST(PicturePlaceFor, KeepsTheShapeWithinACell) {
    for (PictureForm form : {PictureForm::Cells, PictureForm::Sixels}) {
        for (const TerminalSize& size : kSizes) {
            PicturePlace place = picturePlaceFor(size, form);
            // Repeats the 8 by 16 that picturePlaceFor assumes for unknown cells; if the two
            // differed, the shape would be measured with the wrong pixels.
            int cellWidth = size.cellWidth > 0 ? size.cellWidth : 8;
            int cellHeight = size.cellHeight > 0 ? size.cellHeight : 16;
            int usableRows = form == PictureForm::Cells ? size.rows : size.rows - 1;
            double width = place.columns * cellWidth;
            double height = place.rows * cellHeight;
            bool widthWithinCell = std::abs(width - height * 4 / 3) <= cellWidth;
            bool heightWithinCell = std::abs(height - width * 3 / 4) <= cellHeight;
            // Either check is enough, because just one of the two dimensions was rounded. For 100
            // by 50 Cells the place is 100 by 38, or 800 by 608 pixels: the width is 10.7 off,
            // more than a cell's 8, but the height is 8 off, within a cell's 16.
            EXPECT_TRUE(widthWithinCell || heightWithinCell)
                << size.columns << "x" << size.rows << ": " << place;
            // Guards against a picture of the right shape that is needlessly small: it has to
            // reach the full width or the full usable height.
            EXPECT_TRUE(place.columns == size.columns || place.rows == usableRows)
                << size.columns << "x" << size.rows << ": " << place;
            EXPECT_LE(place.column + place.columns, size.columns) << size.columns;
            EXPECT_LE(place.row + place.rows, usableRows) << size.rows;
            EXPECT_GE(place.column, 0);
            EXPECT_GE(place.row, 0);
        }
    }
}

// A black screen with one white line across at pixel row 100 and one down at pixel column
// 300, each one pixel wide.
std::vector<std::uint8_t> crossPixels() {
    // Row by row with one byte per pixel, so column x of row y is at y * 640 + x; the crossing of
    // the lines, for instance, is at 100 * 640 + 300 = 64300. Index 0 is black and 15 white.
    std::vector<std::uint8_t> pixels(640 * 350, 0);
    for (int x = 0; x < 640; ++x)
        pixels[100 * 640 + x] = 15;
    for (int y = 0; y < 350; ++y)
        pixels[y * 640 + 300] = 15;
    return pixels;
}

// Searching goes on one byte after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PictureEncoder, SymbolsPlaceEveryRowAndNeverFeedALine) {
    std::vector<std::uint8_t> pixels = crossPixels();
    PictureEncoder encoder{{"TERM=xterm-256color"}};
    ASSERT_EQ(PictureForm::Cells, encoder.form());
    std::string bytes = encoder.encode({640, 350, pixels}, {80, 25, 0, 0});
    // A line feed on the terminal's last row would scroll the picture, so rows are reached by
    // cursor moves alone.
    EXPECT_EQ(std::string::npos, bytes.find('\n'));
    // The place is column 6, row 0, and cursor positions count from 1 with the row first, hence
    // 1;7. The last of the 25 rows starts at 25;7, and a move to row 26 would be outside the
    // terminal.
    EXPECT_EQ(0u, bytes.find("\x1b[1;7H"));
    EXPECT_NE(std::string::npos, bytes.find("\x1b[25;7H"));
    EXPECT_EQ(std::string::npos, bytes.find("\x1b[26;"));
    // At least one byte for each of the 67 by 25 cells; the upper bound keeps the output from
    // growing out of hand.
    EXPECT_GE(bytes.size(), 67u * 25u);
    EXPECT_LE(bytes.size(), 100000u);
}

// Made smaller, a line one pixel wide must stay white rather than fade into the black.
TEST(PictureEncoder, ThinLinesStayBright) {
    std::vector<std::uint8_t> pixels = crossPixels();
    const char* white = "255;255;255";
    PictureEncoder encoder{{"TERM=xterm-256color"}};
    std::string cross = encoder.encode({640, 350, pixels}, {80, 25, 0, 0});
    EXPECT_GE(occurrences(cross, white), 1u);
    // Matches 24-bit foreground (38;2) and background (48;2) colours and captures the three
    // components. It is a named object because the iterator keeps a pointer to it.
    const std::regex colour{"[34]8;2;([0-9]+;[0-9]+;[0-9]+)"};
    // Stricter than finding some white: averaging while scaling down would bring in greys, and a
    // single one fails here.
    for (auto match = std::sregex_iterator(cross.begin(), cross.end(), colour);
         match != std::sregex_iterator(); ++match)
        EXPECT_TRUE((*match)[1] == white || (*match)[1] == "0;0;0") << (*match)[1];
    // The counter-check: without the lines no white may appear, so the white found above came from
    // them.
    std::vector<std::uint8_t> black(640 * 350, 0);
    EXPECT_EQ(0u, occurrences(encoder.encode({640, 350, black}, {80, 25, 0, 0}), white));
}

TEST(PictureEncoder, LinuxConsoleGetsHalfBlocksOnly) {
    std::vector<std::uint8_t> pixels = crossPixels();
    PictureEncoder encoder{{"TERM=linux"}};
    std::string bytes = encoder.encode({640, 350, pixels}, {80, 25, 0, 0});
    // In UTF-8 the quadrant blocks U+2596 to U+259F are E2 96 followed by 96 to 9F. Sending one
    // would break the promise of half blocks only.
    for (unsigned char quadrant = 0x96; quadrant <= 0x9F; ++quadrant)
        EXPECT_EQ(std::string::npos, bytes.find(std::string("\xE2\x96") + char(quadrant)))
            << int(quadrant);
    // The upper half block U+2580 or the lower one U+2584; either can show two pixels in a cell,
    // so one of them is enough.
    EXPECT_TRUE(bytes.find("\xE2\x96\x80") != std::string::npos ||
                bytes.find("\xE2\x96\x84") != std::string::npos);
}

struct ImageCase {
    std::vector<std::string> environment;
    PictureForm form;
    TerminalSize size;
    const char* start;  // after the cursor placement
    // The cursor move for the place that picturePlaceFor gives: 200 by 60 sixels start at column
    // 21, row 0, so 1;22, and 100 by 50 with cells of 10 by 20 at column 0, row 5, so 6;1.
    const char* place;
};
const ImageCase kImageCases[] = {
    {{"TERM=foot"}, PictureForm::Sixels, {80, 25, 0, 0}, "\x1bP", "\x1b[1;9H"},
    {{"TERM=foot"}, PictureForm::Sixels, {200, 60, 0, 0}, "\x1bP", "\x1b[1;22H"},
    {{"TERM=mlterm"}, PictureForm::Sixels, {100, 50, 10, 20}, "\x1bP", "\x1b[6;1H"},
    {{"TERM=xterm-kitty"}, PictureForm::Kitty, {80, 25, 0, 0}, "\x1b_G", "\x1b[1;9H"},
    {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"},
     PictureForm::Iterm2,
     {80, 25, 0, 0},
     "\x1b]1337;File=",
     "\x1b[1;9H"},
};

TEST(PictureEncoder, ImagesStartAtTheirPlace) {
    std::vector<std::uint8_t> pixels = crossPixels();
    for (const auto& c : kImageCases) {
        PictureEncoder encoder{c.environment};
        ASSERT_EQ(c.form, encoder.form()) << joined(c.environment);
        std::string bytes = encoder.encode({640, 350, pixels}, c.size);
        std::string place = c.place;
        EXPECT_EQ(place, bytes.substr(0, place.size())) << joined(c.environment);
        // The first hit must come right after the cursor move, so nothing is sent between the two
        // and no image starts earlier.
        EXPECT_EQ(place.size(), bytes.find(c.start)) << joined(c.environment);
        // More than the opening bytes alone, so image data must follow; the upper bound limits
        // what one picture may cost to send.
        EXPECT_GE(bytes.size(), 1000u) << joined(c.environment);
        EXPECT_LE(bytes.size(), 4000000u) << joined(c.environment);
    }
}

TEST(PictureEncoder, SixelsReportedByTheTerminalAreUsed) {
    PictureEncoder xterm{{"TERM=xterm", "XTERM_VERSION=XTerm(379)"}, SixelAnswer::DrawsSixels};
    EXPECT_EQ(PictureForm::Sixels, xterm.form());
    std::vector<std::uint8_t> pixels = crossPixels();
    std::string bytes = xterm.encode({640, 350, pixels}, {80, 25, 0, 0});
    // Six bytes of cursor move and the two that open a sixel string.
    EXPECT_EQ(std::string("\x1b[1;9H\x1bP"), bytes.substr(0, 8));
    // ESC and a backslash end the sixel string; without them the terminal would take later text
    // for image data.
    EXPECT_NE(std::string::npos, bytes.find("\x1b\\"));

    // Inside tmux the answer is overruled, and below a terminal known for Kitty keeps that better
    // established form.
    PictureEncoder insideTmux{{"TERM=xterm", "TMUX=/tmp/tmux-1000/default,42,0"},
                              SixelAnswer::DrawsSixels};
    EXPECT_EQ(PictureForm::Cells, insideTmux.form());
    PictureEncoder kitty{{"TERM=xterm-kitty"}, SixelAnswer::DrawsSixels};
    EXPECT_EQ(PictureForm::Kitty, kitty.form());
}

TEST(PictureEncoder, NoPictureIsIllegalFunctionCall) {
    std::vector<std::uint8_t> pixels = crossPixels();
    PictureEncoder sixels{{"TERM=foot"}};
    PictureEncoder symbols{{"TERM=xterm-256color"}};
    // Expects number 5 and nothing else: a call that returns is a failure, and an exception of
    // another type leaves the lambda and fails the test.
    auto expectError5 = [](auto encode) {
        try {
            encode();
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(5, error.number());
        }
    };
    // Four ways to have nothing to draw: a single row, which graphics must leave free; no columns;
    // an image of 0 by 0; and pixels that are one row short, 223360 where 640 by 350 needs 224000.
    expectError5([&] { sixels.encode({640, 350, pixels}, {80, 1, 0, 0}); });
    expectError5([&] { symbols.encode({640, 350, pixels}, {0, 25, 0, 0}); });
    expectError5([&] { symbols.encode({0, 0, {}}, {80, 25, 0, 0}); });
    expectError5([&] {
        symbols.encode({640, 350, std::span(pixels).first(640 * 349)}, {80, 25, 0, 0});
    });
}

}  // namespace
}  // namespace duplora
