#include "reads/ReadsRun.h"

#include <sstream>

#include <gtest/gtest.h>

#include "export/ExportProcess.h"

namespace duplora {

std::string writeBam(const TempDir& folder, const std::string& name, const std::string& sam) {
    const std::string samName = folder.write(name + ".sam", sam);
    const std::string bamName = folder.file(name + ".bam");
    const std::string dir = folder.path().string();
    ProcessResult sorted = runProcess("/usr/bin/samtools", {"sort", "-o", bamName, samName}, dir);
    EXPECT_EQ(0, sorted.status) << sorted.err;
    ProcessResult indexed = runProcess("/usr/bin/samtools", {"index", bamName}, dir);
    EXPECT_EQ(0, indexed.status) << indexed.err;
    return bamName;
}

std::map<PileupKey, PileupRow> pileupRows(const std::string& bedMethyl) {
    std::map<PileupKey, PileupRow> rows;
    std::istringstream lines(bedMethyl);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t'))
            columns.push_back(field);
        EXPECT_EQ(18u, columns.size()) << line;
        if (columns.size() != 18)
            continue;
        EXPECT_EQ(std::to_string(std::stol(columns[1]) + 1), columns[2]) << line;
        EXPECT_EQ(columns[1], columns[6]) << line;
        EXPECT_EQ(columns[2], columns[7]) << line;
        EXPECT_EQ(columns[4], columns[9]) << line;
        EXPECT_EQ("255,0,0", columns[8]) << line;
        PileupRow row{std::stol(columns[9]),  columns[10],
                      std::stol(columns[11]), std::stol(columns[12]),
                      std::stol(columns[13]), std::stol(columns[14]),
                      std::stol(columns[15]), std::stol(columns[16]),
                      std::stol(columns[17])};
        rows[{std::stol(columns[1]), columns[5][0], columns[3]}] = row;
    }
    return rows;
}

BuildRun runPileup(const TempDir& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--pileup-out", "-", "-o", folder.file("view.dpl")});
    return runBuild(all);
}

}  // namespace duplora
