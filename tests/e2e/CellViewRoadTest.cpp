#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Bytes 128 to 254 are the PC's characters: 0x82 shows as e acute.
const std::string kCommentBytes = "Methylation of the EcoRI site GAATTC, caf\x82";
const std::string kComment = "Methylation of the EcoRI site GAATTC, caf\u00E9";
const std::string kForward =
    "GAATTCAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGA";
const std::string kReverse =
    "CTTAAGTCTAATGTCTAATGTCTAATGTCTAATGTCTAATGTCTAATGTCTAATGTCTAATGTCTAATGTCTAATGTCT";

// A symbol at a row and column of the view, and the cell of the 80 by 25 picture that holds
// its centre (row 0: the centre lies off the screen, and no glyph shows).
struct SymbolPlace {
    int row;
    int column;
    int cellRow;
    int cellColumn;
};
// Columns at both ends of every row; the centres come from the helix geometry.
// clang-format off
constexpr SymbolPlace kPlaces[] = {
    {1, 1, 3, 1},    {1, 2, 3, 2},   {1, 79, 3, 79},   {1, 80, 3, 80},   {2, 1, 8, 1},
    {2, 2, 9, 2},    {2, 79, 14, 79}, {2, 80, 15, 80}, {3, 1, 7, 3},     {3, 2, 8, 4},
    {3, 79, 0, 0},   {3, 80, 0, 0},  {4, 1, 0, 0},     {4, 2, 9, 1},     {4, 79, 14, 78},
    {4, 80, 15, 79}, {5, 1, 6, 1},   {5, 2, 6, 2},     {5, 79, 6, 79},   {5, 80, 6, 80},
    {6, 1, 12, 1},   {6, 2, 14, 2},  {6, 79, 19, 79},  {6, 80, 20, 80},  {7, 1, 0, 0},
    {7, 2, 0, 0},    {7, 79, 19, 77}, {7, 80, 8, 78},  {8, 1, 12, 2},    {8, 2, 13, 3},
    {8, 79, 18, 80}, {8, 80, 0, 0},
};
// clang-format on

struct SymbolGlyph {
    char code;
    const char* glyph;
};
constexpr SymbolGlyph kGlyphs[] = {
    {'C', "\u25CF"}, {'c', "\u25CB"}, {'S', "\u25A0"}, {'s', "\u25A1"}, {'t', "\u25B3"}, {'^', "^"},
};

bool isGlyph(const std::string& character) {
    for (const SymbolGlyph& glyph : kGlyphs)
        if (character == glyph.glyph)
            return true;
    return false;
}

// A view file with one code at every place of the table.
std::string viewFileWith(char code) {
    std::vector<std::string> rows(8);
    for (const SymbolPlace& place : kPlaces) {
        std::string& row = rows[static_cast<std::size_t>(place.row - 1)];
        row.resize(80, ' ');
        row[static_cast<std::size_t>(place.column - 1)] = code;
    }
    std::string file = "\"" + kForward + "\"\r\n\"" + kCommentBytes + "\"\r\n";
    for (const std::string& row : rows)
        file += "\"" + row + "\"\r\n";
    return file;
}

std::vector<std::string> screenRows(const PtyProgram& program) {
    std::vector<std::string> rows;
    for (int row = 1; row <= program.rows(); ++row)
        rows.push_back(program.rowText(row));
    return rows;
}

struct TerminalSizeCase {
    int rows;
    int columns;
};
constexpr TerminalSizeCase kSizes[] = {{25, 80}, {31, 100}};

// In a terminal without pixel graphics the view is drawn in the 80 by 25 cells, in the
// middle of a larger terminal: texts as characters, each symbol one glyph at its centre,
// the helix where its lines run; a key brings back the menu as it was.
TEST(CellViewRoad, TextsSymbolsAndHelixStandInTheirCells) {
    for (const TerminalSizeCase& size : kSizes) {
        for (const SymbolGlyph& symbol : kGlyphs) {
            std::string what = std::string("code ") + symbol.code + " in " +
                               std::to_string(size.columns) + "x" + std::to_string(size.rows);
            TempDir folder;
            std::ofstream(folder.path() / "cells.dpl", std::ios::binary)
                << viewFileWith(symbol.code);
            ProgramOptions options;
            options.workingDirectory = folder.path().string();
            options.rows = size.rows;
            options.columns = size.columns;
            PtyProgram program(options);
            ASSERT_TRUE(program.waitForRow(14, "Choose:   (1  or  2)")) << what;
            program.type("2");
            ASSERT_TRUE(program.waitFor("Load which DUPLORA file?")) << what;
            program.type("cells.dpl\r");
            ASSERT_TRUE(program.waitForRow(16, "Choose action:")) << what;
            ASSERT_TRUE(program.waitForCursor(16, 17, true)) << what;
            std::vector<std::string> menu = screenRows(program);

            program.type("1\r");
            const int top = (size.rows - 25) / 2;
            const int left = (size.columns - 80) / 2;
            const std::string margin(static_cast<std::size_t>(left), ' ');
            // Curses draws from the top: the picture is complete once the bottom line stands.
            ASSERT_TRUE(program.waitFor(
                [&] {
                    for (int column = 1; column <= 80; ++column)
                        if (program.cell(top + 20, left + column).character == " ")
                            return false;
                    return true;
                },
                "the bottom line of the helix"))
                << what;
            EXPECT_EQ(margin + kForward, program.rowText(top + 4)) << what;
            EXPECT_EQ(margin + kComment, program.rowText(top + 2)) << what;
            EXPECT_EQ(margin + kReverse, program.rowText(top + 5)) << what;
            int shownPlaces = 0;
            for (const SymbolPlace& place : kPlaces) {
                if (place.cellRow == 0)
                    continue;
                ++shownPlaces;
                EXPECT_EQ(symbol.glyph,
                          program.cell(top + place.cellRow, left + place.cellColumn).character)
                    << what << ", row " << place.row << " column " << place.column;
            }
            // No glyph anywhere else: symbols off the screen show nowhere.
            int glyphs = 0;
            for (int row = 1; row <= size.rows; ++row)
                for (int column = 1; column <= size.columns; ++column)
                    glyphs += isGlyph(program.cell(row, column).character);
            EXPECT_EQ(shownPlaces, glyphs) << what << "\n" << program.screenDump();
            // The top and bottom lines run across every cell of rows 8 and 20; row 14 has
            // no line between x 56 and 87; above, below and beside the picture is blank.
            for (int column = 1; column <= 80; ++column) {
                EXPECT_NE(" ", program.cell(top + 8, left + column).character) << what;
                EXPECT_NE(" ", program.cell(top + 20, left + column).character) << what;
            }
            EXPECT_NE(" ", program.cell(top + 14, left + 6).character) << what;
            for (int column = 8; column <= 11; ++column)
                EXPECT_EQ(" ", program.cell(top + 14, left + column).character) << what;
            for (int row : {1, 21, 22, 23, 24, 25})
                EXPECT_EQ("", program.rowText(top + row)) << what << " row " << row;
            for (int row = 1; row <= size.rows; ++row) {
                if (row <= top || row > top + 25) {
                    EXPECT_EQ("", program.rowText(row)) << what << " row " << row;
                }
                for (int column = left + 81; column <= size.columns; ++column)
                    EXPECT_EQ(" ", program.cell(row, column).character) << what;
            }

            program.type("x");
            ASSERT_TRUE(
                program.waitFor([&] { return screenRows(program) == menu; }, "the menu as it was"))
                << what;
            EXPECT_TRUE(program.waitForCursor(16, 17, true)) << what;
            program.type("5\r");
            auto status = program.waitForExit();
            ASSERT_TRUE(status.has_value()) << what;
            EXPECT_TRUE(status->exitedWith(0)) << what << ": " << *status;
        }
    }
}

testing::AssertionResult reachMenuWith(PtyProgram& program) {
    if (auto shown = program.waitForRow(14, "Choose:   (1  or  2)"); !shown)
        return shown;
    program.type("2");
    if (auto shown = program.waitFor("Load which DUPLORA file?"); !shown)
        return shown;
    program.type("cells.dpl\r");
    return program.waitForRow(16, "Choose action:");
}

// The picture complete in the 80 by 25 cells from (top + 1, left + 1) on.
testing::AssertionResult showsPictureAt(PtyProgram& program, int top, int left) {
    return program.waitFor(
        [&] {
            if (program.rowText(top + 4) !=
                std::string(static_cast<std::size_t>(left), ' ') + kForward)
                return false;
            for (int column = 1; column <= 80; ++column)
                if (program.cell(top + 20, left + column).character == " ")
                    return false;
            return true;
        },
        "the picture at row " + std::to_string(top + 1) + ", column " + std::to_string(left + 1));
}

// A resize while the picture is shown centres it again; a terminal too small asks to be
// enlarged, and the picture comes back when it is.
TEST(CellViewRoad, ResizeCentresThePictureAgain) {
    TempDir folder;
    std::ofstream(folder.path() / "cells.dpl", std::ios::binary) << viewFileWith('S');
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    PtyProgram program(options);
    ASSERT_TRUE(reachMenuWith(program));
    program.type("1\r");
    ASSERT_TRUE(showsPictureAt(program, 0, 0));
    program.resize(31, 100);
    ASSERT_TRUE(showsPictureAt(program, 3, 10));
    EXPECT_EQ("\u25A0", program.cell(3 + 3, 10 + 1).character);
    program.resize(20, 60);
    ASSERT_TRUE(program.waitForRow(1, "Terminal is 60 by 20: please enlarge it to 80 by 25."));
    program.resize(25, 80);
    ASSERT_TRUE(showsPictureAt(program, 0, 0));
    program.type("x");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    EXPECT_EQ("                               Options Menu", program.rowText(5));
}

// The Linux console's font has only the glyphs of code page 437: the symbols take the
// nearest of those, the lines half blocks.
TEST(CellViewRoad, LinuxConsoleGetsCodePage437Glyphs) {
    constexpr SymbolGlyph kConsoleGlyphs[] = {
        {'C', "\u2022"}, {'c', "\u25CB"}, {'S', "\u25A0"},
        {'s', "\u25D8"}, {'t', "\u25B2"}, {'^', "^"},
    };
    const std::string kHalfBlocks[] = {" ", "\u2580", "\u2584", "\u258C", "\u2590", "\u2588"};
    for (const SymbolGlyph& symbol : kConsoleGlyphs) {
        TempDir folder;
        std::ofstream(folder.path() / "cells.dpl", std::ios::binary) << viewFileWith(symbol.code);
        ProgramOptions options;
        options.workingDirectory = folder.path().string();
        options.environment = {"TERM=linux"};
        PtyProgram program(options);
        ASSERT_TRUE(reachMenuWith(program)) << symbol.code;
        program.type("1\r");
        ASSERT_TRUE(showsPictureAt(program, 0, 0)) << symbol.code;
        EXPECT_EQ(kComment, program.rowText(2));
        EXPECT_EQ(kReverse, program.rowText(5));
        for (const SymbolPlace& place : kPlaces) {
            if (place.cellRow == 0)
                continue;
            EXPECT_EQ(symbol.glyph, program.cell(place.cellRow, place.cellColumn).character)
                << symbol.code << ", row " << place.row << " column " << place.column;
        }
        for (int row = 8; row <= 20; ++row) {
            for (int column = 1; column <= 80; ++column) {
                std::string character = program.cell(row, column).character;
                if (character == symbol.glyph)
                    continue;
                EXPECT_NE(std::end(kHalfBlocks),
                          std::find(std::begin(kHalfBlocks), std::end(kHalfBlocks), character))
                    << symbol.code << ": " << character << " at row " << row << " column "
                    << column;
            }
        }
        program.type("x");
        ASSERT_TRUE(program.waitForRow(16, "Choose action:")) << symbol.code;
    }
}

// How a terminal shows the symbol cells and the two strands' backbone cells: colours where it
// has them (yellow symbols in bold, cyan forward and magenta reverse backbones), reverse
// video where it has that and no colours, nothing where the user set NO_COLOR.
struct CellLookCase {
    const char* name;
    std::vector<std::string> environment;
    ScreenCell symbol;
    int forwardColour;
    int reverseColour;
};

// clang-format off
const CellLookCase kCellLooks[] = {
    {"colours", {}, {"", false, true, 3}, 6, 5},
    {"an empty NO_COLOR", {"NO_COLOR="}, {"", false, true, 3}, 6, 5},
    {"NO_COLOR", {"NO_COLOR=1"}, {"", false, false, -1}, -1, -1},
    {"no colours", {"TERM=vt100"}, {"", true, false, -1}, -1, -1},
};
// clang-format on

TEST(CellViewRoad, SymbolsAndStrandsStandOutUnlessNoColour) {
    for (const CellLookCase& c : kCellLooks) {
        TempDir folder;
        std::ofstream(folder.path() / "cells.dpl", std::ios::binary) << viewFileWith('S');
        ProgramOptions options;
        options.workingDirectory = folder.path().string();
        options.environment = c.environment;
        PtyProgram program(options);
        ASSERT_TRUE(reachMenuWith(program)) << c.name;
        program.type("1\r");
        ASSERT_TRUE(showsPictureAt(program, 0, 0)) << c.name;
        for (const SymbolPlace& place : kPlaces) {
            if (place.cellRow == 0)
                continue;
            const ScreenCell cell = program.cell(place.cellRow, place.cellColumn);
            EXPECT_EQ("\u25A0", cell.character) << c.name;
            EXPECT_EQ(c.symbol.reverse, cell.reverse)
                << c.name << ", row " << place.row << " column " << place.column;
            EXPECT_EQ(c.symbol.bold, cell.bold)
                << c.name << ", row " << place.row << " column " << place.column;
            EXPECT_EQ(c.symbol.colour, cell.colour)
                << c.name << ", row " << place.row << " column " << place.column;
        }
        // Row 16 crosses reverse backbone 0 in column 4 and forward backbone 0 in column 8;
        // the texts keep the terminal's own look.
        EXPECT_NE(" ", program.cell(16, 4).character) << c.name;
        EXPECT_EQ(c.reverseColour, program.cell(16, 4).colour) << c.name;
        EXPECT_NE(" ", program.cell(16, 8).character) << c.name;
        EXPECT_EQ(c.forwardColour, program.cell(16, 8).colour) << c.name;
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell text = program.cell(4, column);
            EXPECT_EQ(-1, text.colour) << c.name;
            EXPECT_FALSE(text.bold || text.reverse) << c.name;
        }
        program.type("x");
        ASSERT_TRUE(program.waitForRow(16, "Choose action:")) << c.name;
        EXPECT_EQ(-1, program.cell(16, 1).colour) << c.name;
        program.type("5\r");
        const auto status = program.waitForExit();
        ASSERT_TRUE(status.has_value()) << c.name;
    }
}

}  // namespace
}  // namespace duplora
