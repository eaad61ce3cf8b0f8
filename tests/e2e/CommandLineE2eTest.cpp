#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// A GCG file: two header lines, the divider, twenty bases.
constexpr const char* kSequence = "Demo sequence for the start\r\n"
                                  "  demo.seq  Length: 20  Check: 1234  ..\r\n"
                                  "       1  acgtacgtac gtacgtacgt\r\n";

// A view file as the program saves it: the strand GATTACA, a comment and a closed circle on
// the forward backbone under base 2.
constexpr const char* kView = "\"GATTACA\"\r\n\"a comment\"\r\n\"\"\r\n\" "
                              "C\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";

// The same view after a text editor made its line ends line feeds and added a blank line.
constexpr const char* kViewWithLineFeeds =
    "\"GATTACA\"\n\"a comment\"\n\"\"\n\" C\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\n";

// A sequence file whose header starts with a double quote and runs past ten lines: the
// lines after the tenth record make it a sequence.
constexpr const char* kQuotedHeaderSequence =
    "\"Quoted\" title\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n  Length: 4  ..\r\n"
    "       1  ggcc\r\n";

constexpr const char* kImportPrompt = "DUPLORA of what GCG sequence file? ";
constexpr const char* kLoadPrompt = "Load which DUPLORA file? ";
constexpr const char* kBeginPrompt = "                Begin (* 1 *)   :";

// A file named on the command line: the start screen, then the reader that its content
// chooses answering its question with the name, whatever the extension says.
struct StartFileCase {
    const char* name;
    const char* bytes;  // nullptr: no such file
    const char* readerPrompt;
    const char* nextText;  // what the reader shows next
};
constexpr StartFileCase kStartFiles[] = {
    {"work.DPL", kView, kLoadPrompt, "Choose action:"},
    {"work.txt", kViewWithLineFeeds, kLoadPrompt, "Choose action:"},
    {"demo.seq", kSequence, kImportPrompt, kBeginPrompt},
    {"demo.dpl", kSequence, kImportPrompt, kBeginPrompt},
    {"quoted.seq", kQuotedHeaderSequence, kImportPrompt, kBeginPrompt},
    {"nosuch.seq", nullptr, kImportPrompt, "File NOSUCH.SEQ not found."},
};

// The program under test started with the arguments in the folder.
ProgramOptions inFolder(const TempDir& folder, std::vector<std::string> arguments) {
    ProgramOptions options;
    options.arguments = {DUPLORA_PROGRAM};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.workingDirectory = folder.path().string();
    return options;
}

void PrintTo(const StartFileCase& c, std::ostream* out) {
    *out << c.name;
}

class StartFileTest : public testing::TestWithParam<StartFileCase> {};

TEST_P(StartFileTest, ContentChoosesTheReader) {
    const StartFileCase& c = GetParam();
    TempDir folder;
    if (c.bytes != nullptr)
        folder.write(c.name, c.bytes);
    PtyProgram program(inFolder(folder, {c.name}));
    ASSERT_TRUE(program.waitFor(c.nextText));
    if (std::string(c.nextText) != "Choose action:") {
        // The start screen stays above the reader, as after typing 1 or 2 and the name.
        EXPECT_EQ("                                  DUPLORA", program.rowText(5));
        EXPECT_EQ("Choose:   (1  or  2)", program.rowText(14));
        EXPECT_EQ(std::string(c.readerPrompt) + c.name, program.rowText(15));
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, StartFileTest, testing::ValuesIn(kStartFiles));

TEST(CommandLine, ViewFileIsLoadedIntoTheView) {
    TempDir folder;
    folder.write("work.txt", kViewWithLineFeeds);
    PtyProgram program(inFolder(folder, {"work.txt"}));
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    program.type("3\r");
    ASSERT_TRUE(program.waitFor("(F)   Forward Strand Editing"));
    program.type("f");
    ASSERT_TRUE(program.waitForRow(10, "GATTACA"));
    EXPECT_TRUE(program.waitForRow(16, " C")) << "row 2 of the file";
    program.press(Key::Esc);
    ASSERT_TRUE(program.waitFor("(F)   Forward Strand Editing"));
    program.press(Key::Esc);
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    // A save goes back by default to the file the view came from, as after a typed name.
    program.type("4\r");
    ASSERT_TRUE(program.waitFor("File name: (* work.txt *)"));
}

TEST(CommandLine, SequenceFileGoesOnToTheWindow) {
    TempDir folder;
    folder.write("demo.seq", kSequence);
    PtyProgram program(inFolder(folder, {"demo.seq"}));
    ASSERT_TRUE(program.waitFor(kBeginPrompt));
    EXPECT_EQ("  demo.seq  Length: 20  Check: 1234  ..", program.rowText(17));
    program.press(Key::Enter);
    ASSERT_TRUE(program.waitFor("ACGTACGTACGTACGTACGT"));
    program.type("y");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    program.type("5\r");
    std::optional<ExitStatus> status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << *status;
}

TEST(CommandLine, MissingFileIsAskedForAgainAsATypedOne) {
    TempDir folder;
    folder.write("demo.seq", kSequence);
    PtyProgram program(inFolder(folder, {"nosuch.seq"}));
    ASSERT_TRUE(program.waitForRow(20, "check the spelling, and reenter the file to use:"));
    EXPECT_EQ("File NOSUCH.SEQ not found.", program.rowText(17));
    program.type("demo.seq\r");
    ASSERT_TRUE(program.waitFor(kBeginPrompt));
}

// A name in UTF-8 shows as the user would have typed it, in a UTF-8 locale and without any
// locale.
TEST(CommandLine, NameWithAPcLetterShowsAsTyped) {
    struct LocaleCase {
        const char* locale;
        const char* name;
    };
    const LocaleCase cases[] = {
        {"LC_ALL=C.UTF-8", "s\xC3\xA9q.seq"},
        {"LC_ALL=C", "s\xC3\xA9q.seq"},
        {"LC_ALL=POSIX", "s\xC3\xA9q.seq"},
    };
    for (const LocaleCase& c : cases) {
        TempDir folder;
        ProgramOptions options = inFolder(folder, {c.name});
        options.environment.push_back(c.locale);
        PtyProgram program(options);
        ASSERT_TRUE(program.waitFor("not found.")) << c.locale;
        EXPECT_EQ("DUPLORA of what GCG sequence file? s\xC3\xA9q.seq", program.rowText(15))
            << c.locale;
    }
}

// Help, the version and a wrong command line: a text, an exit status, and nothing else
// written to the terminal: no screen set up, no mode changed.
struct AnswerCase {
    std::vector<std::string> arguments;
    int status;
    const char* firstLine;
};
const AnswerCase kAnswers[] = {
    {{"--help"}, 0, "Usage: duplora [FILE]"},
    {{"demo.seq", "--help"}, 0, "Usage: duplora [FILE]"},
    {{"--version"}, 0, "duplora 1.0"},
    {{"--colour"}, 2, "duplora: unknown option '--colour'"},
    {{"-x", "demo.seq"}, 2, "duplora: unknown option '-x'"},
    {{"a.seq", "b.seq"}, 2, "duplora: one file at most, not also 'b.seq'"},
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    for (const std::string& argument : c.arguments)
        *out << argument << ' ';
}

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, LeavesTheTerminalAlone) {
    const AnswerCase& c = GetParam();
    TempDir folder;
    PtyProgram program(inFolder(folder, c.arguments));
    std::optional<ExitStatus> status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(c.status)) << *status;
    EXPECT_EQ(c.firstLine, program.rowText(1)) << program.screenDump();
    // Only text came: every byte is printable or a line end, which the terminal turns into
    // carriage return and line feed.
    std::string shown;
    int lines = 0;
    for (int row = 1; row <= program.rows(); ++row) {
        if (!program.rowText(row).empty())
            lines = row;
    }
    for (int row = 1; row <= lines; ++row)
        shown += program.rowText(row) + "\r\n";
    EXPECT_GE(shown.size(), program.bytesReceived()) << "bytes beyond the text";
    termios before = program.initialModes();
    termios after = program.currentModes();
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_FALSE(program.onAlternateScreen());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, AnswerTest, testing::ValuesIn(kAnswers));

}  // namespace
}  // namespace duplora
