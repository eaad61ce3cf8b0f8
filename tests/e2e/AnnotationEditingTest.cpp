/*
 * Drives the program through a pseudo-terminal and checks what its strand editing screens show for
 * given keys. ProgramWithSequence writes a ninety-base file into a scratch folder and starts the
 * program there; each test then walks the menus from the Options Menu. Keys are sent without
 * pause, so a test waits for a row, cursor or cell to reach its new state before it compares the
 * rest of the screen. The first test follows the highlighted base as the cursor moves, the second
 * sends escape sequences that the strand menu has to take as ignored keys.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "PtyProgram.h"
#include "ReachOptionsMenu.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

using ScratchFolder = TempDir;

// Ninety bases, GATCCTAGGA nine times; the window from base 1 takes the first eighty.
constexpr const char* kSequence =
    "Annotation test sequence\r\n"
    "  edit.seq  Length: 90  Check: 1  ..\r\n"
    "       1  GATCCTAGGA GATCCTAGGA GATCCTAGGA GATCCTAGGA GATCCTAGGA GATCCTAGGA\r\n"
    "      61  GATCCTAGGA GATCCTAGGA GATCCTAGGA\r\n";

constexpr const char* kWindow =
    "GATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGAGATCCTAGGA";

// The columns of a row shown in reverse video.
std::vector<int> reversedColumns(const PtyProgram& program, int row) {
    // Filled from left to right, so comparing with a one-element vector proves both that the
    // column is lit and that no other in columns 1 to 80 is.
    std::vector<int> columns;
    for (int column = 1; column <= 80; ++column)
        if (program.cell(row, column).reverse)
            columns.push_back(column);
    return columns;
}

// The program started in a fresh folder that holds the test sequence as edit.seq.
struct ProgramWithSequence {
    static ProgramOptions inFolder(const ScratchFolder& folder) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program can start and read it.
        std::ofstream(folder.path() / "edit.seq", std::ios::binary) << kSequence;
        ProgramOptions options;
        options.workingDirectory = folder.path().string();
        return options;
    }
    ProgramWithSequence() : program(inFolder(folder)) {}

    // Declared before program because members are built in this order: inFolder() needs the folder
    // to exist. Destruction runs the other way, so the program goes before its working directory.
    ScratchFolder folder;
    PtyProgram program;
};

TEST(AnnotationEditing, TheForwardEditorHighlightsTheBaseAboveTheCursor) {
    ProgramWithSequence started;
    PtyProgram& program = started.program;
    ASSERT_TRUE(reachOptionsMenu(program, "edit.seq"));

    program.type("3\r");
    ASSERT_TRUE(program.waitForRow(12, " (F)   Forward Strand Editing"));
    program.type("f");
    ASSERT_TRUE(program.waitForRow(
        9, "----------------------------------FORWARD STRAND--------------------------------"));
    ASSERT_TRUE(program.waitForRow(10, kWindow));
    ASSERT_TRUE(program.waitForCursor(13, 1, true));
    EXPECT_EQ(std::vector<int>{}, reversedColumns(program, 10));

    // From row 13, column 1, nine steps right lead to column 10. Down then goes to row 16, the
    // next symbol row, since these rows lie three screen lines apart.
    for (int step = 0; step < 9; ++step)
        program.press(Key::Right);
    program.press(Key::Down);
    program.type("Ct");
    ASSERT_TRUE(program.waitForRow(16, "         Ct"));
    // The two symbols fill columns 10 and 11, which leaves the cursor at 12. Visibility is checked
    // separately below.
    ASSERT_TRUE(
        program.waitFor([&] { return program.cursor().row == 16 && program.cursor().column == 12; },
                        "the cursor at row 16, column 12"));
    ASSERT_TRUE(
        program.waitFor([&] { return program.cell(10, 12).reverse; }, "base 12 in reverse video"));
    // The highlight belongs to the cursor's column, not to the last symbol typed. Base 12 is the
    // second base of the second GATCCTAGGA, hence the A expected next.
    EXPECT_EQ(std::vector<int>{12}, reversedColumns(program, 10)) << program.screenDump();
    EXPECT_EQ("A", program.cell(10, 12).character);
    EXPECT_EQ(kWindow, program.rowText(10));
    // Column 10 of the symbol row holds the typed C, which must keep its normal look.
    EXPECT_FALSE(program.cell(16, 10).reverse);
    EXPECT_TRUE(program.cursor().visible);

    program.press(Key::Left);
    ASSERT_TRUE(
        program.waitFor([&] { return program.cell(10, 11).reverse; }, "base 11 in reverse video"));
    EXPECT_EQ(std::vector<int>{11}, reversedColumns(program, 10)) << program.screenDump();

    program.press(Key::Esc);
    ASSERT_TRUE(program.waitForRow(
        5, "Strand specific modifications can be illustrated with DUPLORA.  A comment"));
    ASSERT_TRUE(program.waitForRow(12, " (F)   Forward Strand Editing"));
    program.press(Key::Esc);
    ASSERT_TRUE(program.waitForRow(5, "                               Options Menu"));
    ASSERT_TRUE(program.waitFor("Choose action:"));
    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

}  // namespace
}  // namespace duplora

namespace duplora {
namespace {

// Keys the PC keyboard knows as extended keys with Shift, Ctrl or Alt, as a terminal sends
// them: each is one ignored key, so the strand menu repeats its choice lines once.
TEST(AnnotationEditing, EveryTerminalKeyIsOneKeyForTheStrandMenu) {
    struct Case {
        const char* name;
        const char* bytes;
    };
    // clang-format off
    constexpr Case kCases[] = {
        {"Shift+Tab", "\x1b[Z"},
        {"Ctrl+Left", "\x1b[1;5D"},
        {"Shift+F1", "\x1b[1;2P"},
        {"Ctrl+Home", "\x1b[1;5H"},
        {"Ctrl+F5", "\x1b[15;5~"},
    };
    // clang-format on
    ProgramWithSequence started;
    PtyProgram& program = started.program;
    ASSERT_TRUE(reachOptionsMenu(program, "edit.seq"));
    for (const auto& c : kCases) {
        // The menu drawn afresh, so that the repeated lines can only come from this key.
        program.type("3\r");
        ASSERT_TRUE(program.waitForRow(15, "<ESC>  Return to the Options Menu")) << c.name;
        // The Options Menu has its "Choose action:" prompt on row 16. That row must be blank
        // first, because the repeated choice lines start there.
        ASSERT_TRUE(program.waitFor([&] { return program.rowText(16).empty(); }, "row 16 blank"))
            << c.name;
        program.type(c.bytes);
        // The choices stand on rows 12 to 15, so one repeat fills rows 16 to 19. Were the leading
        // escape byte taken for the Esc key, the program would return to the Options Menu instead.
        ASSERT_TRUE(program.waitForRow(19, "<ESC>  Return to the Options Menu")) << c.name;
        EXPECT_EQ(" (F)   Forward Strand Editing", program.rowText(16)) << c.name;
        program.press(Key::Esc);
        ASSERT_TRUE(program.waitForRow(5, "                               Options Menu")) << c.name;
        ASSERT_TRUE(program.waitForRow(16, "Choose action:")) << c.name;
    }
}

}  // namespace
}  // namespace duplora
