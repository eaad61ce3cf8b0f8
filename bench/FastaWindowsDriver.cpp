// Many windows of one FASTA file read in one process, as a batch of regions reads them, for
// bench/fasta-index.sh to set beside `samtools faidx -r`. Each line of the regions file is
// NAME:BEGIN-END (1-based, inclusive). Bare, each is read as FILE:REGION through the
// sequence import's reader, file opened and index looked through every time; with
// --one-open each record is found through its index once and its windows read from it.
// Prints the number of windows and of bases read.
//   FastaWindowsDriver [--one-open] genome.fa regions.txt
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "core/Error.h"
#include "sequences/CompressedByteSource.h"
#include "files/FileAccess.h"
#include "sequences/IndexedFastaReader.h"
#include "sequences/SequenceRecord.h"

int main(int argc, char** argv) {
    using namespace duplora;
    const bool oneOpen = argc == 4 && std::string(argv[1]) == "--one-open";
    if (argc != 3 && !oneOpen) {
        std::fputs("usage: FastaWindowsDriver [--one-open] FASTA REGIONS\n", stderr);
        return 2;
    }
    const std::string path = argv[argc - 2];
    std::ifstream regions(argv[argc - 1]);
    std::string region;
    long windows = 0;
    long long bases = 0;
    try {
        std::optional<InputFile> file;
        std::optional<IndexedFastaRecord> record;
        while (std::getline(regions, region)) {
            ++windows;
            if (!oneOpen) {
                SequenceRecord whole = openSequenceRecord(path + ":" + region);
                bases += static_cast<long long>(
                    whole.readBases(whole.firstPosition, whole.positionCount()).size());
                continue;
            }
            const std::size_t colon = region.rfind(':');
            const std::size_t dash = region.find('-', colon);
            const std::string name = region.substr(0, colon);
            if (!record || record->recordName() != name) {
                if (!file)
                    file.emplace(path, NameForm::System);
                record = openIndexedFastaRecord(*file, path,
                                                compressionOf(*file) == Compression::Bgzip, name);
                if (!record) {
                    std::fputs("no index to read through\n", stderr);
                    return 1;
                }
            }
            const long long begin = std::stoll(region.substr(colon + 1, dash - colon - 1));
            const long long end = std::stoll(region.substr(dash + 1));
            bases += static_cast<long long>(record->readBases(begin - 1, end).size());
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "error %d at %s\n", error.number(), region.c_str());
        return 1;
    }
    std::printf("%ld windows, %lld bases\n", windows, bases);
    return 0;
}
