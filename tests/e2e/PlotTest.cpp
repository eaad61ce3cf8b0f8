/*
 * Plots a small sequence by way of the Options Menu and checks both the HP-GL file that results
 * and the screen the user comes back to. The fixture puts demo.seq in a temporary folder and the
 * program is started there, so plots named without a path land beside it. A test reaches the menu,
 * gives plotToFile a name and waits in menuDrawnAgain before it looks at the file. The helpers
 * hand back the failed wait itself, so a failing assertion shows the screen.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "PtyProgram.h"
#include "ReachOptionsMenu.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// Two header lines, the divider, one line of twenty bases.
constexpr const char* kDemoSequence = "Demo sequence for the plot\r\n"
                                      "  demo.seq  Length: 20  Check: 1234  ..\r\n"
                                      "       1  acgtacgtac gtacgtacgt\r\n";

constexpr const char* kLastDestinationLine = "        or <ESC> to return to the Options Menu.";
constexpr const char* kMenuTitle = "                               Options Menu";

class PlotFromTheMenu : public testing::Test {
protected:
    PlotFromTheMenu() : folder_(temp_.path()) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test starts the program.
        std::ofstream(folder_ / "demo.seq", std::ios::binary) << kDemoSequence;
    }

    ProgramOptions inFolder() const {
        ProgramOptions options;
        options.workingDirectory = folder_.string();
        return options;
    }

    // A file that cannot be opened reads as an empty string, so two missing files would compare
    // equal.
    std::string fileBytes(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Choice 2, F, and the name typed at the file name prompt.
    testing::AssertionResult plotToFile(PtyProgram& program, const std::string& name) {
        program.type("2\r");
        if (auto shown = program.waitForRow(9, kLastDestinationLine); !shown)
            return shown;
        program.type("F");
        if (auto shown = program.waitForRow(12, "File name: (* DEMO.HPG *)?"); !shown)
            return shown;
        // An empty name sends Enter alone, which accepts the offered DEMO.HPG.
        program.type(name + "\r");
        return testing::AssertionSuccess();
    }

    // The prompt alone is not enough: after Esc during a plot it comes back without the title on
    // row 5.
    testing::AssertionResult menuDrawnAgain(PtyProgram& program) {
        if (auto shown = program.waitForRow(16, "Choose action:"); !shown)
            return shown;
        return program.waitForRow(5, kMenuTitle);
    }

    // Must stay ahead of folder_, which is initialised from it.
    TempDir temp_;
    fs::path folder_;
};

TEST_F(PlotFromTheMenu, DefaultNameWritesTheHpglFile) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(reachOptionsMenu(program, "demo.seq"));
    ASSERT_TRUE(plotToFile(program, ""));
    ASSERT_TRUE(menuDrawnAgain(program));

    const std::string plot = fileBytes("DEMO.HPG");
    // Finding the text at position 0 pins it to the very start of the file.
    EXPECT_EQ(0u, plot.find("IN;SP1;PA0,0;LBDUPLORA: of file DEMO.SEQ\x03\r\n"
                            "SC0,639,0,349;SI.2083,.45;PA0,325;LB\x03\r\npa0,297.5;LB"))
        << plot;
    // Neighbouring lines lie 32 units apart at both ends: 4 to -28 and 87.2 to 55.2.
    EXPECT_NE(std::string::npos,
              plot.find("\r\nPA 4 ,249;PD 87.2 74;PU;\r\nPA-28 ,249;PD 55.2 74;PU;\r\n"));
    // No symbols: the figure ends, and so does the plot.
    EXPECT_TRUE(plot.ends_with("\r\nPA 637.6 ,249;PD 720.8 74;PU;\r\nVS;\r\nSP0;\r\n")) << plot;

    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

TEST_F(PlotFromTheMenu, MissingDirectoryBringsTheUserBackWithTheViewIntact) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(reachOptionsMenu(program, "demo.seq"));
    ASSERT_TRUE(plotToFile(program, "before.hpg"));
    ASSERT_TRUE(menuDrawnAgain(program));

    ASSERT_TRUE(plotToFile(program, "nodir/lost.hpg"));
    ASSERT_TRUE(program.waitFor("Path not found"));
    ASSERT_TRUE(program.waitFor(" Press any key to return to the Options Menu."));
    program.type("k");
    ASSERT_TRUE(menuDrawnAgain(program));

    ASSERT_TRUE(plotToFile(program, "after.hpg"));
    ASSERT_TRUE(menuDrawnAgain(program));
    EXPECT_FALSE(fs::exists(folder_ / "nodir"));
    // Without this check, two plots that were never written would pass the comparison below.
    EXPECT_FALSE(fileBytes("before.hpg").empty());
    EXPECT_EQ(fileBytes("before.hpg"), fileBytes("after.hpg"));

    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

TEST_F(PlotFromTheMenu, EscBetweenRowsAsksAgainAtTheCursor) {
    PtyProgram program(inFolder());
    ASSERT_TRUE(reachOptionsMenu(program, "demo.seq"));
    program.type("2\r");
    ASSERT_TRUE(program.waitForRow(9, kLastDestinationLine));
    program.type("F");
    ASSERT_TRUE(program.waitForRow(12, "File name: (* DEMO.HPG *)?"));
    // Enter and Esc in one write: the Esc waits for the plot's first check between rows.
    program.type("\r\x1b");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    EXPECT_EQ("Sending plotting instructions to DEMO.HPG.", program.rowText(14));
    // The program is left at its prompt here; the destructor of PtyProgram ends it.
    EXPECT_NE(kMenuTitle, program.rowText(5));
}

}  // namespace
}  // namespace duplora
