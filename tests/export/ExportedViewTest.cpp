/*
 * Checks how readExportedView turns a view file into a ViewInfo and which files it turns away.
 * Files are written to a temporary folder and read back in the test's own process, so the fields
 * and the reason inside NotAViewFile can be examined directly. Accepted texts must yield strands
 * and rows padded to 80 columns; refused ones must throw with the exact reason.
 */
#include "export/ExportedView.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Error.h"
#include "export/ExportViews.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Byte 26 is absent from the table between 25 and 27: as the end of a text file it is covered by
// kAcceptedTexts instead.
struct ByteCase {
    int byte;
    bool text;
};

// clang-format off
constexpr ByteCase kBytes[] = {
    {0, true},    {1, false},   {8, false},   {9, true},    {10, true},  {11, false},
    {12, false},  {13, true},   {14, false},  {25, false},  {27, false}, {31, false},
    {32, true},   {34, true},   {126, true},  {127, true},  {128, true}, {254, true},
    {255, false},
};
// clang-format on

TEST(IsViewTextByte, TakesWhatTheEditorsStoreAndTheLineEnds) {
    for (const auto& c : kBytes)
        EXPECT_EQ(c.text, isViewTextByte(static_cast<std::uint8_t>(c.byte))) << c.byte;
}

TEST(ReadExportedView, FillsTheViewAsTheProgramLoadsIt) {
    TempDir folder;
    const std::string name = folder.write("demo.dpl", export_views::sparseView());
    const ViewInfo view = readExportedView(name);
    EXPECT_EQ(export_views::kWindow, view.forwardStrand);
    EXPECT_EQ("CTAGGCCTTAAGGACGTCCGTACGTTCGAACCGTGACCGGCAGCAAAATGTTGCAGCACTGACCCTTTTGGGACCGCAAT",
              view.reverseStrand);
    // The file's comment is empty, and loading fills it up with spaces to the full 80 columns.
    EXPECT_EQ(std::string(80, ' '), view.commentLine);
    // Rows count from 1, so row 2 is the second of the eight that sparseView writes: nine spaces,
    // the C in column 10 and 70 spaces of padding.
    EXPECT_EQ(std::string(9, ' ') + "C" + std::string(70, ' '), view.modificationRow(2));
    // The x draws nothing but has to survive loading as it stands.
    EXPECT_EQ(" x" + std::string(78, ' '), view.modificationRow(7));
    EXPECT_EQ(name, view.sourceFileName);
    EXPECT_EQ(0, view.plotterCoordinates);
}

using namespace std::string_literals;

struct TextCase {
    const char* name;
    std::string bytes;
};

// Ten quoted records, one line each, as a text editor may leave a saved view: lone line
// feeds, bytes of code 0, and anything at all after a byte 26.
const TextCase kAcceptedTexts[] = {
    {"lone line feeds", "\"ACGT\"\n\"c\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n"},
    {"bytes of code 0",
     "\"AC\0GT\"\r\n\0\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"s},
    {"garbage after the end of the file",
     "\"ACGT\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\x1A\x01\x02\xFF"s},
    {"IUPAC letters in either case and a lower-case strand",
     "\"ACGT\"\r\n\"nryk "
     "msw\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"},
};

TEST(ReadExportedView, TakesWhatATextEditorMayWrite) {
    for (const auto& c : kAcceptedTexts) {
        TempDir folder;
        const ViewInfo view = readExportedView(folder.write("view.dpl", c.bytes));
        // One strand serves all the cases: "AC\0GT" loses its zero byte and becomes ACGT, followed
        // by 76 spaces.
        EXPECT_EQ("ACGT" + std::string(76, ' '), view.forwardStrand) << c.name;
    }
}

TEST(ReadExportedView, RefusesAByteThatIsNotText) {
    TempDir folder;
    // ACGT and CR LF take offsets 0 to 5, which puts the bad byte at 6. The text is also too short
    // and unquoted, so the byte must be reported ahead of those faults.
    const std::string name = folder.write("view.dpl", "ACGT\r\n\xFF"s);
    try {
        readExportedView(name);
        FAIL() << "read a file with byte 255";
    } catch (const NotAViewFile& notView) {
        EXPECT_STREQ("byte 0xFF at offset 6 is not text", notView.what());
    }
}

TEST(ReadExportedView, RefusesWhatTheProgramWouldNotLoadAsAViewFile) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // Nine empty records, to which a case adds its own first record to reach ten.
    const std::string nine =
        "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
    // clang-format off
    const Case cases[] = {
        {"one record", "\"ACGT\"\r\n", "it ends before its tenth record"},
        {"ten plain records", "ACGT\r\n" + nine, "it is not ten quoted records alone"},
        {"eleven records", "\"ACGT\"\r\n" + nine + "\"C\"\r\n", "it is not ten quoted records alone"},
        {"a strand with a digit", "\"ACGT1\"\r\n" + nine, "its first record holds more than base letters"},
        {"a strand of U and a gap", "\"ACGU-A\"\r\n" + nine, "its first record holds more than base letters"},
    };
    // clang-format on
    for (const auto& c : cases) {
        TempDir folder;
        const std::string name = folder.write("view.dpl", c.bytes);
        try {
            readExportedView(name);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.name;
        } catch (const NotAViewFile& notView) {
            // The exception carries the reason alone, without the file's name.
            EXPECT_STREQ(c.why, notView.what()) << c.name;
        }
    }
}

}  // namespace
}  // namespace duplora
