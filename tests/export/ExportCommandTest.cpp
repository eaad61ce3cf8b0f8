/*
 * Calls the export command inside the test process, with string streams for its two outputs, and
 * compares the exit status and the texts word for word. Three statuses are told apart: 0 for
 * success, 2 for a command line that is refused, and 1 for a fault found only while working
 * through the input. Tests that touch files first make a temporary folder and then enter it, so
 * that the plain names in the arguments refer to files there. Tables of cases feed shared loops,
 * and the plot tests compare whole files byte for byte. The last test checks the conversion to the
 * PC character set that plot labels depend on.
 */
#include "export/ExportCommand.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "console/Console.h"
#include "control/PlotDialogue.h"
#include "core/CodePage437.h"
#include "core/ViewInfo.h"
#include "drawing/PlotFixtures.h"
#include "export/ExportViews.h"
#include "files/ViewFile.h"
#include "support/FolderContents.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// What one call left behind. Keeping the two streams apart lets a test show that an error puts
// nothing on standard output and that help puts nothing on standard error.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// The arguments leave out the program's name: the first one is already a view file or an option.
// Each call has its own streams, so no text carries over from one case to the next.
CommandRun run(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    // Kept in a variable so that the command has finished before the streams are read.
    const int status = runExportCommand(arguments, out, err);
    return {status, out.str(), err.str()};
}

// Ends the messages that go with status 2; a status 1 message does without it. It must stay above
// the tables that use it, because objects in one source file are initialised in the order they are
// defined, and the tables copy its text at start-up.
const std::string kTryHelp = "Try 'duplora-export --help' for more information.\n";

// A command line that must be refused, with everything it prints to standard error, the program's
// name and the closing hint included.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string err;
};

// A hex escape takes in every hex digit after it, so literals such as "--x\x9B" "31m" are split to
// end the byte at 9B. In the expected text a doubled backslash stands for the escape as printed:
// the one byte 9B becomes the four characters \x9B. Number limits are tried just outside the
// range: 71 and 2401 for 72 to 2400, and 9999999921 for a first base of at most 9999999920, from
// which a window of 80 ends at 9999999999.
const UsageCase kUsageCases[] = {
    {{}, "duplora-export: a view file and an output file are needed\n" + kTryHelp},
    {{"view.dpl"}, "duplora-export: an output file is needed after the view file\n" + kTryHelp},
    {{"view.dpl", "a.svg", "b.svg"},
     "duplora-export: several views make one .pdf book, or a figure each with -o DIR, not "
     "'b.svg'\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--colours"}, "duplora-export: unknown option '--colours'; did you mean '--colour'?\n" + kTryHelp},
    {{"view.dpl", "a.svg", "--label"}, "duplora-export: --label needs a NAME\n" + kTryHelp},
    {{"view.dpl", "a.hpg", "--label", "5\xE2\x82\xAC"},
     "duplora-export: the label '5\xE2\x82\xAC' has a character that the PC character set of "
     "the plot lacks\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--plot", "--label=tab\there"},
     "duplora-export: the label 'tab\\there' has a character that the PC character set of "
     "the plot lacks\n" +
         kTryHelp},
    {{"view.dpl", "a.hpg", "--label", "\xC3"},
     "duplora-export: the label '\\xC3' has a character that the PC character set of the plot "
     "lacks\n" +
         kTryHelp},
    // C1 controls: 0x9B begins a control sequence on an 8-bit terminal, U+009B (C2 9B) on a
    // UTF-8 one; both are escaped, and so is U+0085. A 0x9B inside another character (U+201B,
    // E2 80 9B) is no control; a broken lead byte and what follows it are escaped.
    {{"view.dpl", "a.svg",
      "--x\x9B"
      "31m"},
     "duplora-export: unknown option '--x\\x9B31m'\n" + kTryHelp},
    {{"view.dpl", "a.svg",
      "--x\xC2\x9B"
      "31m"},
     "duplora-export: unknown option '--x\\xC2\\x9B31m'\n" + kTryHelp},
    {{"view.dpl", "a.svg", "--next\xC2\x85line"},
     "duplora-export: unknown option '--next\\xC2\\x85line'\n" + kTryHelp},
    {{"view.dpl", "a.svg", "--quote\xE2\x80\x9B"},
     "duplora-export: unknown option '--quote\xE2\x80\x9B'\n" + kTryHelp},
    {{"view.dpl", "a.svg",
      "--cut\xE2\x9B"
      "1"},
     "duplora-export: unknown option '--cut\\xE2\\x9B1'\n" + kTryHelp},
    // A figure's title may hold any character but a control character.
    {{"view.dpl", "a.svg", "--label=tab\there"},
     "duplora-export: the label 'tab\\there' has a control character or a byte that is not "
     "UTF-8\n" +
         kTryHelp},
    {{"view.dpl", "a.pdf", "--label", "\xC3"},
     "duplora-export: the label '\\xC3' has a control character or a byte that is not UTF-8\n" +
         kTryHelp},
    // Figure options: each bad value named in the message.
    {{"view.dpl", "a.svg", "--legend", "X=unknown"},
     "duplora-export: --legend 'X=unknown' does not name a symbol: write CODE=TEXT with a code of "
     "C c S s t ^\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--legend", "DMS protection"},
     "duplora-export: --legend 'DMS protection' does not name a symbol: write CODE=TEXT with a "
     "code of C c S s t ^\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--legend", "C=DMS,c= "},
     "duplora-export: --legend 'c= ' gives the symbol no text\n" + kTryHelp},
    {{"view.dpl", "a.svg", "--legend", "C=DMS", "--legend=C=again"},
     "duplora-export: --legend 'C=again' names a symbol a second time\n" + kTryHelp},
    {{"view.dpl", "a.svg", "--legend", "C=bell\x07"},
     "duplora-export: --legend 'C=bell\\x07' has a control character or a byte that is not "
     "UTF-8\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--legend"}, "duplora-export: --legend needs a value\n" + kTryHelp},
    {{"view.dpl", "a.svg", "--colour", "C=#12345G"},
     "duplora-export: --colour 'C=#12345G' has no colour: give #RRGGBB, #RGB or an Okabe-Ito name "
     "such as blue\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--colour", "S=red"},
     "duplora-export: --colour 'S=red' has no colour: give #RRGGBB, #RGB or an Okabe-Ito name such "
     "as blue\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--colour", "groove=#000000"},
     "duplora-export: --colour 'groove=#000000' does not name a symbol or a place: write "
     "KEY=COLOUR "
     "with a code of C c S s t ^ or beside, backbone, major, minor\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--first-base", "0"},
     "duplora-export: --first-base '0' is not a base number: give a whole number from 1 to "
     "9999999920\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--first-base=9999999921"},
     "duplora-export: --first-base '9999999921' is not a base number: give a whole number from 1 "
     "to "
     "9999999920\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--first-base", "-5"},
     "duplora-export: --first-base '-5' is not a base number: give a whole number from 1 to "
     "9999999920\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--first-base", "1,201"},
     "duplora-export: --first-base '1,201' is not a base number: give a whole number from 1 to "
     "9999999920\n" +
         kTryHelp},
    {{"view.dpl", "a.png", "--dpi", "71"},
     "duplora-export: --dpi '71' is not a resolution: give a whole number of dots per inch from 72 "
     "to 2400\n" +
         kTryHelp},
    {{"view.dpl", "a.png", "--dpi", "2401"},
     "duplora-export: --dpi '2401' is not a resolution: give a whole number of dots per inch from "
     "72 "
     "to 2400\n" +
         kTryHelp},
    {{"view.dpl", "a.png", "--dpi=300.5"},
     "duplora-export: --dpi '300.5' is not a resolution: give a whole number of dots per inch from "
     "72 to 2400\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--legend", "middle:c=5mC"},
     "duplora-export: --legend 'middle:c=5mC' does not name a place: write PLACE:CODE=TEXT with a "
     "place of "
     "beside, backbone, major, minor\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--legend", "major:x=5mC"},
     "duplora-export: --legend 'major:x=5mC' does not name a symbol: write PLACE:CODE=TEXT with a "
     "code of "
     "C c S s t ^\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--legend", "major:c=5mC,c=any,major:c=again"},
     "duplora-export: --legend 'major:c=again' names a symbol in a place a second time\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--tie", "arrow"},
     "duplora-export: --tie 'arrow' is not a tie: give leader, underline, label or none\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--width", "85"},
     "duplora-export: --width '85' is not a width: give a number and mm, cm, in or pt, from 20 to "
     "2000 mm, "
     "such as 85mm or 180mm\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--width=19.9mm"},
     "duplora-export: --width '19.9mm' is not a width: give a number and mm, cm, in or pt, from 20 "
     "to 2000 "
     "mm, such as 85mm or 180mm\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--width", "3,5in"},
     "duplora-export: --width '3,5in' is not a width: give a number and mm, cm, in or pt, from 20 "
     "to 2000 "
     "mm, such as 85mm or 180mm\n" +
         kTryHelp},
    {{"view.dpl", "a.svg", "--width", "-85mm"},
     "duplora-export: --width '-85mm' is not a width: give a number and mm, cm, in or pt, from 20 "
     "to 2000 "
     "mm, such as 85mm or 180mm\n" +
         kTryHelp},
    // Options a form does not draw.
    {{"view.dpl", "a.pdf", "--plot", "--width", "85mm"},
     "duplora-export: --width is for a figure, not for --plot\n" + kTryHelp},
    {{"view.dpl", "a.hpg", "--tie", "none"},
     "duplora-export: --tie is for a figure, not for the plot file 'a.hpg'\n" + kTryHelp},
    {{"view.dpl", "a.hpg", "--legend", "C=DMS"},
     "duplora-export: --legend is for a figure, not for the plot file 'a.hpg'\n" + kTryHelp},
    {{"view.dpl", "a.pdf", "--plot", "--palette"},
     "duplora-export: --palette is for a figure, not for --plot\n" + kTryHelp},
    {{"view.dpl", "a.png", "--screen", "--dpi", "600"},
     "duplora-export: --dpi is for a figure, not for --screen\n" + kTryHelp},
    {{"view.dpl", "a.svg", "--screen"},
     "duplora-export: --screen is for a .png file, not 'a.svg'\n" + kTryHelp},
    {{"view.dpl", "a.png", "--plot"},
     "duplora-export: --plot is for an .svg or .pdf file, not 'a.png'\n" + kTryHelp},
};

TEST(RunExportCommand, WrongCommandLineSaysWhyAndGivesStatusTwo) {
    TempDir folder;
    // Declared after the folder and so destroyed before it. The same order is needed in the other
    // tests that work in a temporary folder.
    WorkingDirectory inFolder(folder.path());
    // The folder holds no view.dpl, yet no message speaks of a missing file: the command line must
    // be judged before the view is opened.
    for (const auto& c : kUsageCases) {
        const CommandRun result = run(c.arguments);
        EXPECT_EQ(2, result.status) << c.err;
        EXPECT_EQ(c.err, result.err);
        EXPECT_EQ("", result.out) << c.err;
    }
    // A refused command must not leave even an empty output file.
    EXPECT_EQ(std::vector<std::string>{}, folderListing(folder.path().string()));
}

// A view or a page list given as the output too is refused, by any name that leads to it,
// and stays as it was; a list that names the book among its views makes no book.
TEST(RunExportCommand, AnOutputIsNoInput) {
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    const std::string rows[8] = {};
    // The text of a valid view, so that a refusal can only be about the names and not about the
    // content.
    const std::string view = export_views::viewFileText(std::string(80, 'A'), "", rows);
    // Two views and a page list get the extensions of outputs, since otherwise the form of the
    // output would be refused first. The name is turned into a std::string because comparing two
    // plain char pointers would compare addresses, not text.
    for (const char* name : {"v.pdf", "v.svg", "list.pdf"})
        writeFileBytes(name, name == std::string("list.pdf") ? "v.pdf\t1\t\n" : view);
    ::mkdir("figures", 0755);
    // A link's target is read from the folder the link lies in, so ../v.svg leads to the view
    // beside figures. Writing figures/v.svg would then overwrite that view, though the two paths
    // look different.
    ASSERT_EQ(0, ::symlink("../v.svg", "figures/v.svg"));
    writeFileBytes("book.pdf", "the old book");
    // The book is the first view of its own list. This can be known only by reading the list, so
    // the last case below expects status 1 and no hint about help.
    writeFileBytes("pages.tsv", "book.pdf\t1\t\nv.pdf\t1\t\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"v.pdf", "v.pdf"}, 2, "the output 'v.pdf' is the view file 'v.pdf'\n" + kTryHelp},
        {{"v.pdf", "./v.pdf"}, 2, "the output './v.pdf' is the view file 'v.pdf'\n" + kTryHelp},
        {{"v.svg", "v.pdf", "v.pdf"},
         2,
         "the output 'v.pdf' is the view file 'v.pdf'\n" + kTryHelp},
        {{"v.svg", "-o", "figures"},
         2,
         "the output 'figures/v.svg' is the view file 'v.svg'\n" + kTryHelp},
        {{"--pages", "list.pdf", "list.pdf"},
         2,
         "the output 'list.pdf' is the page list 'list.pdf'\n" + kTryHelp},
        {{"--pages", "pages.tsv", "book.pdf"},
         1,
         "cannot write 'book.pdf': it is the view 'book.pdf' of 'pages.tsv'\n"},
    };
    for (const auto& c : cases) {
        const CommandRun result = run(c.arguments);
        EXPECT_EQ(c.status, result.status) << c.err;
        EXPECT_EQ("duplora-export: " + c.err, result.err);
    }
    // A right message is not enough: each input must still hold the bytes it was given, and the
    // listing below shows that no other file was made.
    EXPECT_EQ(view, readFileBytes("v.pdf"));
    EXPECT_EQ(view, readFileBytes("v.svg"));
    EXPECT_EQ("v.pdf\t1\t\n", readFileBytes("list.pdf"));
    EXPECT_EQ("the old book", readFileBytes("book.pdf"));
    EXPECT_EQ((std::vector<std::string>{"book.pdf", "figures", "list.pdf", "pages.tsv", "v.pdf",
                                        "v.svg"}),
              folderListing("."));
}

TEST(RunExportCommand, HelpAndVersionGoToStandardOutput) {
    const CommandRun help = run({"--help"});
    EXPECT_EQ(0, help.status);
    // Position 0 means that the text starts with the usage line, not just that it holds it
    // somewhere.
    EXPECT_EQ(0u, help.out.find("Usage: duplora-export VIEW.DPL OUTPUT [OPTION...]\n"));
    // Every line fits a terminal of 80 columns.
    std::istringstream lines(help.out);
    // At most 79 characters pass, which leaves the last column free.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), 80u) << line;
    // These are pieces of the help text, not whole lines, so the descriptions can be reworded
    // without touching the test. The trailing space in "--screen " keeps --screen-colours from
    // matching in its place.
    for (const char* option :
         {"--first-base N", "--legend 'C=TEXT", "--colour 'C=", "--palette", "--label TEXT",
          "--dpi N", "--plot", "--screen ", "--screen-colours", "--tie leader", "--width W",
          "major:c=TEXT", "Example:\n  duplora-export "})
        EXPECT_NE(std::string::npos, help.out.find(option)) << option;
    EXPECT_EQ("", help.err);
    const CommandRun version = run({"--version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("duplora-export 1.0\n", version.out);
    // Asked for help, the line needs no files.
    EXPECT_EQ(help.out, run({"view.dpl", "-h"}).out);
}

// An output name and the first bytes its content must have. Only that many bytes are compared, so
// the rest of the file is free to change.
struct FormCase {
    const char* output;
    std::string start;
};

// clang-format off
const FormCase kFormCases[] = {
    {"figure.svg", "<?xml"},
    {"FIGURE.SVG", "<?xml"},
    {"figure.Pdf", "%PDF-"},
    {"figure.png", "\x89PNG"},
    {"figure.hpg", "IN;SP1;"},
    {"-dash.svg", "<?xml"},
};
// clang-format on

TEST(RunExportCommand, ExtensionInAnyCasePicksTheForm) {
    // One view serves every form, so the extension is all that differs between the cases.
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    folder.write("view.dpl", export_views::sparseView());
    for (const auto& c : kFormCases) {
        // A name that begins with a dash would be taken for an option, so -dash.svg is passed
        // after "--", which ends the options.
        const std::vector<std::string> arguments =
            c.output[0] == '-' ? std::vector<std::string>{"view.dpl", "--", c.output}
                               : std::vector<std::string>{"view.dpl", c.output};
        const CommandRun result = run(arguments);
        EXPECT_EQ(0, result.status) << c.output << ": " << result.err;
        EXPECT_EQ("", result.err) << c.output;
        EXPECT_EQ("", result.out) << c.output;
        // Reading the file under the name as given also shows that the capitals in FIGURE.SVG and
        // figure.Pdf are kept.
        EXPECT_EQ(c.start, folder.read(c.output).substr(0, c.start.size())) << c.output;
    }
}

// demo.dpl holds ACGT, an empty comment line and a closed circle under base 1 on the forward
// backbone. Loaded, every record is 80 columns wide, and the labels keep those spaces.
const std::string kDemoViewFile =
    "\"ACGT\"\r\n\"\"\r\n\"\"\r\n\"C\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";

// Builds the whole plot expected for the demo view, with only the first label left open. Each
// label ends with the byte 03, the usual end of an LB text in HP-GL, and each line with CR LF.
std::string demoPlotFile(const std::string& firstLabel) {
    std::string plot = "IN;SP1;PA0,0;LB" + firstLabel + "\x03\r\n";
    // The empty comment is still written as a label of 80 spaces, as a loaded record is 80 wide.
    plot += "SC0,639,0,349;SI.2083,.45;PA0,325;LB" + std::string(80, ' ') + "\x03\r\n";
    // Four bases and 76 spaces make 80 columns. The other strand on the next line is the
    // complement base by base, ACGT to TGCA, and has no spaces after it.
    plot += "pa0,297.5;LBACGT" + std::string(76, ' ') + "\x03\r\n";
    plot += "PA0,280;LBTGCA\x03\r\n";
    // The fixture's first four lines are skipped because the four lines built above take their
    // place; a line added above means one more to skip here.
    plot += plot_fixtures::joinedLines(std::begin(plot_fixtures::kDemoLines) + 4,
                                       std::end(plot_fixtures::kDemoLines), "\r\n");
    return plot;
}

// Without --label the text names the view as it was typed, path included but in capitals:
// ./Demo.dpl gives ./DEMO.DPL. An empty --label is a label of its own and does not bring that text
// back.
struct LabelCase {
    std::vector<std::string> arguments;
    // Held in the bytes of code page 437, not UTF-8: C3 A9 becomes 82 and CE A9 becomes EA. The
    // literal is split after \x82 because the C that follows is a hex digit.
    std::string firstLabel;
};

// clang-format off
const LabelCase kLabelCases[] = {
    {{"demo.dpl", "demo.hpg"}, "DUPLORA: of file DEMO.DPL"},
    {{"./Demo.dpl", "demo.hpg"}, "DUPLORA: of file ./DEMO.DPL"},
    {{"demo.dpl", "demo.hpg", "--label", "Figure 2"}, "Figure 2"},
    {{"demo.dpl", "demo.hpg", "--label=5-m\xC3\xA9" "C \xCE\xA9"}, "5-m\x82" "C \xEA"},
    {{"demo.dpl", "demo.hpg", "--label", ""}, ""},
};
// clang-format on

TEST(RunExportCommand, PlotFileNamesTheViewFileOrTheLabel) {
    // Both spellings of the view's name are written, as they are two files where the file system
    // tells capitals apart.
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    folder.write("demo.dpl", kDemoViewFile);
    folder.write("Demo.dpl", kDemoViewFile);
    // Every case writes demo.hpg again, so a run must replace the plot of the case before it.
    for (const auto& c : kLabelCases) {
        const CommandRun result = run(c.arguments);
        ASSERT_EQ(0, result.status) << result.err;
        EXPECT_EQ(demoPlotFile(c.firstLabel), folder.read("demo.hpg")) << c.firstLabel;
    }
}

// Makes the same plot in two ways, once through the command and once by loading the view and
// calling writePlot as the program's dialogue does, and wants equal files. A change to only one of
// the two ways shows up here.
TEST(RunExportCommand, PlotFileHasTheBytesThePlotWriterWrites) {
    TempDir folder;
    WorkingDirectory inFolder(folder.path());
    folder.write("full.dpl", export_views::fullView());
    ASSERT_EQ(0, run({"full.dpl", "export.hpg"}).status);

    ViewInfo view;
    ViewRecordReader reader(export_views::fullView());
    storeViewRecords(readViewRecords(reader), view);
    // The second strand is worked out from the first after loading, and must be set before the
    // plot is written.
    view.reverseStrand = complementStrand(view.forwardStrand);
    // Has to match the name given to the command above, since the first label of the plot is made
    // from it.
    view.sourceFileName = "full.dpl";
    // The keys writePlot will ask for, in order: F, then the file name closed by a carriage
    // return. Another question in the dialogue would need its key added here. Two literals keep
    // the F apart from the name.
    ScriptedTerminal terminal{"F"
                              "written.hpg\r"};
    Console console{terminal};
    // Default settings stand for a command line without options. If the dialogue ended in any
    // other way, there would be no finished file to compare, so the test stops.
    ASSERT_EQ(PlotResult::Finished, writePlot(console, view, PlotSettings{}));

    const std::string written = folder.read("written.hpg");
    // Guards the comparison below, which two empty or cut-off files would also pass.
    EXPECT_GT(written.size(), 20000u);
    EXPECT_EQ(written, folder.read("export.hpg"));
}

// Plain ASCII comes back unchanged, and a character of several UTF-8 bytes becomes one: C3 A9
// gives 82, C3 9F gives E1 and E2 96 91 gives B0. One character that cannot be converted makes the
// whole result empty, with no substitute put in its place.
TEST(PcTextOf, TakesWhatThePcCharacterSetHas) {
    EXPECT_EQ(std::optional<std::string>("ACGT ^"), pcTextOf("ACGT ^"));
    EXPECT_EQ(std::optional<std::string>("\x82\xE1\xB0"), pcTextOf("\xC3\xA9\xC3\x9F\xE2\x96\x91"));
    EXPECT_EQ(std::nullopt, pcTextOf("\x01"));
    // The first two bytes of a three-byte character: text that breaks off is refused.
    EXPECT_EQ(std::nullopt, pcTextOf("\xE2\x82"));
    // An overlong form of the zero byte, which UTF-8 does not allow.
    EXPECT_EQ(std::nullopt, pcTextOf("\xC0\x80"));
    // Well-formed UTF-8 this time, but a character that code page 437 has no byte for.
    EXPECT_EQ(std::nullopt, pcTextOf("\xF0\x9F\x98\x80"));
}

}  // namespace
}  // namespace duplora
