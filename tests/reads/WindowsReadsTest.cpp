// Many windows' reads counted in one pass against each window's reads read alone: the same
// rows, the same summary, the same failure, wherever the windows lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reads/ReadsFailure.h"
#include "reads/ReadsOptions.h"
#include "reads/ReadsPileup.h"
#include "reads/ReadsRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// Checks that counting the reads of many windows in one call gives what reading each window by
// itself gives. Windows are cut from a fixture's records, passed together to countWindowsReads,
// and each result is turned into rows by windowReadsRows; readWindowReads then does the same
// window alone. Both roads end in windowText, which flattens rows, summary or failure into one
// string, so a single string comparison covers success and failure alike. Results are matched to
// windows by index, so the counted vector must keep the order of the windows passed in.
MarksWindow windowAt(const std::string& record, const std::string& bases, long first) {
    // Positions count from 1, so a window near the end is cut short: first = size - 30 leaves 31
    // bases, not 80.
    const long length = std::min<long>(80, static_cast<long>(bases.size()) - first + 1);
    // The reference stretch takes one more base on each side where the record has one: a full
    // window at 101 covers 101 to 180 and carries bases 100 to 181, while one at 1 starts its
    // stretch at 1.
    const long from = std::max(1L, first - 1);
    const long last = std::min<long>(static_cast<long>(bases.size()), first + length);
    return {record, first, static_cast<int>(length),
            ReferenceBases{from, bases.substr(static_cast<std::size_t>(from - 1),
                                              static_cast<std::size_t>(last - from + 1)),
                           false}};
}

// The rows and the summary of a window, or its failure.
std::string windowText(const std::function<WindowReads()>& read) {
    // Only ReadsFailure becomes text; another exception leaves the function and fails the test.
    try {
        const WindowReads reads = read();
        const ReadsSummary& summary = reads.summary;
        return reads.bedMethyl + readsSummaryText(summary) + " off " +
               std::to_string(summary.callsOffReference) + " at " +
               std::to_string(summary.threshold);
    } catch (const ReadsFailure& failure) {
        // The test below counts failures by this prefix, so the two must change together.
        return "failure: " + failure.reason;
    }
}

struct SettingsCase {
    const char* what;
    std::optional<double> threshold;
    bool cpg;
    bool combineStrands;
};
const SettingsCase kSettings[] = {
    {"threshold 0.5", 0.5, false, false},
    {"estimated threshold", std::nullopt, false, false},
    {"CpGs", 0.5, true, false},
    {"combined strands", std::nullopt, false, true},
};

TEST(CountWindowsReads, EachWindowAsItsReadsReadAlone) {
    TempDir folder;
    const ManyReads fixture = manyReads(true);
    folder.write("genome.fa", fixture.fasta);
    const std::string bam = writeBam(folder, "reads", fixture.sam);
    // The fixed seed repeats the same orders on each run; the generator lives outside the loops,
    // so it moves on from one shuffle to the next.
    std::mt19937 shuffle(7);
    for (const SettingsCase& settingsCase : kSettings) {
        ReadsSettings settings;
        settings.filterThreshold = settingsCase.threshold;
        settings.cpg = settingsCase.cpg;
        settings.combineStrands = settingsCase.combineStrands;
        for (const auto& [record, bases] : fixture.records) {
            // Windows at every third base, overlapping, touching and apart, given in no order,
            // with one given twice and one that ends with the record.
            std::vector<MarksWindow> windows;
            for (long first = 1; first + 79 <= static_cast<long>(bases.size()); first += 3)
                windows.push_back(windowAt(record, bases, first));
            windows.push_back(windowAt(record, bases, 101));
            windows.push_back(windowAt(record, bases, static_cast<long>(bases.size()) - 30));
            std::shuffle(windows.begin(), windows.end(), shuffle);
            std::vector<CountedWindowReads> counted =
                countWindowsReads(bam, folder.file("genome.fa"), settings, windows);
            // Must stop the test on a mismatch, since the loop below indexes counted by window.
            ASSERT_EQ(windows.size(), counted.size());
            long failures = 0;
            for (std::size_t index = 0; index < windows.size(); ++index) {
                const MarksWindow& window = windows[index];
                const std::string together = windowText([&] {
                    // Each counted entry is moved from, so it can be turned into rows only once.
                    return windowReadsRows(std::move(counted[index]), settings, window);
                });
                const std::string alone = windowText([&] {
                    return readWindowReads(bam, folder.file("genome.fa"), settings, window);
                });
                failures += alone.starts_with("failure: ");
                EXPECT_EQ(alone, together) << settingsCase.what << ", " << record << ":"
                                           << window.firstPosition << " of " << windows.size();
            }
            // The short ML tag stops the windows of chrB that reach its read, only them.
            if (record == "chrB") {
                EXPECT_GT(failures, 0) << settingsCase.what;
            }
            // Two failures with equal text also compare equal, so more than half the windows must
            // give rows for the comparison to mean much.
            EXPECT_LT(failures, static_cast<long>(windows.size()) / 2) << settingsCase.what;
        }
    }
}

TEST(CountWindowsReads, AFileThatCannotBeUsedFailsEveryWindow) {
    TempDir folder;
    const ManyReads fixture = manyReads(false);
    folder.write("genome.fa", fixture.fasta);
    const std::string bam = writeBam(folder, "reads", fixture.sam);
    const std::string& bases = fixture.records.front().second;
    const std::vector<MarksWindow> windows{windowAt("chrZ", bases, 1),
                                           windowAt("chrZ", bases, 200)};
    // Called outside windowText: the failure has to come out later, window by window, from
    // windowReadsRows, as an exception here would end the test.
    std::vector<CountedWindowReads> counted =
        countWindowsReads(bam, folder.file("genome.fa"), ReadsSettings{}, windows);
    for (std::size_t index = 0; index < windows.size(); ++index)
        EXPECT_EQ(windowText([&] {
                      return readWindowReads(bam, folder.file("genome.fa"), ReadsSettings{},
                                             windows[index]);
                  }),
                  windowText([&] {
                      return windowReadsRows(std::move(counted[index]), ReadsSettings{},
                                             windows[index]);
                  }));
    // Equal texts alone could share a wrong reason, so the reason itself is checked once.
    EXPECT_NE(std::string::npos,
              windowText([&] {
                  return readWindowReads(bam, folder.file("genome.fa"), ReadsSettings{}, windows[0]);
              }).find("'chrZ' is not in its header"));
}

}  // namespace
}  // namespace duplora
