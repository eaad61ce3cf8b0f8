#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace duplora {

// How a run of duplora-build's command ended, run in this process.
struct BuildRun {
    int status = -1;
    std::string out;
    std::string err;
};

BuildRun runBuild(const std::vector<std::string>& arguments);

// A GCG file of 100 bases, GATTACA over and over; base n of it is reference position n.
std::string demoSequenceFile();
// Its bases 11 to 90, the window of --start 11.
extern const char* const kDemoWindow;

// A symbol expected in a view: row 1 to 8, column 1 to 80.
struct Cell {
    int row;
    int column;
    char symbol;
};

// The ten records of a view file's bytes, without their quotes; an empty list when the bytes
// are not ten quoted lines ended by CR LF.
std::vector<std::string> viewRecords(const std::string& bytes);

// Whether the eight rows of a view file hold exactly these symbols and nothing else, row by
// row; a failure names every row that differs.
testing::AssertionResult rowsAre(const std::string& bytes, const std::vector<Cell>& cells);

}  // namespace duplora
