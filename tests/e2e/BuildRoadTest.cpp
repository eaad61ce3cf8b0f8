#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PtyProgram.h"
#include "export/ExportProcess.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// 100 bases, GATTACA over and over but for a C at base 10, a G at 20 and a C at 30, where
// the calls are; the window from base 1 takes the first 80.
constexpr const char* kSequence =
    "Build road sequence\r\n"
    "  road.seq  Length: 100  Check: 1  ..\r\n"
    "       1  gattacagac tacagattag agattacagc ttacagatta cagattacag\r\n"
    "      51  attacagatt acagattaca gattacagat tacagattac agattacaga\r\n";

constexpr const char* kWindow =
    "GATTACAGACTACAGATTAGAGATTACAGCTTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGAT";

// modkit pileup lines: base 10 forward strand 90 % modified (closed circle), base 20 reverse
// strand 30 % (open circle), base 30 forward strand 10 % (nothing).
constexpr const char* kBedMethyl =
    "road\t9\t10\tm\t20\t+\t9\t10\t255,0,0\t20\t90.00\t18\t2\t0\t0\t0\t0\t0\n"
    "road\t19\t20\tm\t20\t-\t19\t20\t255,0,0\t20\t30.00\t6\t14\t0\t0\t0\t0\t0\n"
    "road\t29\t30\tm\t20\t+\t29\t30\t255,0,0\t20\t10.00\t2\t18\t0\t0\t0\t0\t0\n";

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(BuildRoad, ABuiltViewLoadsInDuploraAndDrawsWithExport) {
    TempDir folder;
    const std::string dir = folder.path().string();
    folder.write("road.seq", kSequence);
    folder.write("calls.bed", kBedMethyl);
    ProcessResult built = runProcess(DUPLORA_BUILD_PROGRAM,
                                     {"road.seq", "--marks", "calls.bed", "-o", "road.dpl"}, dir);
    ASSERT_EQ(0, built.status) << built.err;

    {
        ProgramOptions options;
        options.workingDirectory = dir;
        PtyProgram program(options);
        ASSERT_TRUE(program.waitFor("Choose:   (1  or  2)"));
        program.type("2");
        ASSERT_TRUE(program.waitFor("Load which DUPLORA file?"));
        program.type("road.dpl\r");
        ASSERT_TRUE(program.waitFor("Choose action:"));
        program.type("3\r");
        ASSERT_TRUE(program.waitFor(" (F)   Forward Strand Editing"));
        program.type("F");
        // The strand, then its rows: beside, backbone, the major groove with the circle under
        // base 10, the minor groove.
        EXPECT_TRUE(program.waitFor(
            [&] {
                return program.rowText(10) == kWindow && program.rowText(13).empty() &&
                       program.rowText(16).empty() && program.rowText(19) == "         C" &&
                       program.rowText(22).empty();
            },
            "the built rows in the symbol editor"));
        program.press(Key::Esc);
        ASSERT_TRUE(program.waitFor(" (F)   Forward Strand Editing"));
        program.press(Key::Esc);
        ASSERT_TRUE(program.waitFor("Choose action:"));
        program.type("5\r");
        std::optional<ExitStatus> status = program.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->exitedWith(0)) << *status;
    }

    ProcessResult plot = runProcess(DUPLORA_EXPORT_PROGRAM, {"road.dpl", "road.hpg"}, dir);
    ASSERT_EQ(0, plot.status) << plot.err;
    const std::string instructions = folder.read("road.hpg");
    // Two circles, one on each strand; only the closed one is filled (the wedge WG).
    EXPECT_EQ(2u, occurrences(instructions, "CI55;")) << instructions;
    EXPECT_EQ(1u, occurrences(instructions, "WG55,0,360;")) << instructions;
    ProcessResult figure = runProcess(DUPLORA_EXPORT_PROGRAM, {"road.dpl", "road.svg"}, dir);
    ASSERT_EQ(0, figure.status) << figure.err;
    EXPECT_NE(std::string::npos, folder.read("road.svg").find("<svg"));
}

}  // namespace
}  // namespace duplora
