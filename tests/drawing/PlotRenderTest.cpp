#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "console/Console.h"
#include "control/PlotDialogue.h"
#include "core/ViewInfo.h"
#include "drawing/PlotFixtures.h"
#include "support/FullView.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

using plot_fixtures::fileBytes;
using plot_fixtures::TemporaryDirectory;

namespace fs = std::filesystem;

bool hp2xxInstalled() {
    return std::system("command -v hp2xx >/dev/null 2>&1") == 0;
}

// The plot of a full view opens in a real HP-GL interpreter without a complaint.
TEST(PlotRender, FullViewRendersInHp2xx) {
    if (!hp2xxInstalled())
        GTEST_SKIP() << "hp2xx is not installed (scripts/install-deps.sh installs it)";
    TemporaryDirectory directory;
    ScriptedTerminal terminal{"Ffull.hpg\r"};
    Console console{terminal};
    ViewInfo view = fullView();
    ASSERT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));

    ASSERT_EQ(0, std::system("hp2xx -q -m png -f full.png full.hpg >out.txt 2>err.txt"));
    EXPECT_EQ("", fileBytes("err.txt"));
    EXPECT_EQ("", fileBytes("out.txt"));

    // Its report: every instruction understood. Its one warning comes from its own way of
    // drawing a circle right after the user scaling is switched off.
    ASSERT_EQ(0, std::system("hp2xx -m png -f report.png full.hpg >/dev/null 2>report.txt"));
    const std::string report = fileBytes("report.txt");
    EXPECT_NE(std::string::npos, report.find("HPGL command(s) ignored: 0")) << report;
    EXPECT_NE(std::string::npos, report.find("Unexpected event(s):  0")) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(std::string::npos, line.find("rror")) << line;
        for (std::size_t at = line.find("Warning"); at != std::string::npos;
             at = line.find("Warning", at + 1))
            EXPECT_EQ(0u, line.compare(at, 44, "Warning: Zero line segment length -- skipped"))
                << line;
    }
    ASSERT_TRUE(fs::exists("full.png"));
    EXPECT_GT(fs::file_size("full.png"), 1000u);
    EXPECT_EQ("\x89PNG", fileBytes("full.png").substr(0, 4));
    if (const char* keep = std::getenv("DUPLORA_KEEP_PLOT"))
        fs::copy_file("full.png", keep, fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace duplora
