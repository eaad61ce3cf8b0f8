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

// A GCG file of 100 bases, CG over and over: each odd position is the C of a CpG, each even
// one the G, so that calls on + belong at odd positions and calls on - at even ones.
std::string cpgSequenceFile();

// A bedMethyl line of sequence "s" as modkit pileup writes it, 18 columns, for the base at
// the 0-based start.
std::string methylLine(long start, const char* code, const char* strand, long coverage,
                       const char* percent);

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
