/*
 * Follows a view to its file and back. The first tests work on bytes alone: viewFileBytes writes
 * ten quoted records, ViewRecordReader takes records apart one at a time, and readViewRecords
 * collects ten for storeViewRecords to put into a view. The later ones run saveViewFile and
 * loadViewFile on a scripted terminal in a temporary folder, looking at the prompts, the file
 * names and what the folder holds. The round trips join both halves. Fields are written without
 * their trailing blanks and come back padded to 80 characters, which is why most expected texts go
 * through padded.
 */
#include "files/ViewFile.h"
#include "control/ViewFileDialogue.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "console/Console.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "support/ChunkedSource.h"
#include "support/FolderContents.h"
#include "support/ScriptedTerminal.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

using namespace std::string_literals;

// Text of 80 characters or more comes back unchanged, as the reader does not cut long records
// either. "ACGT" gains 76 spaces.
std::string padded(const std::string& text) {
    return text.size() >= 80 ? text : text + std::string(80 - text.size(), ' ');
}

// The view of the example file: ACGT, no comment, a closed circle on the forward backbone
// under base 1.
ViewInfo exampleView() {
    ViewInfo view;
    view.forwardStrand = "ACGT";
    view.sourceFileName = "demo.seq";
    for (int row = 1; row <= kModificationRowCount; ++row)
        view.modificationRow(row) = std::string(80, ' ');
    // The strand and the comment come first in the file, so row 2 is the fourth record.
    view.modificationRow(2) = "C" + std::string(79, ' ');
    return view;
}

// Blank fields shrink to a pair of quotes. The strand takes 8 bytes with its line end, the C takes
// 5 and the eight empty records 4 each: 45 in all.
const std::string kExampleBytes =
    "\"ACGT\"\r\n\"\"\r\n\"\"\r\n\"C\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";

// A view with something different in every field, each 80 characters as the editors leave
// them.
ViewInfo markedView() {
    // The reverse strand stays as a fresh ViewInfo has it. The file has no record for it, so a
    // loaded view must agree with this one there too.
    ViewInfo view;
    view.forwardStrand = padded("GATTACAGATTACA");
    view.commentLine = padded("   Methylation, two sites");
    view.sourceFileName = "demo.seq";
    // Row 3 becomes three spaces and "C3^", so a row that is shifted or swapped differs in both
    // place and number.
    for (int row = 1; row <= kModificationRowCount; ++row)
        view.modificationRow(row) = padded(std::string(static_cast<std::size_t>(row), ' ') + "C" +
                                           std::to_string(row) + "^");
    return view;
}

void expectSameView(const ViewInfo& expected, const ViewInfo& actual) {
    EXPECT_EQ(expected.forwardStrand, actual.forwardStrand);
    EXPECT_EQ(expected.reverseStrand, actual.reverseStrand);
    EXPECT_EQ(expected.commentLine, actual.commentLine);
    EXPECT_EQ(expected.sourceFileName, actual.sourceFileName);
    for (int row = 1; row <= kModificationRowCount; ++row)
        EXPECT_EQ(expected.modificationRow(row), actual.modificationRow(row)) << "row " << row;
    EXPECT_EQ(expected.plotterCoordinates, actual.plotterCoordinates);
}

// Gives nullopt when ten records were read, so that a load without an error cannot be taken for
// some error number.
std::optional<int> errorOfLoading(const std::string& bytes) {
    ViewRecordReader reader{bytes};
    try {
        readViewRecords(reader);
    } catch (const Error& error) {
        return error.number();
    }
    return std::nullopt;
}

TEST(ViewFileBytes, ExampleIsFortyFiveBytes) {
    std::string bytes = viewFileBytes(exampleView());
    EXPECT_EQ(45u, bytes.size());
    EXPECT_EQ(kExampleBytes, bytes);
}

TEST(ViewFileBytes, DoubleQuotesInFieldsBecomeApostrophes) {
    ViewInfo view = exampleView();
    // A double quote inside a field would end the quoted record early when the file is read, so an
    // apostrophe takes its place.
    view.commentLine = padded("He said \"hi\"");
    view.modificationRow(8) = "\"" + std::string(79, ' ');
    std::string bytes = viewFileBytes(view);
    EXPECT_EQ(
        "\"ACGT\"\r\n\"He said 'hi'\"\r\n\"\"\r\n\"C\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
        "\"'\"\r\n",
        bytes);
}

// What the reader makes of the bytes of a file: the records it reads, unpadded, and whether
// the file is then at its end.
struct RecordCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> records;
    bool endsAfter;
};

// Plain text loses spaces and tabs in front but only spaces behind, so the tab after "def" stays.
// Quoted text ends at the next quote, whatever follows: in "He said "hi"" the record closes before
// hi, and hi with the two quotes after it is read as plain text up to the line end. Commas and
// line ends part records only outside quotes. Spaces before the end of the file make no record,
// but an empty line does.
const RecordCase kRecordCases[] = {
    {"quoted text keeps commas and spaces", "\"  a, b \"\r\n", {"  a, b "}, true},
    {"quoted text keeps line ends", "\"a\r\nb\nc\"\r\n", {"a\r\nb\nc"}, true},
    {"spaces after the quote, then a comma", "\"a\"   ,\"b\"\r\n", {"a", "b"}, true},
    {"another character after the quote begins the next record",
     "\"a\"x y\r\n",
     {"a", "x y"},
     true},
    {"a text without its closing quote runs to the end", "\"abc", {"abc"}, true},
    {"a cut field gives the rest of its line as the next",
     "\"He said \"hi\"\"\r\n\"x\"\r\n",
     {"He said ", "hi\"\"", "x"},
     true},
    {"plain text loses outer blanks", "  \t abc  ,\tdef\t  \r\n", {"abc", "def\t"}, true},
    {"a tab before a quote makes plain text", "\t\"a\",b\r\n", {"\"a\"", "b"}, true},
    {"quotes inside plain text stay", "ab\"c\"d\r\n", {"ab\"c\"d"}, true},
    {"a comma first is an empty record", ",x\r\n", {"", "x"}, true},
    {"empty lines are empty records", "\r\n\r\nx", {"", "", "x"}, true},
    {"empty lines ended by line feeds too", "\n\nx", {"", "", "x"}, true},
    {"a line feed ends plain text", "a\nb\n", {"a", "b"}, true},
    {"a line feed ends a quoted record", "\"a\"  \n\"b\"\n", {"a", "b"}, true},
    {"a carriage return after the line feed is the same line end",
     "a\n\rb\n\r\"c\"\n\r",
     {"a", "b", "c"},
     true},
    {"a carriage return alone ends a quoted record", "\"a\"\r\"b\"\r", {"a", "b"}, true},
    {"code 0 is dropped", "\"a\0b\"\r\0\n p\0q \0\r\n"s, {"ab", "pq"}, true},
    {"code 26 ends the file in quoted text",
     "\"ab\x1a"
     "cd\"\r\n",
     {"ab"},
     true},
    {"code 26 ends the file between records", "\"a\"\r\n\x1a\"b\"\r\n", {"a"}, true},
    {"plain text runs to the end of the file", "abc", {"abc"}, true},
    {"spaces alone at the end are no record", "\"a\"\r\n   ", {"a"}, true},
    {"records beyond the first are left", "\"a\"\r\n\"b\"\r\n", {"a"}, false},
};

TEST(ViewRecordReader, ReadsEachForm) {
    for (const auto& c : kRecordCases) {
        ViewRecordReader reader{c.bytes};
        // The table holds the bare text; the reader itself fills each record up to 80 characters.
        for (const std::string& expected : c.records)
            EXPECT_EQ(padded(expected), reader.readRecord()) << c.what;
        if (!c.endsAfter)
            continue;
        // Once the listed records are used up, one more read must throw and not return an empty
        // record.
        try {
            reader.readRecord();
            ADD_FAILURE() << c.what << ": a record after the end of the file";
        } catch (const Error& error) {
            EXPECT_EQ(62, error.number()) << c.what;
        }
    }
}

TEST(ViewRecordReader, SameRecordsWhenTheFileComesByteByByte) {
    // The code 0 vanishes from "pq" and the CR LF inside quotes stays. The LF CR after x is one
    // line end, or an empty record would come before y. The last record ends with the file.
    const std::string bytes = "\"AC\"\r\n  p\0q ,\"r\r\ns\"  \r\nx\n\ry\r\n\"z\""s;
    // With one byte for each read, both halves of every line end arrive separately, as does the
    // quote that closes a record.
    ChunkedSource source(bytes, 1);
    ViewRecordReader reader(source);
    for (const char* expected : {"AC", "pq", "r\r\ns", "x", "y", "z"})
        EXPECT_EQ(padded(expected), reader.readRecord());
}

TEST(ViewRecordReader, LongTextIsKeptWholeUpToTheLimit) {
    const std::string longest(32767, 'x');
    // The quotes do not count towards the limit: 32769 bytes hold 32767 characters of text.
    const std::string quoted = "\"" + longest + "\"";
    ViewRecordReader quotedReader{quoted};
    // With the comparison inside EXPECT_TRUE, a mismatch does not print both long texts.
    EXPECT_TRUE(longest == quotedReader.readRecord());

    // Trailing spaces are dropped and not counted, so 40100 characters before the line end are no
    // error here. The 100 that remain are beyond 80 and get no padding.
    const std::string plain = std::string(100, 'p') + std::string(40000, ' ') + "\r\n";
    ViewRecordReader plainReader{plain};
    EXPECT_TRUE(std::string(100, 'p') == plainReader.readRecord());
}

TEST(ViewRecordReader, TextBeyondTheLimitIsError5) {
    // The last case shows when spaces count: the b after them makes them part of the text, and 1 +
    // 32766 + 1 is 32768, one too many.
    const std::string cases[] = {
        "\"" + std::string(32768, 'x') + "\"",
        std::string(32768, 'x') + "\r\n",
        "a" + std::string(32766, ' ') + "b",
    };
    for (const std::string& bytes : cases) {
        ViewRecordReader reader{bytes};
        try {
            reader.readRecord();
            ADD_FAILURE() << "a text of " << bytes.size() << " bytes was taken";
        } catch (const Error& error) {
            EXPECT_EQ(5, error.number());
        }
    }
}

TEST(ReadViewRecords, ExampleGivesPaddedFields) {
    ViewRecordReader reader{kExampleBytes};
    ViewInfo view;
    // The records are read in full before any is stored, so a file that throws on the way leaves
    // the view as it was.
    storeViewRecords(readViewRecords(reader), view);
    EXPECT_EQ("ACGT" + std::string(76, ' '), view.forwardStrand);
    EXPECT_EQ(std::string(80, ' '), view.commentLine);
    EXPECT_EQ("C" + std::string(79, ' '), view.modificationRow(2));
    for (int row : {1, 3, 4, 5, 6, 7, 8})
        EXPECT_EQ(std::string(80, ' '), view.modificationRow(row)) << "row " << row;
}

TEST(ReadViewRecords, PlainFilesLoad) {
    struct PlainCase {
        const char* what;
        std::string bytes;
    };
    // Both forms hold the same ten values. The blanks around the comment and r3 and the tab before
    // r8 must go, since nothing here is quoted.
    const PlainCase cases[] = {
        {"ten unquoted lines",
         "ACGT\r\n  a comment  \r\nr1\r\nr2\r\n r3\r\nr4\r\nr5\r\nr6\r\nr7\r\n\tr8\r\n"},
        {"ten items on one line", "ACGT,  a comment  ,r1,r2, r3 ,r4,r5,r6,r7,\tr8\r\n"},
    };
    for (const auto& c : cases) {
        ViewRecordReader reader{c.bytes};
        ViewRecords records = readViewRecords(reader);
        EXPECT_EQ(padded("ACGT"), records[0]) << c.what;
        EXPECT_EQ(padded("a comment"), records[1]) << c.what;
        // Records 0 and 1 are the strand and the comment, so row 1 is records[2] and row 8 is
        // records[9].
        for (std::size_t row = 1; row <= 8; ++row)
            EXPECT_EQ(padded("r" + std::to_string(row)), records[row + 1]) << c.what;
    }
}

TEST(ReadViewRecords, FewerThanTenRecordsIsError62) {
    // Nine records in three notations, then a file with none at all. The line end after the ninth
    // must not pass for an empty tenth.
    const std::string cases[] = {
        std::string("\"ACGT\"\r\n") +
            "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n",
        "a\nb\nc\nd\ne\nf\ng\nh\ni\n",
        "a,b,c,d,e,f,g,h,i",
        "",
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(std::optional<int>(62), errorOfLoading(bytes)) << bytes;
}

TEST(ReadViewRecords, LineEndsOfAnyKindLoadAlike) {
    // The empty fourth line has to stay a record of its own under each line end. If LF CR counted
    // as two ends, the extra empty records would push the later ones out of place.
    const std::vector<std::string> lines = {
        "\"ACGT\"", "\"  spaced, comma\"", "plain", "", "\"C\"", "\"\"", "\"  s\"", "t", "\"^\"",
        "\"last\""};
    for (const char* lineEnd : {"\r\n", "\n", "\r", "\n\r"}) {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + lineEnd;
        ViewRecordReader reader{bytes};
        ViewRecords records = readViewRecords(reader);
        const char* expected[] = {"ACGT", "  spaced, comma", "plain", "", "C", "", "  s", "t", "^",
                                  "last"};
        for (std::size_t index = 0; index < records.size(); ++index)
            EXPECT_EQ(padded(expected[index]), records[index])
                << "record " << index + 1 << " with line end " << testing::PrintToString(lineEnd);
    }
}

// The save dialogue up to its last key, run with the answer typed at the name prompt.
struct SaveRun {
    // Stands before console, which is built from it; members are initialised in the order in which
    // they are declared.
    ScriptedTerminal terminal;
    Console console{terminal};
};

TEST(SaveViewFile, ShowsTheExplanationAndTheDefaultName) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    SaveRun run;
    // Enter alone takes the default name, and x is the key that the report waits for.
    run.terminal.type("\rx");
    ViewInfo view = exampleView();
    saveViewFile(run.console, view);
    // The first entry is a filler so that the index equals the screen row. The loop starts at 1.
    const char* expectedRows[] = {
        "",
        "",
        "DUPLORA will save the current view information to a file.  Please, enter a",
        "name (eight letters or less) for the file.  The extension '.DPL' is appended",
        "to the name.  By including a file extension in the name, the .DPL default",
        "will not be used.  If more than eight characters are entered, without an",
        "extension, DUPLORA will use only the first eight. Press <ENTER> for default.",
        "File name: (* DEMO.DPL *)?",
        "",
        " The file, DEMO.DPL, has been saved.",
        " Press any key to return to the Options Menu.",
    };
    for (int row = 1; row <= 10; ++row)
        EXPECT_EQ(expectedRows[row], run.terminal.rowText(row)) << "row " << row;
    EXPECT_EQ(kExampleBytes, readFileBytes("DEMO.DPL"));
}

// Each case starts in a folder holding an older DEMO.DPL and an empty folder seq.
struct NameCase {
    std::string sourceFileName;
    std::string answer;
    // Row 7 after the answer, so it holds the prompt together with what was typed.
    const char* promptRow;
    // The path from the working folder, used to read the file back.
    std::string savedAs;
    const char* confirmation;
    // What the working folder must list afterwards, including the backup when an older file was
    // replaced.
    std::vector<std::string> folder;
};

// A default is the source file's name in capitals with .DPL, while its folder keeps its spelling:
// seq/demo.seq gives seq/DEMO.DPL. A typed name keeps its case. Without an extension it is cut to
// eight characters, so "averylongname" becomes averylon.DPL; the first eight of "abcdefg xyz" end
// in a space, which goes as well. With an extension nothing is cut.
const NameCase kNameCases[] = {
    // The older DEMO.DPL it replaces stays as DEMO.DPL~.
    {"demo.seq",
     "",
     "File name: (* DEMO.DPL *)?",
     "DEMO.DPL",
     " The file, DEMO.DPL, has been saved.",
     {"DEMO.DPL", "DEMO.DPL~", "seq"}},
    {"demo.seq",
     "myview",
     "File name: (* DEMO.DPL *)? myview",
     "myview.DPL",
     " The file, myview.DPL, has been saved.",
     {"DEMO.DPL", "myview.DPL", "seq"}},
    {"demo.seq",
     "averylongname",
     "File name: (* DEMO.DPL *)? averylongname",
     "averylon.DPL",
     " The file, averylon.DPL, has been saved.",
     {"DEMO.DPL", "averylon.DPL", "seq"}},
    {"demo.seq",
     "abc.txt",
     "File name: (* DEMO.DPL *)? abc.txt",
     "abc.txt",
     " The file, abc.txt, has been saved.",
     {"DEMO.DPL", "abc.txt", "seq"}},
    {"demo.seq",
     "a.verylongextension",
     "File name: (* DEMO.DPL *)? a.verylongextension",
     "a.verylongextension",
     " The file, a.verylongextension, has been saved.",
     {"DEMO.DPL", "a.verylongextension", "seq"}},
    {"demo.seq",
     "abcdefg xyz",
     "File name: (* DEMO.DPL *)? abcdefg xyz",
     "abcdefg.DPL",
     " The file, abcdefg.DPL, has been saved.",
     {"DEMO.DPL", "abcdefg.DPL", "seq"}},
    // The last extension goes, whatever its length, after any .gz or .bgz.
    {"demo",
     "",
     "File name: (* DEMO.DPL *)?",
     "DEMO.DPL",
     " The file, DEMO.DPL, has been saved.",
     {"DEMO.DPL", "DEMO.DPL~", "seq"}},
    {"abc",
     "",
     "File name: (* ABC.DPL *)?",
     "ABC.DPL",
     " The file, ABC.DPL, has been saved.",
     {"ABC.DPL", "DEMO.DPL", "seq"}},
    {"ab",
     "",
     "File name: (* AB.DPL *)?",
     "AB.DPL",
     " The file, AB.DPL, has been saved.",
     {"AB.DPL", "DEMO.DPL", "seq"}},
    {"hg38.fa",
     "",
     "File name: (* HG38.DPL *)?",
     "HG38.DPL",
     " The file, HG38.DPL, has been saved.",
     {"DEMO.DPL", "HG38.DPL", "seq"}},
    {"genome.fa.gz",
     "",
     "File name: (* GENOME.DPL *)?",
     "GENOME.DPL",
     " The file, GENOME.DPL, has been saved.",
     {"DEMO.DPL", "GENOME.DPL", "seq"}},
    {"y.embl",
     "",
     "File name: (* Y.DPL *)?",
     "Y.DPL",
     " The file, Y.DPL, has been saved.",
     {"DEMO.DPL", "Y.DPL", "seq"}},
    {"DEMO.DPL",
     "",
     "File name: (* DEMO.DPL *)?",
     "DEMO.DPL",
     " The file, DEMO.DPL, has been saved.",
     {"DEMO.DPL", "DEMO.DPL~", "seq"}},
    {"seq/demo.seq",
     "",
     "File name: (* seq/DEMO.DPL *)?",
     "seq/DEMO.DPL",
     " The file, seq/DEMO.DPL, has been saved.",
     {"DEMO.DPL", "seq"}},
};

TEST(SaveViewFile, NameRule) {
    for (const auto& c : kNameCases) {
        TempDir folder;
        WorkingDirectory inFolder{folder.path()};
        ::mkdir("seq", 0755);
        // Its text differs from what the save writes, so the test can tell a replaced file from
        // one left alone.
        writeFileBytes("DEMO.DPL", "an older view");
        SaveRun run;
        run.terminal.type(c.answer + "\r");
        // A function key must end the report as well as a letter does.
        run.terminal.press(keys::kF1);
        ViewInfo view = exampleView();
        view.sourceFileName = c.sourceFileName;
        saveViewFile(run.console, view);
        EXPECT_EQ(c.promptRow, run.terminal.rowText(7)) << c.savedAs;
        EXPECT_EQ(c.confirmation, run.terminal.rowText(9)) << c.savedAs;
        EXPECT_EQ(kExampleBytes, readFileBytes(c.savedAs)) << c.savedAs;
        // A save under another name, also one in the folder seq, must not touch the older file
        // here.
        if (c.savedAs != "DEMO.DPL") {
            EXPECT_EQ("an older view", readFileBytes("DEMO.DPL")) << c.savedAs;
        }
        EXPECT_EQ(c.folder, folderListing(".")) << c.savedAs;
        // Only the case with its source file in seq may write there; for the others that folder
        // stays empty.
        EXPECT_EQ(c.savedAs == "seq/DEMO.DPL" ? std::vector<std::string>{"DEMO.DPL"}
                                              : std::vector<std::string>{},
                  folderListing("seq"))
            << c.savedAs;
    }
}

TEST(SaveViewFile, ALoadedViewGoesBackUnderTheNameItCameFrom) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // The name is in small letters on purpose: the default made from demo.seq would be DEMO.DPL,
    // another file where case counts.
    writeFileBytes("demo.dpl", kExampleBytes);
    ScriptedTerminal loading{"demo.dpl\r"};
    Console loadingConsole{loading};
    ViewInfo view;
    loadViewFile(loadingConsole, view);
    // Row 1 is the third record, so the saved file differs from the loaded one in that place
    // alone.
    view.modificationRow(1) = padded("^");
    SaveRun run;
    run.terminal.type("\r");
    run.terminal.press(keys::kF1);
    saveViewFile(run.console, view);
    // A source file that is itself a view file is offered under its own spelling, so Enter saves
    // over the file that was loaded.
    EXPECT_EQ("File name: (* demo.dpl *)?", run.terminal.rowText(7));
    EXPECT_EQ(" The file, demo.dpl, has been saved.", run.terminal.rowText(9));
    EXPECT_EQ((std::vector<std::string>{"demo.dpl", "demo.dpl~"}), folderListing("."));
    // The backup must hold the bytes from before the edit.
    EXPECT_EQ(kExampleBytes, readFileBytes("demo.dpl~"));
    EXPECT_EQ(
        "\"ACGT\"\r\n\"\"\r\n\"^\"\r\n\"C\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n",
        readFileBytes("demo.dpl"));
}

TEST(SaveViewFile, AnyKeyEndsItAndTheViewStays) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    SaveRun run;
    run.terminal.type("v\r");
    // The arrow alone has to end the report, as one key. The x behind it is there to show that
    // nothing more is read.
    run.terminal.press({keys::kLeft, 'x'});
    ViewInfo view = markedView();
    ViewInfo before = view;
    saveViewFile(run.console, view);
    EXPECT_EQ(1u, run.terminal.keysLeft());
    expectSameView(before, view);
}

TEST(LoadViewFile, ReadsTheNamedFile) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    writeFileBytes("ex.dpl", kExampleBytes);
    ScriptedTerminal terminal{"ex.dpl\r"};
    Console console{terminal};
    ViewInfo view;
    loadViewFile(console, view);
    EXPECT_EQ("Load which DUPLORA file? ex.dpl", terminal.rowText(2));
    // The view takes the name as it was typed, which later serves for the default when saving.
    EXPECT_EQ("ex.dpl", view.sourceFileName);
    EXPECT_EQ(padded("ACGT"), view.forwardStrand);
    EXPECT_EQ(padded(""), view.commentLine);
    EXPECT_EQ(padded("C"), view.modificationRow(2));
    EXPECT_EQ(padded(""), view.modificationRow(8));
}

TEST(LoadViewFile, AsksAgainForAMissingFile) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    writeFileBytes("ex.dpl", kExampleBytes);
    // The first name does not exist, so the second answers the repeated question within the same
    // call.
    ScriptedTerminal terminal{"nothere.dpl\rex.dpl\r"};
    Console console{terminal};
    ViewInfo view;
    loadViewFile(console, view);
    // The message shows the name in capitals although it was typed in small letters.
    EXPECT_EQ("File NOTHERE.DPL not found.", terminal.rowText(4));
    EXPECT_EQ("check the spelling, and reenter the file to use: ex.dpl", terminal.rowText(7));
    EXPECT_EQ("ex.dpl", view.sourceFileName);
    EXPECT_EQ(padded("C"), view.modificationRow(2));
}

TEST(LoadViewFile, NineRecordsAreError62) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    // One record short of ten, though each record is well formed.
    writeFileBytes("nine.dpl",
                   "\"ACGT\"\r\n\"\"\r\n\"\"\r\n\"C\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
    ScriptedTerminal terminal{"nine.dpl\r"};
    Console console{terminal};
    ViewInfo view;
    try {
        loadViewFile(console, view);
        // Reached only if the load returned without throwing, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "nine records loaded";
    } catch (const Error& error) {
        EXPECT_EQ(62, error.number());
    }
}

TEST(LoadViewFile, DevicesAndPipesAreRefused) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ASSERT_EQ(0, ::mkfifo("pipe.dpl", 0644));
    // The device gives bytes without end, and opening a pipe to read normally waits for a writer.
    // Both have to be refused with error 75, or the load would hang.
    for (const char* name : {"/dev/zero", "pipe.dpl"}) {
        ScriptedTerminal terminal{std::string(name) + "\r"};
        Console console{terminal};
        ViewInfo view;
        try {
            loadViewFile(console, view);
            ADD_FAILURE() << name << " loaded";
        } catch (const Error& error) {
            EXPECT_EQ(75, error.number()) << name;
        }
    }
}

TEST(LoadViewFile, UnixLineEndsLoadAsTheProgramsOwn) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    std::string crlf = viewFileBytes(markedView());
    std::string lf;
    // No field of the marked view holds a CR, so leaving them out changes the line ends and
    // nothing else.
    for (char byte : crlf)
        if (byte != '\r')
            lf += byte;
    writeFileBytes("crlf.dpl", crlf);
    writeFileBytes("lf.dpl", lf);
    for (const char* name : {"crlf.dpl", "lf.dpl"}) {
        ScriptedTerminal terminal{std::string(name) + "\r"};
        Console console{terminal};
        ViewInfo view;
        loadViewFile(console, view);
        ViewInfo expected = markedView();
        // The name of the loaded file is the one field that may differ from the view that was
        // written.
        expected.sourceFileName = name;
        expectSameView(expected, view);
    }
}

// Saves the view under a name, then loads that file into a fresh view.
ViewInfo savedAndLoaded(const ViewInfo& original, const std::string& name) {
    // The name must carry an extension or be short enough to stay whole, because the load below
    // asks for it exactly as given. The x answers the report.
    ScriptedTerminal saving{name + "\rx"};
    Console saveConsole{saving};
    // The save works on a copy, so the caller's view remains a sound measure for the loaded one.
    ViewInfo toSave = original;
    saveViewFile(saveConsole, toSave);
    ScriptedTerminal loading{name + "\r"};
    Console loadConsole{loading};
    ViewInfo loaded;
    loadViewFile(loadConsole, loaded);
    return loaded;
}

TEST(ViewFileRoundTrip, EveryFieldComesBack) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ViewInfo view = markedView();
    ViewInfo loaded = savedAndLoaded(view, "round.DPL");
    // A loaded view is named after the file it came from. The other fields were already 80
    // characters long, so the padding on loading adds nothing to them.
    view.sourceFileName = "round.DPL";
    expectSameView(view, loaded);
}

TEST(ViewFileRoundTrip, CommentWithLeadingSpacesAndCommaSurvives) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ViewInfo view = exampleView();
    // Left unpadded, so 16 characters go in and 80 come back. As plain text the record would lose
    // its leading spaces and break at the comma; the quotes written around it prevent both.
    view.commentLine = "   first, second";
    ViewInfo loaded = savedAndLoaded(view, "c.DPL");
    EXPECT_EQ(padded("   first, second"), loaded.commentLine);
    EXPECT_EQ(padded("ACGT"), loaded.forwardStrand);
}

TEST(ViewFileRoundTrip, DoubleQuotesComeBackAsApostrophesWithEveryRowInPlace) {
    TempDir folder;
    WorkingDirectory inFolder{folder.path()};
    ViewInfo view = markedView();
    // Written as they are, these quotes would cut the comment after "He said " and make an extra
    // record of the rest.
    view.commentLine = padded("He said \"hi\"");
    view.modificationRow(4) = padded("\"quoted\" t");
    ViewInfo loaded = savedAndLoaded(view, "q.DPL");
    EXPECT_EQ(padded("He said 'hi'"), loaded.commentLine);
    EXPECT_EQ(padded("'quoted' t"), loaded.modificationRow(4));
    ViewInfo expected = markedView();
    // An extra record from either changed field would move the rows behind it, so the untouched
    // rows are checked as well.
    for (int row : {1, 2, 3, 5, 6, 7, 8})
        EXPECT_EQ(expected.modificationRow(row), loaded.modificationRow(row)) << "row " << row;
    EXPECT_EQ(expected.forwardStrand, loaded.forwardStrand);
}

}  // namespace
}  // namespace duplora
