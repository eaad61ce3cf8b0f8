#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "ReachOptionsMenu.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSequence = "Sequence in a folder with an accent\r\n"
                                  "  séq.seq  Length: 8  Check: 1  ..\r\n"
                                  "       1  acgtacgt\r\n";

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A user whose folder and file names hold accents types them as they are: the import finds
// the file, the save and the plot write beside it under the names the system shows, the
// messages name them as on the disk, and the saved view loads again.
TEST(FileNamesE2e, AccentedFolderAndFileImportSavePlotAndLoad) {
    TempDir folder;
    fs::create_directory(folder.path() / "résultats");
    std::ofstream(folder.path() / "résultats" / "séq.seq", std::ios::binary) << kSequence;
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    {
        PtyProgram program(options);
        ASSERT_TRUE(reachOptionsMenu(program, "résultats/séq.seq"));
        program.type("4\r");
        ASSERT_TRUE(program.waitFor("File name: (* résultats/SéQ.DPL *)?"));
        program.type("\r");
        ASSERT_TRUE(program.waitFor(" The file, résultats/SéQ.DPL, has been saved."));
        program.type("k");
        ASSERT_TRUE(program.waitForCursor(16, 17, true));
        program.type("2\r");
        ASSERT_TRUE(program.waitFor("or <ESC> to return to the Options Menu."));
        program.type("F");
        ASSERT_TRUE(program.waitFor("File name: (* résultats/SéQ.HPG *)?"));
        program.type("\r");
        ASSERT_TRUE(program.waitForCursor(16, 17, true));
        program.type("5\r");
        ASSERT_TRUE(program.waitForExit().has_value());
    }
    EXPECT_EQ(0u, fileBytes(folder.path() / "résultats" / "SéQ.DPL").rfind("\"ACGTACGT\"\r\n", 0));
    EXPECT_EQ(0u, fileBytes(folder.path() / "résultats" / "SéQ.HPG").rfind("IN;SP1;", 0));

    PtyProgram program(options);
    ASSERT_TRUE(program.waitFor("Choose:   (1  or  2)"));
    program.type("2");
    ASSERT_TRUE(program.waitFor("Load which DUPLORA file?"));
    program.type("résultats/SéQ.DPL\r");
    ASSERT_TRUE(program.waitForRow(16, "Choose action:"));
    EXPECT_FALSE(program.waitFor("not found", std::chrono::milliseconds{0}));
}

// In a Latin-1 locale the names on the disk are Latin-1: é typed in a Latin-1 terminal is
// one byte there, and the file the save makes beside the sequence is spelt so.
TEST(FileNamesE2e, Latin1LocaleSpellsNamesInLatin1) {
    TempDir locales;
    std::string command = "localedef -i en_US -f ISO-8859-1 '" +
                          (locales.path() / "en_US.ISO-8859-1").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] int made = std::system(command.c_str());
    if (!fs::exists(locales.path() / "en_US.ISO-8859-1"))
        GTEST_SKIP() << "localedef could not make a Latin-1 locale (Debian package locales)";
    TempDir folder;
    std::ofstream(folder.path() / "s\xE9q.seq", std::ios::binary) << kSequence;
    ProgramOptions options;
    options.workingDirectory = folder.path().string();
    options.environment = {"LANG=en_US.ISO-8859-1", "LOCPATH=" + locales.path().string()};
    options.latin1 = true;
    PtyProgram program(options);
    ASSERT_TRUE(reachOptionsMenu(program, "s\xE9q.seq"));
    program.type("4\r");
    ASSERT_TRUE(program.waitFor("File name: (* SéQ.DPL *)?"));
    program.type("\r");
    ASSERT_TRUE(program.waitFor(" The file, SéQ.DPL, has been saved."));
    program.type("k");
    ASSERT_TRUE(program.waitForCursor(16, 17, true));
    program.type("5\r");
    auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << *status;
    EXPECT_EQ(0u, fileBytes(folder.path() / "S\xE9Q.DPL").rfind("\"ACGTACGT\"\r\n", 0));
}

}  // namespace
}  // namespace duplora
