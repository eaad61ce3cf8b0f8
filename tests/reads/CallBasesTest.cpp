// bedMethyl calls checked against the reference: a call belongs on the base its code
// modifies, so calls that are not there mean the files do not fit together.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportProcess.h"
#include "builder/BuildRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Calls of the code at the given 0-based starts, on + at each even start and on - at each odd
// one: on the CpG sequence (C at odd positions) every one of them sits on its modified base.
std::string callsAt(const std::vector<long>& starts, const char* code = "m") {
    std::string text;
    for (long start : starts)
        text += methylLine(start, code, start % 2 ? "-" : "+", 9, "90.00");
    return text;
}

// Calls each on the other strand than callsAt puts them: every one off its base.
std::string offCallsAt(const std::vector<long>& starts) {
    std::string text;
    for (long start : starts)
        text += methylLine(start, "m", start % 2 ? "+" : "-", 9, "90.00");
    return text;
}

std::vector<long> startsFrom(long first, int count) {
    std::vector<long> starts;
    for (int index = 0; index < count; ++index)
        starts.push_back(first + index);
    return starts;
}

TEST(BuildCallBases, CallsOnTheWrongBaseStopTheRun) {
    struct MismatchCase {
        const char* name;
        std::string calls;
        std::vector<std::string> options;
        const char* reason;
    };
    // The same calls written 1-based, as a hand-made file may have them: every start one on.
    std::string oneBased;
    for (long start : startsFrom(20, 20))
        oneBased += methylLine(start + 1, "m", start % 2 ? "-" : "+", 9, "90.00");
    const MismatchCase cases[] = {
        {"1-based starts",
         oneBased,
         {},
         "20 of its 20 calls of code m in the window are on a base that is not the modified base "
         "(C on the + strand, G on the -)"},
        {"2 of 19 off",
         callsAt(startsFrom(20, 17)) + offCallsAt({41, 42}),
         {},
         "2 of its 19 calls of code m in the window are on a base that is not the modified base "
         "(C on the + strand, G on the -)"},
        {"6mA calls on a sequence of Cs and Gs",
         callsAt(startsFrom(20, 4), "a"),
         {"--code", "a"},
         "4 of its 4 calls of code a in the window are on a base that is not the modified base "
         "(A on the + strand, T on the -)"},
    };
    for (const MismatchCase& c : cases) {
        TempDir folder;
        std::vector<std::string> arguments = {folder.write("cpg.seq", cpgSequenceFile())};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"--marks", folder.write("calls.bed", c.calls), "-o",
                                           folder.file("v.dpl")});
        BuildRun run = runBuild(arguments);
        EXPECT_EQ(1, run.status) << c.name;
        EXPECT_EQ("duplora-build: '" + folder.file("calls.bed") + "': " + c.reason +
                      ": the reference, the record name or the coordinates (0- or 1-based) do "
                      "not match the calls\n",
                  run.err)
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder.file("v.dpl"))) << c.name;
    }
}

TEST(BuildCallBases, ATenthOffIsCountedAndTheViewWritten) {
    struct TenthCase {
        const char* name;
        std::string calls;
        const char* summary;
    };
    const TenthCase cases[] = {
        {"1 of 10", callsAt(startsFrom(20, 9)) + offCallsAt({41}),
         "10 lines read, 10 marks placed, 0 outside the window, 0 below the thresholds, 0 in "
         "conflict, 1 call on a base that is not the modified base\n"},
        {"2 of 20", callsAt(startsFrom(20, 18)) + offCallsAt({41, 42}),
         "20 lines read, 20 marks placed, 0 outside the window, 0 below the thresholds, 0 in "
         "conflict, 2 calls on a base that is not the modified base\n"},
        // Calls beyond the bases read around the window cannot be checked; a code of no known
        // base is not checked either.
        {"off-base calls far outside and of an unknown code",
         callsAt({20}) + offCallsAt({300, 301, 500}) + methylLine(21, "x", "+", 9, "90"),
         "5 lines read, 1 mark placed, 3 outside the window, 0 below the thresholds, 0 in "
         "conflict, 1 line of other codes\n"},
    };
    for (const TenthCase& c : cases) {
        TempDir folder;
        BuildRun run = runBuild({folder.write("cpg.seq", cpgSequenceFile()), "--marks",
                                 folder.write("calls.bed", c.calls), "-o", "-"});
        EXPECT_EQ(0, run.status) << c.name << run.err;
        EXPECT_NE(std::string::npos, run.err.find("(bedMethyl): " + std::string(c.summary)))
            << c.name << run.err;
    }
}

// The check holds for calls read through a tabix index as for a streamed file.
TEST(BuildCallBases, CallsReadThroughAnIndexAreCheckedToo) {
    std::optional<std::string> bgzip = findTool("bgzip");
    std::optional<std::string> tabix = findTool("tabix");
    ASSERT_TRUE(bgzip && tabix) << "bgzip and tabix are needed (Debian package tabix)";
    TempDir folder;
    const std::string dir = folder.path().string();
    folder.write("cpg.seq", cpgSequenceFile());
    folder.write("calls.bed", offCallsAt(startsFrom(0, 100)));
    ASSERT_EQ(0, runProcess(*bgzip, {"calls.bed"}, dir).status);
    ASSERT_EQ(0, runProcess(*tabix, {"-p", "bed", "calls.bed.gz"}, dir).status);
    BuildRun run = runBuild({folder.file("cpg.seq"), "--start", "11", "--marks",
                             folder.file("calls.bed.gz"), "-o", folder.file("v.dpl")});
    EXPECT_EQ(1, run.status);
    // The window 11 to 90 and the base on either side: 82 calls, every one off its base.
    EXPECT_EQ("duplora-build: '" + folder.file("calls.bed.gz") +
                  "': 82 of its 82 calls of code m in the window are on a "
                  "base that is not the modified base (C on the + strand, G on the -): the "
                  "reference, the record name or the coordinates (0- or 1-based) do not match the "
                  "calls\n",
              run.err);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "v.dpl"));
}

}  // namespace
}  // namespace duplora
