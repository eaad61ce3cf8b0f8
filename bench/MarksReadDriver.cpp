// One read of a marks file in a process of its own, for bench/build.sh to time and weigh:
//   MarksReadDriver FILE SEQUENCE FIRST LENGTH
// reads FILE as duplora-build does for a window of LENGTH bases of SEQUENCE from reference
// position FIRST (streamed, or through the tabix index beside a compressed file) and prints
// what it counted. With --generate FILE LINES it writes a bedMethyl file of that many lines
// instead, one base per line on chr1 from position 1, as modkit pileup lays them out; with
// --fasta FILE BASES a FASTA file of chr1 with that many bases; with --lines FILE it counts
// the lines of FILE by memchr over reads of the reader's size, the floor of any streamed read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Error.h"
#include "marks/MarkedRows.h"
#include "marks/MarksFile.h"

namespace {

int generate(const char* name, long lines) {
    std::FILE* file = std::fopen(name, "w");
    if (!file)
        return 1;
    static char buffer[1 << 20];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    for (long start = 0; start < lines; ++start) {
        const long coverage = start % 30;
        const long percent = (start * 37) % 101;
        std::fprintf(
            file,
            "chr1\t%ld\t%ld\tm\t%ld\t%c\t%ld\t%ld\t255,0,0\t%ld\t%ld.00\t%ld\t%ld\t0\t0\t0\t0\t0\n",
            start, start + 1, coverage, start % 2 ? '-' : '+', start, start + 1, coverage, percent,
            coverage * percent / 100, coverage - coverage * percent / 100);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

int generateFasta(const char* name, long bases) {
    std::FILE* file = std::fopen(name, "w");
    if (!file)
        return 1;
    static char buffer[1 << 20];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    std::fputs(">chr1 generated\n", file);
    constexpr char kPattern[] = "GATTACA";
    for (long index = 0; index < bases; ++index) {
        std::fputc(kPattern[index % 7], file);
        if (index % 60 == 59 || index == bases - 1)
            std::fputc('\n', file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

int countLines(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file)
        return 1;
    static char buffer[1 << 20];
    long lines = 0;
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        for (const char* at = buffer;
             (at = static_cast<const char*>(std::memchr(at, '\n', buffer + count - at))); ++at)
            ++lines;
    std::fclose(file);
    std::printf("%ld lines\n", lines);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--generate")
        return generate(argv[2], std::atol(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--fasta")
        return generateFasta(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::string(argv[1]) == "--lines")
        return countLines(argv[2]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: MarksReadDriver FILE SEQUENCE FIRST LENGTH\n");
        return 2;
    }
    duplora::MarksWindow window{argv[2], std::atol(argv[3]), std::atoi(argv[4]), {}};
    duplora::MarkedRows rows(window.firstPosition, window.length);
    try {
        duplora::MarksFileReport report =
            duplora::readMarksFile(argv[1], duplora::MarksSettings{}, window, rows);
        std::printf("%ld lines read, %ld marks placed, %ld below the thresholds\n",
                    report.count.linesRead, report.count.marksPlaced, report.count.belowThresholds);
    } catch (const duplora::MarksFileFailure& failure) {
        std::printf("%s: %s\n", failure.where.c_str(), failure.reason.c_str());
        return 1;
    } catch (const duplora::Error& error) {
        std::printf("error %d\n", error.number());
        return 1;
    }
    return 0;
}
