#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "PtyProgram.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "duplora-editing-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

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
    std::vector<int> columns;
    for (int column = 1; column <= 80; ++column)
        if (program.cell(row, column).reverse)
            columns.push_back(column);
    return columns;
}

// Imports the sequence from base 1 and waits for the Options Menu.
void reachOptionsMenu(PtyProgram& program) {
    ASSERT_TRUE(program.waitFor("Choose:   (1  or  2)"));
    program.type("1");
    ASSERT_TRUE(program.waitFor("DUPLORA of what GCG sequence file?"));
    program.type("edit.seq\r");
    ASSERT_TRUE(program.waitFor("Begin (* 1 *)"));
    program.press(Key::Enter);
    ASSERT_TRUE(program.waitFor("'Y' to continue"));
    program.type("Y");
    ASSERT_TRUE(program.waitFor("Choose action:"));
}

TEST(AnnotationEditing, TheForwardEditorHighlightsTheBaseAboveTheCursor) {
    ScratchFolder folder;
    std::ofstream(folder.path() / "edit.seq", std::ios::binary) << kSequence;
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    PtyProgram program(options);
    reachOptionsMenu(program);
    if (HasFatalFailure())
        return;

    program.type("3\r");
    ASSERT_TRUE(program.waitForRow(12, " (F)   Forward Strand Editing"));
    program.type("f");
    ASSERT_TRUE(program.waitForRow(
        9, "----------------------------------FORWARD STRAND--------------------------------"));
    EXPECT_EQ(kWindow, program.rowText(10));
    EXPECT_EQ(std::vector<int>{}, reversedColumns(program, 10));

    for (int step = 0; step < 9; ++step)
        program.press(Key::Right);
    program.press(Key::Down);
    program.type("Ct");
    ASSERT_TRUE(program.waitForRow(16, "         Ct"));
    ASSERT_TRUE(program.waitFor(
        [&] { return program.cursor().row == 16 && program.cursor().column == 12; },
        "the cursor at row 16, column 12"));
    EXPECT_EQ(std::vector<int>{12}, reversedColumns(program, 10)) << program.screenDump();
    EXPECT_EQ("A", program.cell(10, 12).character);
    EXPECT_EQ(kWindow, program.rowText(10));
    EXPECT_FALSE(program.cell(16, 10).reverse);
    EXPECT_TRUE(program.cursor().visible);

    program.press(Key::Left);
    ASSERT_TRUE(program.waitFor([&] { return program.cell(10, 11).reverse; },
                                "base 11 in reverse video"));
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
