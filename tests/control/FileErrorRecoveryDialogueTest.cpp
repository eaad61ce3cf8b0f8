/*
 * Checks how a failed open turns into a question to the user, and which error number each kind of
 * bad name gives. openSource makes the open inside withFileErrorRecovery, which prints the
 * dialogue, stores the answer in the view and runs the open again until it succeeds or fails with
 * an error the dialogue does not handle. The later tests go below the dialogue, to the message
 * texts and to the opens of InputFile and ReplacingFile. Most of the names are relative, so the
 * tests enter a temporary directory first.
 */
#include "control/FileErrorRecoveryDialogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/FileAccess.h"
#include "files/ReplacingFile.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// The open the readers make: the name in sourceFileName at the moment of the open.
std::string openSource(Console& console, ViewInfo& view) {
    // The lambda holds view by reference and builds a new InputFile on each run, so a retry sees
    // the name the dialogue has just stored. A name copied before the call would fail for ever.
    return withFileErrorRecovery(console, view, [&] {
        InputFile file(view.sourceFileName);
        char buffer[16];
        // The string copies from the buffer after both arguments are evaluated, so read has filled
        // it by then. Sixteen bytes are enough for the short contents used here.
        return std::string(buffer, file.read(buffer, sizeof buffer));
    });
}

TEST(FileErrorRecovery, AsksAgainAndRetriesWithTheNewName) {
    TempDir dir;
    WorkingDirectory inside(dir.path());
    dir.write("Real.seq", "bases");
    ScriptedTerminal terminal{"  Real.seq \r"};
    Console console{terminal};
    console.printText("before");
    ViewInfo view;
    view.sourceFileName = "missing.seq";
    EXPECT_EQ("bases", openSource(console, view));
    // The blanks around the answer are gone and its case is kept; only the message shows a name in
    // capitals.
    EXPECT_EQ("Real.seq", view.sourceFileName);
    // The dialogue's first line end ends the row the cursor stands on.
    EXPECT_EQ("before", terminal.rowText(1));
    EXPECT_EQ("File MISSING.SEQ not found.", terminal.rowText(2));
    EXPECT_EQ("", terminal.rowText(3));
    EXPECT_EQ("If the file is in another path, be sure to include the full pathname,",
              terminal.rowText(4));
    // The echo keeps the blanks as typed: one blank belongs to the prompt and two to the answer.
    EXPECT_EQ("check the spelling, and reenter the file to use:   Real.seq", terminal.rowText(5));
    EXPECT_EQ("", terminal.rowText(6));
    console.flush();
    EXPECT_EQ((CellPos{6, 1}), terminal.cursor());
}

TEST(FileErrorRecovery, EmptyAnswerFailsAgainAndAsksAgain) {
    TempDir dir;
    WorkingDirectory inside(dir.path());
    dir.write("b.seq", "ok");
    ScriptedTerminal terminal{"\rb.seq\r"};
    Console console{terminal};
    ViewInfo view;
    view.sourceFileName = "a.seq";
    EXPECT_EQ("ok", openSource(console, view));
    EXPECT_EQ("File A.SEQ not found.", terminal.rowText(2));
    // An empty name gives error 52, not 53, and the dialogue handles it too. Each round takes five
    // rows, so the second message stands on row 2 + 5 = 7 and its prompt on row 10.
    EXPECT_EQ("File  not found.", terminal.rowText(7));
    EXPECT_EQ("check the spelling, and reenter the file to use: b.seq", terminal.rowText(10));
}

// The message is printed in three pieces, "File ", the name and " not found.", and a piece that
// does not fit in the rest of the 80 columns starts a new row. A name of 75 fills the row exactly
// (5 + 75 = 80), while one of 76 moves down whole. A name of 160 takes two full rows of its own.
TEST(FileErrorRecovery, LongNamesWrapPieceByPiece) {
    struct Case {
        std::size_t length;
        std::vector<std::string> rows;
    };
    const std::string n70(70, 'N');
    // clang-format off
    const Case kCases[] = {
        {5, {"File NNNNN not found."}},
        {70, {"File " + n70, " not found."}},
        {75, {"File " + std::string(75, 'N'), " not found."}},
        {76, {"File", std::string(76, 'N'), " not found."}},
        {160, {"File", std::string(80, 'N'), std::string(80, 'N'), " not found."}},
    };
    // clang-format on
    for (const auto& c : kCases) {
        TempDir dir;
        WorkingDirectory inside(dir.path());
        // The answer must name a file that exists, or the dialogue would ask again with the script
        // used up. Its content does not matter.
        dir.write("ok", "");
        ScriptedTerminal terminal{"ok\r"};
        Console console{terminal};
        ViewInfo view;
        view.sourceFileName = std::string(c.length, 'n');
        openSource(console, view);
        for (std::size_t index = 0; index < c.rows.size(); ++index)
            EXPECT_EQ(c.rows[index], terminal.rowText(static_cast<int>(index) + 2)) << c.length;
        // A blank row must follow the last piece, which shows that a name ending at column 80 adds
        // no further row of text.
        EXPECT_EQ("", terminal.rowText(static_cast<int>(c.rows.size()) + 2)) << c.length;
    }
}

TEST(FileErrorRecovery, OtherErrorsPassOn) {
    TempDir dir;
    ScriptedTerminal terminal;
    Console console{terminal};
    ViewInfo view;
    // The folder is missing, not just the file, so the open gives 76 instead of 53 and no new name
    // is asked for.
    view.sourceFileName = dir.file("no-such-folder/demo.seq");
    try {
        openSource(console, view);
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(76, error.number());
    }
    // Row 2 is where the dialogue would have put its message.
    EXPECT_EQ("", terminal.rowText(2));
}

// Numbers without a text of their own, here 0 and 77, share "Unprintable error".
TEST(ErrorMessage, KnownAndUnknownNumbers) {
    struct Case {
        int number;
        const char* message;
    };
    // clang-format off
    constexpr Case kCases[] = {
        {5, "Illegal function call"}, {14, "Out of string space"}, {24, "Device timeout"},
        {25, "Device fault"}, {52, "Bad file name or number"}, {53, "File not found"},
        {57, "Device I/O error"}, {61, "Disk full"}, {62, "Input past end of file"},
        {64, "Bad file name"}, {68, "Device unavailable"}, {70, "Permission denied"},
        {71, "Disk not ready"}, {72, "Disk-media error"}, {75, "Path/File access error"},
        {76, "Path not found"}, {0, "Unprintable error"}, {77, "Unprintable error"},
    };
    // clang-format on
    for (const auto& c : kCases)
        EXPECT_EQ(c.message, errorMessage(c.number)) << c.number;
}

TEST(FileAccess, OpenErrorsCarryTheirNumbers) {
    TempDir dir;
    dir.write("plain", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    // Nobody opens the other end of this pipe, so a plain blocking open would hang the test
    // instead of failing.
    ASSERT_EQ(0, ::mkfifo(dir.file("pipe").c_str(), 0600));
    // The name with a zero byte is built with its length, 8, because a string made from the bare
    // literal would end after "bad". A regular file used as a folder counts as a missing path, 76,
    // like an absent folder.
    struct Case {
        std::string name;
        int number;
    };
    // clang-format off
    const Case kCases[] = {
        {"", 52},
        {dir.file("absent"), 53},
        {dir.file("absent/inner"), 76},
        {dir.file("plain/inner"), 76},
        {std::string("bad\0name", 8), 64},
        {dir.file("folder"), 75},
        {"/dev/zero", 75},
        {dir.file("pipe"), 75},
        {dir.file(std::string(300, 'n')), 64},
    };
    // clang-format on
    for (const auto& c : kCases) {
        try {
            InputFile file(c.name);
            // Records the failure and lets the remaining names run, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.name;
        } catch (const Error& error) {
            EXPECT_EQ(c.number, error.number()) << c.name;
        }
    }
    // An output never waits in its open: a pipe without a reader, like a device that is not a
    // plain file, is refused at once.
    // clang-format off
    const Case kOutputCases[] = {
        {"", 52},
        {dir.file("absent/out"), 76},
        {dir.file("folder"), 75},
        {dir.file("pipe"), 75},
        {"/dev/null", 75},
    };
    // clang-format on
    for (const auto& c : kOutputCases) {
        try {
            ReplacingFile file(c.name, NameForm::Typed);
            ADD_FAILURE() << c.name;
        } catch (const Error& error) {
            EXPECT_EQ(c.number, error.number()) << c.name;
        }
    }
}

}  // namespace
}  // namespace duplora
