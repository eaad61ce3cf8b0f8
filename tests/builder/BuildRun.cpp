/*
 * Runs the build command inside the test process and gives tests small input texts and checks on
 * the output. A test writes an input text to a file, passes its arguments to runBuild and hands
 * the captured output to rowsAre, which splits it through viewRecords before comparing. No state
 * is kept between calls.
 */
#include "builder/BuildRun.h"

#include <sstream>

#include "builder/BuildCommand.h"

namespace duplora {

BuildRun runBuild(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    BuildRun run;
    run.status = runBuildCommand(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::string demoSequenceFile() {
    std::string bases;
    // Fifteen repeats make 105 bases, which the resize cuts to 100.
    while (bases.size() < 100)
        bases += "gattaca";
    bases.resize(100);
    return "Demo sequence of 100 bases\r\n"
           "  demo.seq  Length: 100  Check: 1234  ..\r\n"
           "       1  " +
           bases.substr(0, 50) +
           "\r\n"
           "      51  " +
           bases.substr(50) + "\r\n";
}

std::string cpgSequenceFile() {
    std::string text = "CpG sequence of 100 bases\r\n  cpg.seq  Length: 100  Check: 1  ..\r\n";
    for (int line = 0; line < 2; ++line) {
        text += "  ";
        for (int word = 0; word < 5; ++word)
            text += " cgcgcgcgcg";
        text += "\r\n";
    }
    return text;
}

// Base 11 is letter 10 % 7 = 3 of the pattern, hence the start at TACA. The header's extern gives
// this constant external linkage, which a const would otherwise lack.
const char* const kDemoWindow =
    "TACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTAC";

std::string methylLine(long start, const char* code, const char* strand, long coverage,
                       const char* percent) {
    std::string from = std::to_string(start);
    std::string to = std::to_string(start + 1);
    std::string cov = std::to_string(coverage);
    return "s\t" + from + "\t" + to + "\t" + code + "\t" + cov + "\t" + strand + "\t" + from +
           "\t" + to + "\t255,0,0\t" + cov + "\t" + percent + "\t3\t2\t0\t0\t1\t0\t0\n";
}

std::vector<std::string> viewRecords(const std::string& bytes) {
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        // The length check comes first: a lone quote would pass as both opening and closing quote,
        // and the length below would wrap around.
        if (end == std::string::npos || end - start < 2 || bytes[start] != '"' ||
            bytes[end - 1] != '"')
            return {};
        records.push_back(bytes.substr(start + 1, end - start - 2));
        start = end + 2;
    }
    if (records.size() != 10)
        return {};
    return records;
}

testing::AssertionResult rowsAre(const std::string& bytes, const std::vector<Cell>& cells) {
    std::vector<std::string> records = viewRecords(bytes);
    if (records.empty())
        return testing::AssertionFailure() << "not a view file: " << testing::PrintToString(bytes);
    std::string differences;
    for (int row = 1; row <= 8; ++row) {
        std::string expected(80, ' ');
        // Rows must be 1 to 8, or the cell is never compared, and columns 1 to 80, or the index
        // leaves the string.
        for (const Cell& cell : cells)
            if (cell.row == row)
                expected[static_cast<std::size_t>(cell.column - 1)] = cell.symbol;
        // Records are expected without trailing blanks. In a blank row the search gives npos, and
        // npos + 1 is 0, so the whole string is erased.
        expected.erase(expected.find_last_not_of(' ') + 1);
        // Two records, the bases and the label, precede the rows: row 1 is records[2] and row 8 is
        // records[9].
        const std::string& actual = records[static_cast<std::size_t>(row + 1)];
        if (actual != expected)
            differences += "\n  row " + std::to_string(row) + ": \"" + actual + "\", expected \"" +
                           expected + "\"";
    }
    if (differences.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "rows differ:" << differences;
}

}  // namespace duplora
