// A streamed marks file read once for many windows: each line kept once however many windows
// it reaches, and each window given exactly the lines a scan of them all would give it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "marks/MarksFile.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

TEST(KeptMarksLines, EachWindowHasTheLinesAScanGivesIt) {
    // Short lines and long ones (some spanning the whole record), on two sequences and one
    // no window is on; windows overlapping and apart, some beyond every line.
    std::mt19937 draw(3);
    std::string text = "# lines\n";
    struct Line {
        std::string sequence;
        long first;
        long last;
    };
    std::vector<Line> written;
    for (int index = 0; index < 3000; ++index) {
        const char* sequence = index % 7 == 0 ? "chrQ" : index % 2 ? "chrA" : "chrB";
        const long start = static_cast<long>(draw() % 100000);
        const long length = index % 50 == 0 ? 100000 : index % 5 == 0 ? 1 + draw() % 3000
                                                                     : 1 + draw() % 20;
        text += std::string(sequence) + "\t" + std::to_string(start) + "\t" +
                std::to_string(start + length) + "\tmajor:C\t0\t+\n";
        written.push_back({sequence, start + 1, start + length});
    }
    TempDir folder;
    const std::string name = folder.write("marks.bed", text);
    std::vector<MarksWindow> windows;
    for (int index = 0; index < 2000; ++index)
        windows.push_back({index % 2 ? "chrA" : "chrB", 1 + static_cast<long>(draw() % 200100),
                           80, {}});
    const WindowMarksLines kept = readMarksForWindows(name, MarksSettings{}, windows);
    EXPECT_EQ(3001, kept.report.count.linesRead);
    std::vector<long> keptNumbers;
    for (const KeptMarksLine& line : kept.lines)
        keptNumbers.push_back(line.number);
    std::vector<long> reachingAny;
    for (std::size_t index = 0; index < written.size(); ++index) {
        bool reaches = false;
        for (const MarksWindow& window : windows)
            reaches = reaches || (window.sequenceName == written[index].sequence &&
                                  written[index].first <= window.firstPosition + 81 &&
                                  written[index].last >= window.firstPosition - 2);
        if (reaches)
            reachingAny.push_back(static_cast<long>(index) + 2);
    }
    EXPECT_EQ(reachingAny, keptNumbers) << "each line reaching a window kept once, in order";
    for (const MarksWindow& window : windows) {
        std::vector<long> expected;
        for (std::size_t index = 0; index < written.size(); ++index)
            if (window.sequenceName == written[index].sequence &&
                written[index].first <= window.firstPosition + 81 &&
                written[index].last >= window.firstPosition - 2)
                expected.push_back(static_cast<long>(index) + 2);
        std::vector<long> found;
        for (const KeptMarksLine* line : kept.linesOf(window))
            found.push_back(line->number);
        EXPECT_EQ(expected, found) << window.sequenceName << ":" << window.firstPosition;
    }
}

}  // namespace
}  // namespace duplora
