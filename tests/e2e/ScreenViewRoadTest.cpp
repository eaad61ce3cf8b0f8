#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

using ViewFolder = TempDir;

// A saved view: the forward strand, the comment line, then rows 1 to 8, with a closed
// circle on the forward backbone under base 10 and squares above and below the sequence.
std::string viewFileWithSymbols() {
    const std::string bases =
        "GATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGA";
    const std::string rows[8] = {
        "    S", "         C", "", "      t", "            s", "", "   ^", "",
    };
    std::string file = "\"" + bases + "\"\r\n\"Screen view road\"\r\n";
    for (const std::string& row : rows)
        file += "\"" + row + "\"\r\n";
    return file;
}

bool showsNonAsciiCells(const PtyProgram& program) {
    for (int row = 1; row <= program.rows(); ++row)
        for (unsigned char byte : program.rowText(row))
            if (byte >= 0x80)
                return true;
    return false;
}

TEST(ScreenViewRoad, ChoiceOneShowsThePictureAndAKeyBringsBackTheMenu) {
    ViewFolder folder;
    std::ofstream(folder.path() / "road.dpl", std::ios::binary) << viewFileWithSymbols();
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    PtyProgram program(options);

    ASSERT_TRUE(program.waitForRow(14, "Choose:   (1  or  2)"));
    program.type("2");
    ASSERT_TRUE(program.waitFor("Load which DUPLORA file?"));
    program.type("road.dpl\r");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));

    program.type("1\r");
    ASSERT_TRUE(program.waitFor(
        [&] {
            return program.rowText(5).find("Options Menu") == std::string::npos &&
                   showsNonAsciiCells(program);
        },
        "the picture in place of the menu"));

    // The key ends the view and is not passed on: no "x" after the redrawn prompt.
    program.type("x");
    ASSERT_TRUE(program.waitForRow(5, "                               Options Menu"));
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    EXPECT_EQ("  1) Print to the screen.", program.rowText(9));
    EXPECT_EQ("  5) Quit the program (remember to save current information first).",
              program.rowText(13));
    EXPECT_EQ("", program.rowText(17));
    EXPECT_FALSE(showsNonAsciiCells(program)) << program.screenDump();

    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value()) << program.screenDump();
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

}  // namespace
}  // namespace duplora
