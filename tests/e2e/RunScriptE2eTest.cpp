// scripts/run.sh as a user starts it from a folder of their own: the program runs in that
// folder, and a second run builds nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PtyProgram.h"
#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Both tests run the script by its full path from a temporary folder, with the same two
// environment settings. The first collects the output of two runs; the second drives the program
// on a pseudo-terminal until it asks for a start base.
constexpr const char* kRunScript = DUPLORA_SOURCE_DIR "/scripts/run.sh";

std::vector<std::string> runScriptEnvironment() {
    const char* path = std::getenv("PATH");
    return {std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
            "DUPLORA_BUILD_DIR=" DUPLORA_BINARY_DIR};
}

TEST(RunScript, ASecondRunBuildsNothing) {
    TempDir folder;
    std::vector<std::string> words = runScriptEnvironment();
    // env takes the NAME=value words first and the command after them, so the script has to follow
    // the settings.
    words.insert(words.end(), {kRunScript, "--version"});
    // Only the second run is checked for build output, since the first may have to build.
    for (int run = 1; run <= 2; ++run) {
        const ProcessResult result = runProcess("/usr/bin/env", words, folder.path().string());
        ASSERT_EQ(0, result.status) << result.out << result.err;
        EXPECT_NE(std::string::npos, result.out.find("duplora 1.0\n")) << result.out;
        if (run == 2) {
            EXPECT_EQ(std::string::npos, result.out.find("Building")) << result.out;
            EXPECT_EQ(std::string::npos, result.out.find("Linking")) << result.out;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(RunScript, TakesFileNamesFromTheCallersFolder) {
    TempDir folder;
    std::filesystem::create_directory(folder.path() / "data");
    folder.write("data/x59796.fa", ">X59796 a record\nGATTACAGATTACAGATTACA\n");
    ProgramOptions options;
    options.arguments = {kRunScript, "x59796.fa"};
    // The name typed is relative and the file lies in data, so it is found only from there.
    options.workingDirectory = (folder.path() / "data").string();
    options.environment = runScriptEnvironment();
    PtyProgram program(options);
    // Two minutes leave time for a build before the program starts.
    ASSERT_TRUE(program.waitFor("Begin (* 1 *)", std::chrono::seconds(120)));
    EXPECT_NE(std::string::npos, program.screenDump().find("X59796 a record"))
        << program.screenDump();
}

}  // namespace
}  // namespace duplora
