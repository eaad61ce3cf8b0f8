#include "control/PlotDialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "core/ViewInfo.h"
#include "drawing/PlotFixtures.h"
#include "support/ScriptedTerminal.h"
#include "support/SmallFileSystem.h"

namespace duplora {
namespace {

using plot_fixtures::demoPlot;
using plot_fixtures::demoView;
using plot_fixtures::fileBytes;
using plot_fixtures::kDemoFigureLineCount;
using plot_fixtures::kDemoLines;
using plot_fixtures::TemporaryDirectory;

namespace fs = std::filesystem;

bool sameView(const ViewInfo& a, const ViewInfo& b) {
    return a.forwardStrand == b.forwardStrand && a.reverseStrand == b.reverseStrand &&
           a.commentLine == b.commentLine && a.sourceFileName == b.sourceFileName &&
           a.modificationRowsByIndex == b.modificationRowsByIndex &&
           a.plotterCoordinates == b.plotterCoordinates;
}

std::vector<std::string> filesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        names.push_back(fs::relative(entry.path(), directory).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string demoLinesUpTo(std::size_t count) {
    return plot_fixtures::joinedLines(std::begin(kDemoLines), std::begin(kDemoLines) + count,
                                      "\r\n");
}

TEST(WritePlot, FileGetsTheDemoPlotByteForByte) {
    TemporaryDirectory directory;
    ScriptedTerminal terminal{"F"
                              "demo.hpg\r"};
    Console console{terminal};
    ViewInfo view = demoView();

    EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));

    EXPECT_EQ(demoPlot("\r\n"), fileBytes("demo.hpg"));
    EXPECT_EQ(0, view.plotterCoordinates);
    EXPECT_EQ("", terminal.rowText(1));
    EXPECT_EQ("Enter:  the COM port number for sending plotting instructions (1 or 2),",
              terminal.rowText(5));
    EXPECT_EQ("        or 'F' to write plotting instructions to a file,", terminal.rowText(7));
    EXPECT_EQ("        or <ESC> to return to the Options Menu.", terminal.rowText(9));
    EXPECT_EQ("Enter file name for HPGL file. Default name shown below.", terminal.rowText(11));
    EXPECT_EQ("File name: (* DEMO.HPG *)? demo.hpg", terminal.rowText(12));
    EXPECT_EQ("", terminal.rowText(13));
    EXPECT_EQ("Sending plotting instructions to demo.hpg.", terminal.rowText(14));
    EXPECT_EQ("", terminal.rowText(15));
}

TEST(WritePlot, ReplacesAnExistingFile) {
    TemporaryDirectory directory;
    { std::ofstream("DEMO.HPG") << std::string(5000, 'x'); }
    ScriptedTerminal terminal{"F\r"};
    Console console{terminal};
    ViewInfo view = demoView();
    writePlot(console, view, PlotSettings{});
    EXPECT_EQ(demoPlot("\r\n"), fileBytes("DEMO.HPG"));
}

struct FileNameCase {
    const char* sourceFileName;
    const char* typed;
    const char* prompt;
    // Also the name the message shows: as it is on the disk, where case matters.
    const char* written;
};

constexpr FileNameCase kFileNames[] = {
    {"demo.seq", "", "File name: (* DEMO.HPG *)?", "DEMO.HPG"},
    {"demo.seq", "plot1", "File name: (* DEMO.HPG *)? plot1", "plot1.HPG"},
    {"demo.seq", "averylongname", "File name: (* DEMO.HPG *)? averylongname", "averylon.HPG"},
    {"demo.seq", "out.plt", "File name: (* DEMO.HPG *)? out.plt", "out.plt"},
    // Spaces inside the first eight characters are cut off the end with the rest.
    {"demo.seq", "abc     x", "File name: (* DEMO.HPG *)? abc     x", "abc.HPG"},
    // The default lands beside the source file; its directory keeps its case.
    {"seq/demo.seq", "", "File name: (* seq/DEMO.HPG *)?", "seq/DEMO.HPG"},
    {"Seq/Mix.gcg", "", "File name: (* Seq/MIX.HPG *)?", "Seq/MIX.HPG"},
    {"seq/demo.seq", "seq/averylongname", "File name: (* seq/DEMO.HPG *)? seq/averylongname",
     "seq/averylon.HPG"},
};

TEST(WritePlot, FileNameRule) {
    for (const auto& c : kFileNames) {
        TemporaryDirectory directory;
        fs::create_directory("seq");
        fs::create_directory("Seq");
        ScriptedTerminal terminal{"F" + std::string(c.typed) + "\r"};
        Console console{terminal};
        ViewInfo view = demoView();
        view.sourceFileName = c.sourceFileName;

        EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{})) << c.typed;

        EXPECT_EQ(c.prompt, terminal.rowText(12));
        EXPECT_EQ(std::string("Sending plotting instructions to ") + c.written + ".",
                  terminal.rowText(14));
        EXPECT_TRUE(fs::is_regular_file(c.written)) << c.written;
        std::vector<std::string> expected{"Seq", "seq", c.written};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, filesIn(".")) << c.sourceFileName << " " << c.typed;
    }
}

TEST(WritePlot, EscInTheDialogueOpensNothing) {
    TemporaryDirectory directory;
    ScriptedTerminal terminal{"\x1b"};
    Console console{terminal};
    ViewInfo view = demoView();
    const ViewInfo before = view;

    EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));

    EXPECT_TRUE(filesIn(".").empty());
    EXPECT_TRUE(sameView(before, view));
    EXPECT_EQ("        or <ESC> to return to the Options Menu.", terminal.rowText(9));
    EXPECT_EQ("", terminal.rowText(11));
}

// Any other key shows the lines again over themselves at rows 5 to 9: the file dialogue
// that follows starts on row 10 whatever came before it.
TEST(WritePlot, OtherDestinationKeysAskAgain) {
    const std::vector<KeyCode> others[] = {
        {'3'},           {keys::kEnter},           {keys::kUp}, {keys::kF1}, {'0'},
        {'x', 'e', ' '}, {'3', keys::kLeft, '\t'},
    };
    for (const auto& keysBefore : others) {
        TemporaryDirectory directory;
        ScriptedTerminal terminal;
        for (KeyCode key : keysBefore)
            terminal.press(key);
        terminal.type("f\r");
        Console console{terminal};
        ViewInfo view = demoView();

        EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));

        EXPECT_EQ("Enter:  the COM port number for sending plotting instructions (1 or 2),",
                  terminal.rowText(5));
        EXPECT_EQ("", terminal.rowText(10));
        EXPECT_EQ("Enter file name for HPGL file. Default name shown below.", terminal.rowText(11));
        EXPECT_EQ(demoPlot("\r\n"), fileBytes("DEMO.HPG")) << keysBefore.front();
    }
}

struct AbandonCase {
    const char* keysDuringPlot;
    std::size_t linesWritten;
};

// A key is read before each row; Esc abandons there, any other key is dropped.
// clang-format off
constexpr AbandonCase kAbandons[] = {
    {"\x1b", kDemoFigureLineCount},
    {"x\x1b", kDemoFigureLineCount},
    // Row 2 holds the symbol: its two lines are written before the check of row 3.
    {"xy\x1b", kDemoFigureLineCount + 2},
    {"xyz\x1b\x1b", kDemoFigureLineCount + 2},
    {"1234567\x1b", std::size(kDemoLines) - 1},
};
// clang-format on

TEST(WritePlot, EscBetweenRowsAbandonsThePlot) {
    for (const auto& c : kAbandons) {
        TemporaryDirectory directory;
        ScriptedTerminal terminal{std::string("F\r") + c.keysDuringPlot};
        Console console{terminal};
        ViewInfo view = demoView();
        const ViewInfo before = view;

        EXPECT_EQ(PlotResult::Abandoned, writePlot(console, view, PlotSettings{}));

        EXPECT_EQ(demoLinesUpTo(c.linesWritten), fileBytes("DEMO.HPG")) << c.keysDuringPlot;
        EXPECT_TRUE(sameView(before, view));
        // The Options Menu asks again below the dialogue, at the cursor.
        EXPECT_EQ(16, console.cursorRow());
        EXPECT_EQ(1, console.cursorColumn());
    }
}

TEST(WritePlot, AbandonedFileCanBePlottedAgainAtOnce) {
    TemporaryDirectory directory;
    ScriptedTerminal terminal{"F\r\x1b"
                              "F\r"};
    Console console{terminal};
    ViewInfo view = demoView();
    ASSERT_EQ(PlotResult::Abandoned, writePlot(console, view, PlotSettings{}));
    EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));
    EXPECT_EQ(demoPlot("\r\n"), fileBytes("DEMO.HPG"));
    EXPECT_EQ(0u, terminal.keysLeft());
}

struct FailureCase {
    const char* what;
    const char* sourceFileName;
    std::string keys;
    const char* message;
};

// Each failure is shown, a key awaited, and the user goes back to the menu with the view
// as it was. "ro" is a directory, "full.hpg" a link to /dev/full, "pipe.hpg" a pipe that no
// one reads: only plain files are plot files, and a pipe must not hold the open up.
// clang-format off
const FailureCase kFailures[] = {
    {"missing directory", "demo.seq", "Fnodir/x.hpg\r", "Path not found"},
    {"missing directory of the default", "nodir/demo.seq", "F\r", "Path not found"},
    {"a directory as the file", "demo.seq", "Fro/.\r", "Path/File access error"},
    {"a device as the file", "demo.seq", "Ffull.hpg\r", "Path/File access error"},
    {"a pipe as the file", "demo.seq", "Fpipe.hpg\r", "Path/File access error"},
    {"a link to a pipe as the file", "demo.seq", "Fpipelink.hpg\r", "Path/File access error"},
    {"missing first port", "demo.seq", "1", "Device unavailable"},
    {"second port not a terminal", "demo.seq", "2", "Device unavailable"},
};
// clang-format on

TEST(WritePlot, FailuresReturnToTheMenuWithTheViewKept) {
    for (const auto& c : kFailures) {
        TemporaryDirectory directory;
        fs::create_directory("ro");
        fs::create_symlink("/dev/full", "full.hpg");
        ASSERT_EQ(0, ::mkfifo("pipe.hpg", 0644));
        fs::create_symlink("pipe.hpg", "pipelink.hpg");
        { std::ofstream("plain") << "not a port"; }
        PlotSettings settings;
        settings.serialDevices = {(directory.path() / "ttyMissing").string(),
                                  (directory.path() / "plain").string()};
        // A key typed while the plot was busy is dropped; the one typed at the message ends it.
        ScriptedTerminal terminal{c.keys + "x"};
        terminal.typeWhenWaited("k");
        Console console{terminal};
        ViewInfo view = demoView();
        view.sourceFileName = c.sourceFileName;
        view.modificationRow(7) = "^ t";
        const ViewInfo before = view;

        EXPECT_EQ(PlotResult::Finished, writePlot(console, view, settings)) << c.what;

        EXPECT_TRUE(sameView(before, view)) << c.what;
        EXPECT_EQ(0u, terminal.keysLeft()) << c.what;
        const int messageRow = console.cursorRow() - 1;
        EXPECT_EQ(c.message, terminal.rowText(messageRow)) << c.what;
        EXPECT_EQ(" Press any key to return to the Options Menu.", terminal.rowText(messageRow + 1))
            << c.what;
    }
}

TEST(WritePlot, DefaultPlotFileReplacesTheLastExtension) {
    struct Case {
        const char* sourceFileName;
        const char* prompt;
        const char* plotFile;
    };
    // clang-format off
    const Case cases[] = {
        {"ab", "File name: (* AB.HPG *)?", "AB.HPG"},
        {"hg38.fa", "File name: (* HG38.HPG *)?", "HG38.HPG"},
        {"genome.fa.gz", "File name: (* GENOME.HPG *)?", "GENOME.HPG"},
    };
    // clang-format on
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        ScriptedTerminal terminal{"F\r"};
        Console console{terminal};
        ViewInfo view = demoView();
        view.sourceFileName = c.sourceFileName;
        EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{})) << c.plotFile;
        EXPECT_TRUE(fs::exists(c.plotFile)) << c.plotFile;
        bool prompted = false;
        for (int row = 1; row <= 25; ++row)
            prompted = prompted || terminal.rowText(row) == c.prompt;
        EXPECT_TRUE(prompted) << c.prompt;
    }
}

TEST(WritePlot, FailedOpenLeavesTheDestinationFree) {
    TemporaryDirectory directory;
    ScriptedTerminal terminal{"Fnodir/x.hpg\r"};
    terminal.typeWhenWaited("kFnodir.hpg\r");
    Console console{terminal};
    ViewInfo view = demoView();
    writePlot(console, view, PlotSettings{});
    fs::create_directory("nodir");
    writePlot(console, view, PlotSettings{});
    EXPECT_EQ(demoPlot("\r\n"), fileBytes("nodir.hpg"));
}

// A view whose plot is long: every row full of closed circles.
ViewInfo fullView() {
    ViewInfo view = demoView();
    for (int row = 1; row <= kModificationRowCount; ++row)
        view.modificationRow(row) = std::string(80, 'C');
    return view;
}

// A plot that fails on a full disk leaves the old plot file as it was and no part of the
// new one, under the old file's name or any other.
TEST(WritePlot, FullDiskLeavesTheOldPlotFileWhole) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root";
    TemporaryDirectory directory;
    SmallFileSystem disk("small");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(disk.failure());
    { std::ofstream("small/DEMO.HPG") << "the older plot"; }
    disk.fill("small/filler");

    ScriptedTerminal terminal{"F\r"};
    terminal.typeWhenWaited("k");
    Console console{terminal};
    ViewInfo view = fullView();
    view.sourceFileName = "small/demo.seq";
    EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));

    EXPECT_EQ("Disk full", terminal.rowText(console.cursorRow() - 1));
    EXPECT_EQ("the older plot", fileBytes("small/DEMO.HPG"));
    EXPECT_EQ((std::vector<std::string>{"DEMO.HPG", "filler"}), filesIn("small"));
}

// Replacing a plot file keeps what the name is: a link stays a link, a file with other
// names is changed under all of them, and its mode stays.
TEST(WritePlot, ReplacedPlotFileKeepsWhatItIs) {
    TemporaryDirectory directory;
    fs::create_directory("plots");
    { std::ofstream("plots/real.hpg") << "older"; }
    fs::create_symlink("plots/real.hpg", "link.hpg");
    { std::ofstream("linked.hpg") << "older"; }
    fs::create_hard_link("linked.hpg", "plots/other.hpg");
    ::chmod("linked.hpg", 0604);
    for (const char* name : {"link.hpg", "linked.hpg"}) {
        ScriptedTerminal terminal{std::string("F") + name + "\r"};
        Console console{terminal};
        ViewInfo view = demoView();
        EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{})) << name;
    }
    EXPECT_TRUE(fs::is_symlink("link.hpg"));
    EXPECT_EQ(demoPlot("\r\n"), fileBytes("plots/real.hpg"));
    EXPECT_EQ(demoPlot("\r\n"), fileBytes("plots/other.hpg"));
    struct stat status {};
    ASSERT_EQ(0, ::stat("linked.hpg", &status));
    EXPECT_EQ(2u, status.st_nlink);
    EXPECT_EQ(0604u, status.st_mode & 07777);
}

}  // namespace
}  // namespace duplora
