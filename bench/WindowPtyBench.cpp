// The time from Enter at the window's start to the window of 80 bases on the screen, in the
// real program in an 80x25 pseudo-terminal read through libvterm, for a record named on the
// command line: the program is started with FILE:RECORD, the start typed once "Begin" is
// shown, and the clock runs from the Enter to the bases read on the screen. Prints the
// median of the runs and the largest peak resident memory of the program, for
// bench/window.sh to set beside samtools faidx.
//
// Usage: WindowPtyBench FILE:RECORD START BASES [runs]   (BASES: the 80 bases expected)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PtyProgram.h"

namespace duplora {
namespace {

using Clock = std::chrono::steady_clock;

int run(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: WindowPtyBench FILE:RECORD START BASES [runs]\n", stderr);
        return 2;
    }
    const std::string name = argv[1];
    const std::string start = argv[2];
    const std::string bases = argv[3];
    const int runs = argc > 4 ? std::atoi(argv[4]) : 9;
    std::vector<double> milliseconds;
    long peakKilobytes = 0;
    for (int index = 0; index < runs; ++index) {
        ProgramOptions options;
        options.arguments = {DUPLORA_PROGRAM, name};
        PtyProgram program(options);
        if (!program.waitFor("                Begin (* ")) {
            std::fprintf(stderr, "no window dialogue:\n%s\n", program.screenDump().c_str());
            return 1;
        }
        program.type(start);
        program.drain();
        const Clock::time_point enter = Clock::now();
        program.type("\r");
        if (!program.waitFor(bases)) {
            std::fprintf(stderr, "no window:\n%s\n", program.screenDump().c_str());
            return 1;
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - enter).count());
        program.type("Y");
        program.waitForRow(16, "Choose action:");
        program.type("5\r");
        program.waitForExit();
        peakKilobytes = std::max(peakKilobytes, program.peakMemoryKilobytes());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%.3f %ld\n", milliseconds[milliseconds.size() / 2], peakKilobytes);
    return 0;
}

}  // namespace
}  // namespace duplora

int main(int argc, char** argv) {
    return duplora::run(argc, argv);
}
