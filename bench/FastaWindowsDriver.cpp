// Many windows of one FASTA file read in one process, as a batch of regions reads them, for
// bench/fasta-index.sh to set beside `samtools faidx -r`: each line of the regions file
// (samtools region syntax) is read as FILE:REGION through the sequence import's reader.
// Prints the number of windows and of bases read.
//   FastaWindowsDriver genome.fa regions.txt
#include <cstdio>
#include <fstream>
#include <string>

#include "core/Error.h"
#include "files/SequenceRecord.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: FastaWindowsDriver FASTA REGIONS\n", stderr);
        return 2;
    }
    std::ifstream regions(argv[2]);
    std::string region;
    long windows = 0;
    long long bases = 0;
    try {
        while (std::getline(regions, region)) {
            duplora::SequenceRecord record =
                duplora::openSequenceRecord(std::string(argv[1]) + ":" + region);
            bases += static_cast<long long>(
                record.readBases(record.firstPosition, record.positionCount()).size());
            ++windows;
        }
    } catch (const duplora::Error& error) {
        std::fprintf(stderr, "error %d at %s\n", error.number(), region.c_str());
        return 1;
    }
    std::printf("%ld windows, %lld bases\n", windows, bases);
    return 0;
}
