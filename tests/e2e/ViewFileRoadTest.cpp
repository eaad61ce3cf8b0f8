/*
 * Drives the real program through a pseudo-terminal twice in one temporary folder. The first
 * session builds a view from a sequence file, places one symbol, shows the picture, plots it,
 * saves the view and quits. The second loads the saved view, looks at it in the symbol editor and
 * plots it under another name. What the first session wrote is both the input and the yardstick of
 * the second, so the folder has to outlive both. Between screens the test waits for text the
 * program shows before it sends the next keys.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// A fresh folder the program runs in, removed with everything in it afterwards.
class RoadFolder : public TempDir {
public:
    // The names typed at the prompts carry no folder, so this working directory is what puts them
    // beside the files the test writes and reads.
    ProgramOptions options() const {
        ProgramOptions options;
        options.workingDirectory = path().string();
        return options;
    }
};

// A header, the divider and 100 bases: the window from base 1 takes the first 80.
const std::string kSequenceFile =
    "Demo sequence for the whole road\r\n"
    "  demo.seq  Length: 100  Check: 4321  ..\r\n"
    "       1  gattacagat tacagattac agattacaga ttacagatta cagattacag\r\n"
    "      51  ccccggggaa aattttcccc ggggaaaatt ttccccgggg aaaattttac\r\n";

// The 50 bases of the first sequence line and the first 30 of the second, without the blanks and
// in upper case, as the program shows and saves them.
const std::string kWindow =
    "GATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGCCCCGGGGAAAATTTTCCCCGGGGAAAATT";

// Each number ends at its own column: the 0 of 10 is character 10 and the 0 of 80 is character 80.
const std::string kRuler =
    "1       10        20        30        40        50        60        70        80";

// The leading spaces count, because row 5 is compared with this text as a whole.
const std::string kMenuTitle = "                               Options Menu";

// The lines of a file ended by CR LF.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The search resumes two characters past each match, so a file that ends in CR LF gives no
    // empty last line; text left after the last CR LF is added below the loop.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

// Returned as a result instead of asserted here, so that a failure is reported at the place that
// waited for the menu.
testing::AssertionResult atOptionsMenu(PtyProgram& program) {
    return program.waitForRow(5, kMenuTitle);
}

// The screen view: the picture replaces the menu until a key comes back to it.
void showScreenView(PtyProgram& program) {
    program.type("1\r");
    // The old menu may still be on the screen just after the key, and a wait for the menu would
    // then succeed before the picture came. Its going away has to be seen first.
    ASSERT_TRUE(program.waitFor([&] { return program.rowText(5) != kMenuTitle; },
                                "the picture in place of the Options Menu"));
    program.type(" ");
    ASSERT_TRUE(atOptionsMenu(program));
}

// Choice 2 to a file: the default is offered, the answer names the file.
void plotToFile(PtyProgram& program, const std::string& defaultShown, const std::string& answer) {
    program.type("2\r");
    ASSERT_TRUE(program.waitFor("or 'F' to write plotting instructions to a file,"));
    program.type("F");
    ASSERT_TRUE(program.waitFor("File name: (* " + defaultShown + " *)?"));
    // An empty answer sends Enter alone and so takes the default name.
    program.type(answer + "\r");
    ASSERT_TRUE(atOptionsMenu(program));
}

void quit(PtyProgram& program) {
    program.type("5\r");
    std::optional<ExitStatus> status = program.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

TEST(ViewFileRoad, SavedViewPlotsAgainAfterLoading) {
    RoadFolder folder;
    folder.write("demo.seq", kSequenceFile);
    {
        PtyProgram program(folder.options());
        ASSERT_TRUE(program.waitFor("Choose:   (1  or  2)"));
        program.type("1");
        ASSERT_TRUE(program.waitFor("DUPLORA of what GCG sequence file?"));
        program.type("demo.seq\r");
        ASSERT_TRUE(program.waitFor("Begin (* 1 *)"));
        program.press(Key::Enter);
        ASSERT_TRUE(program.waitFor("'Y' to continue"));
        program.type("Y");
        ASSERT_TRUE(atOptionsMenu(program));

        program.type("3\r");
        ASSERT_TRUE(program.waitFor(" (F)   Forward Strand Editing"));
        program.type("F");
        ASSERT_TRUE(program.waitForRow(10, kWindow));
        program.press(Key::Down);
        // Nine steps take the cursor from column 1 to column 10; Down has already moved it from
        // the first symbol row to the backbone row.
        for (int step = 1; step < 10; ++step)
            program.press(Key::Right);
        program.type("C");
        ASSERT_TRUE(program.waitForRow(16, "         C"));
        // The first Esc leaves the symbol editor for the strand menu, the second leaves that menu.
        program.press(Key::Esc);
        ASSERT_TRUE(program.waitFor(" (F)   Forward Strand Editing"));
        program.press(Key::Esc);
        ASSERT_TRUE(atOptionsMenu(program));

        // This has to come before the save, which is expected to find the ruler in the comment
        // line.
        showScreenView(program);
        plotToFile(program, "DEMO.HPG", "");

        program.type("4\r");
        ASSERT_TRUE(program.waitFor("File name: (* DEMO.DPL *)?"));
        program.press(Key::Enter);
        ASSERT_TRUE(program.waitFor(" The file, DEMO.DPL, has been saved."));
        program.press(Key::Left);
        ASSERT_TRUE(atOptionsMenu(program));
        quit(program);
    }
    // The screen view stored its ruler as the comment; the editor had filled row 1 with
    // spaces on entry and row 2 holds the circle under base 10.
    EXPECT_EQ("\"" + kWindow + "\"\r\n\"" + kRuler + "\"\r\n\"\"\r\n\"         C\"\r\n" +
                  "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n",
              folder.read("DEMO.DPL"));
    const std::string firstPlot = folder.read("DEMO.HPG");
    std::vector<std::string> firstLines = linesOf(firstPlot);
    // Asserted before the lines are picked by index, the last being 26.
    ASSERT_EQ(27u, firstLines.size()) << firstPlot;
    EXPECT_EQ("IN;SP1;PA0,0;LBDUPLORA: of file DEMO.SEQ\x03", firstLines[0]);
    EXPECT_EQ("SC0,639,0,349;SI.2083,.45;PA0,325;LB" + kRuler + "\x03", firstLines[1]);
    EXPECT_EQ("pa0,297.5;LB" + kWindow + "\x03", firstLines[2]);
    EXPECT_EQ("VS;", firstLines[23]);
    // The middle of column 10 when a column is 8 units wide: 9 * 8 + 4 = 76. The seven characters
    // compared end at the comma, so the height is left open.
    EXPECT_EQ("PA 76 ,", firstLines[24].substr(0, 7)) << "the circle's place under base 10";
    EXPECT_EQ("SC;CI55;WG55,0,360;SC0,639,0,349;", firstLines[25]);
    EXPECT_EQ("SP0;", firstLines[26]);

    {
        PtyProgram program(folder.options());
        ASSERT_TRUE(program.waitFor("Choose:   (1  or  2)"));
        program.type("2");
        ASSERT_TRUE(program.waitFor("Load which DUPLORA file?"));
        program.type("DEMO.DPL\r");
        ASSERT_TRUE(atOptionsMenu(program));

        program.type("3\r");
        ASSERT_TRUE(program.waitFor(" (F)   Forward Strand Editing"));
        program.type("F");
        // The strand, then the rows of the strand: beside the sequence, the backbone with
        // its circle, the two grooves.
        EXPECT_TRUE(program.waitFor(
            [&] {
                // Rows 13, 19 and 22 are also empty on a screen that is not drawn yet; the symbol
                // on row 16 and the heading on row 21 show that the drawing has come far enough.
                return program.rowText(10) == kWindow && program.rowText(13).empty() &&
                       program.rowText(16) == "         C" && program.rowText(19).empty() &&
                       program.rowText(22).empty() &&
                       program.rowText(21) == "Modifications to be shown in the Minor groove:";
            },
            "the loaded rows in the symbol editor"));
        program.press(Key::Esc);
        ASSERT_TRUE(program.waitFor(" (F)   Forward Strand Editing"));
        program.press(Key::Esc);
        ASSERT_TRUE(atOptionsMenu(program));

        showScreenView(program);
        // The default offered is DEMO.HPG again; another name keeps the first plot on disk for the
        // comparison below.
        plotToFile(program, "DEMO.HPG", "again");
        quit(program);
    }
    // The same plot, but for the label, which names the file the view came from.
    std::vector<std::string> secondLines = linesOf(folder.read("again.HPG"));
    // Equal counts are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(firstLines.size(), secondLines.size());
    EXPECT_EQ("IN;SP1;PA0,0;LBDUPLORA: of file DEMO.DPL\x03", secondLines[0]);
    for (std::size_t index = 1; index < firstLines.size(); ++index)
        EXPECT_EQ(firstLines[index], secondLines[index]) << "line " << index + 1;
    EXPECT_EQ(firstPlot, folder.read("DEMO.HPG")) << "the first plot file was left alone";
}

}  // namespace
}  // namespace duplora
