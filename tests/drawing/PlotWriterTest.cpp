/*
 * Runs writePlot from the first key of its dialogue to its result and checks what it leaves
 * behind: the bytes on disk, the texts on the screen, the keys not yet read and the state of the
 * view. The keys are scripted before the call, since writePlot asks, plots and returns in one go.
 * Each test makes its TemporaryDirectory before anything that names a file, because relative names
 * resolve against the working directory. Abandoned is expected just for Esc during the plot; a
 * cancelled dialogue and a failure both give Finished.
 */
#include "drawing/PlotWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "core/ViewInfo.h"
#include "drawing/PlotFixtures.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

using plot_fixtures::demoPlot;
using plot_fixtures::demoView;
using plot_fixtures::fileBytes;
using plot_fixtures::kDemoFigureLineCount;
using plot_fixtures::kDemoLines;
using plot_fixtures::TemporaryDirectory;

namespace fs = std::filesystem;

// plotterCoordinates is part of the comparison, so a plot that stops early or fails must also
// leave that flag as it found it.
bool sameView(const ViewInfo& a, const ViewInfo& b) {
    return a.forwardStrand == b.forwardStrand && a.reverseStrand == b.reverseStrand &&
           a.commentLine == b.commentLine && a.sourceFileName == b.sourceFileName &&
           a.modificationRowsByIndex == b.modificationRowsByIndex &&
           a.plotterCoordinates == b.plotterCoordinates;
}

// Lists directories as well as files, as paths relative to the given directory. The names are
// sorted because directory iteration has no fixed order.
std::vector<std::string> filesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        names.push_back(fs::relative(entry.path(), directory).string());
    std::sort(names.begin(), names.end());
    return names;
}

// count must not exceed the 27 entries of kDemoLines. The lines get CR LF, the line end of a plot
// file.
std::string demoLinesUpTo(std::size_t count) {
    return plot_fixtures::joinedLines(std::begin(kDemoLines), std::begin(kDemoLines) + count, "\r\n");
}

TEST(WritePlot, FileGetsTheDemoPlotByteForByte) {
    TemporaryDirectory directory;
    // F picks the file destination and the rest is the file name. The name keeps its typed case on
    // disk, while the announcement on row 14 shows it in capitals.
    ScriptedTerminal terminal{"F" "demo.hpg\r"};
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
    EXPECT_EQ("Sending plotting instructions to DEMO.HPG.", terminal.rowText(14));
    EXPECT_EQ("", terminal.rowText(15));
}

TEST(WritePlot, ReplacesAnExistingFile) {
    // The old content is longer than the whole plot, so a file that was not cut to length would
    // end in a tail of x. The stream is a temporary and closes before writePlot opens the file.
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
    const char* written;
    const char* announced;
};

// A typed name without an extension is cut to eight characters and given .HPG: averylongname
// becomes averylon.HPG. A directory in front does not count towards the eight, and a name with its
// own extension, such as out.plt, stays as typed. An empty answer takes the default, built from
// the source name in capitals.
constexpr FileNameCase kFileNames[] = {
    {"demo.seq", "", "File name: (* DEMO.HPG *)?", "DEMO.HPG", "DEMO.HPG"},
    {"demo.seq", "plot1", "File name: (* DEMO.HPG *)? plot1", "plot1.HPG", "PLOT1.HPG"},
    {"demo.seq", "averylongname", "File name: (* DEMO.HPG *)? averylongname", "averylon.HPG",
     "AVERYLON.HPG"},
    {"demo.seq", "out.plt", "File name: (* DEMO.HPG *)? out.plt", "out.plt", "OUT.PLT"},
    // Spaces inside the first eight characters are cut off the end with the rest.
    {"demo.seq", "abc     x", "File name: (* DEMO.HPG *)? abc     x", "abc.HPG", "ABC.HPG"},
    // The default lands beside the source file; its directory keeps its case.
    {"seq/demo.seq", "", "File name: (* seq/DEMO.HPG *)?", "seq/DEMO.HPG", "SEQ/DEMO.HPG"},
    {"Seq/Mix.gcg", "", "File name: (* Seq/MIX.HPG *)?", "Seq/MIX.HPG", "SEQ/MIX.HPG"},
    {"seq/demo.seq", "seq/averylongname", "File name: (* seq/DEMO.HPG *)? seq/averylongname",
     "seq/averylon.HPG", "SEQ/AVERYLON.HPG"},
};

TEST(WritePlot, FileNameRule) {
    for (const auto& c : kFileNames) {
        TemporaryDirectory directory;
        // Both spellings must exist as separate directories, so the test needs a file system that
        // tells case apart; a plot put into the wrong one is then noticed.
        fs::create_directory("seq");
        fs::create_directory("Seq");
        ScriptedTerminal terminal{"F" + std::string(c.typed) + "\r"};
        Console console{terminal};
        ViewInfo view = demoView();
        view.sourceFileName = c.sourceFileName;

        EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{})) << c.typed;

        EXPECT_EQ(c.prompt, terminal.rowText(12));
        EXPECT_EQ(std::string("Sending plotting instructions to ") + c.announced + ".",
                  terminal.rowText(14));
        EXPECT_TRUE(fs::is_regular_file(c.written)) << c.written;
        // The two directories and the one plot must be everything there, which rules out a second
        // file under the uncut or the default name.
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

    // Esc at the first question is a normal return to the menu, so Finished does not prove that a
    // file was written.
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
        {'3'}, {keys::kEnter}, {keys::kUp}, {keys::kF1}, {'0'}, {'x', 'e', ' '}, {'3', keys::kLeft, '\t'},
    };
    for (const auto& keysBefore : others) {
        TemporaryDirectory directory;
        ScriptedTerminal terminal;
        for (KeyCode key : keysBefore)
            terminal.press(key);
        // A lower-case f picks the file destination just as F does.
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

// keysDuringPlot follow the F and Enter of the dialogue, and one is read per row. With 1234567 and
// Esc, rows 1 to 7 use up the digits and Esc stops row 8, so 26 of the 27 lines are written and
// just SP0; is missing.
struct AbandonCase {
    const char* keysDuringPlot;
    std::size_t linesWritten;
};

// A key is read before each row; Esc abandons there, any other key is dropped.
constexpr AbandonCase kAbandons[] = {
    {"\x1b", kDemoFigureLineCount},
    {"x\x1b", kDemoFigureLineCount},
    // Row 2 holds the symbol: its two lines are written before the check of row 3.
    {"xy\x1b", kDemoFigureLineCount + 2},
    {"xyz\x1b\x1b", kDemoFigureLineCount + 2},
    {"1234567\x1b", std::size(kDemoLines) - 1},
};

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
    // The literal is split because \x1bF would be read as one hexadecimal escape. Esc ends the
    // first plot before row 1 and the keys behind it stay queued, so the second call reads F and
    // Enter and has no key left to interrupt its rows.
    ScriptedTerminal terminal{"F\r\x1b" "F\r"};
    Console console{terminal};
    ViewInfo view = demoView();
    ASSERT_EQ(PlotResult::Abandoned, writePlot(console, view, PlotSettings{}));
    EXPECT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));
    EXPECT_EQ(demoPlot("\r\n"), fileBytes("DEMO.HPG"));
    EXPECT_EQ(0u, terminal.keysLeft());
}

// keys go just as far as the failure: with the source name ab it comes right after F, before a
// file name is read, and a port fails on its digit alone.
struct FailureCase {
    const char* what;
    const char* sourceFileName;
    std::string keys;
    const char* message;
};

// Each failure is shown, a key awaited, and the user goes back to the menu with the view
// as it was. "ro" is a directory, "full.hpg" a link to /dev/full.
const FailureCase kFailures[] = {
    {"missing directory", "demo.seq", "Fnodir/x.hpg\r", "Path not found"},
    {"missing directory of the default", "nodir/demo.seq", "F\r", "Path not found"},
    {"short source name", "ab", "F", "Illegal function call"},
    {"a directory as the file", "demo.seq", "Fro/.\r", "Path/File access error"},
    {"full disk", "demo.seq", "Ffull.hpg\r", "Disk full"},
    {"missing first port", "demo.seq", "1", "Device unavailable"},
    {"second port not a terminal", "demo.seq", "2", "Device unavailable"},
};

TEST(WritePlot, FailuresReturnToTheMenuWithTheViewKept) {
    for (const auto& c : kFailures) {
        TemporaryDirectory directory;
        fs::create_directory("ro");
        // /dev/full can be opened but refuses writes for lack of space, so this failure comes
        // after the open has succeeded.
        fs::create_symlink("/dev/full", "full.hpg");
        { std::ofstream("plain") << "not a port"; }
        PlotSettings settings;
        // The first port names nothing at all, the second an ordinary file, which exists but is no
        // serial line.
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
        // The message row depends on how far the dialogue got, so it is counted back from the
        // cursor, which stays on the line below the message.
        const int messageRow = console.cursorRow() - 1;
        EXPECT_EQ(c.message, terminal.rowText(messageRow)) << c.what;
        EXPECT_EQ(" Press any key to return to the Options Menu.", terminal.rowText(messageRow + 1))
            << c.what;
    }
}

TEST(WritePlot, FailedOpenLeavesTheDestinationFree) {
    TemporaryDirectory directory;
    ScriptedTerminal terminal{"Fnodir/x.hpg\r"};
    // The k answers the message of the first call and the rest stays queued for the second. That
    // call must write its file normally, which shows that the failed one kept no hold on the
    // destination.
    terminal.typeWhenWaited("kFnodir.hpg\r");
    Console console{terminal};
    ViewInfo view = demoView();
    writePlot(console, view, PlotSettings{});
    fs::create_directory("nodir");
    writePlot(console, view, PlotSettings{});
    EXPECT_EQ(demoPlot("\r\n"), fileBytes("nodir.hpg"));
}

}  // namespace
}  // namespace duplora
