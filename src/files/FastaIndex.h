#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "files/Htslib.h"

namespace duplora {

// htslib's index of a FASTA file: the .fai beside it (and, for bgzip, the .gzi), made there
// under temporary names first when missing or older than the file and the folder can take
// it. Nothing when there is none to load (a folder that cannot be written, a file htslib
// cannot index).
FaidxHandle loadFastaIndex(const std::string& path, bool bgzip);

// A record's line of the .fai beside the file: its first base's byte offset and the bases
// and bytes of its lines.
struct FastaIndexEntry {
    std::int64_t offset = 0;
    std::int64_t lineBases = 0;
    std::int64_t lineBytes = 0;
};

// The line of the .fai beside the file that names the record; nothing when there is none.
std::optional<FastaIndexEntry> readFastaIndexEntry(const std::string& path,
                                                   const std::string& name);

// Whether htslib can fetch from the record: it divides by the bases of a line.
bool isUsable(const FastaIndexEntry& entry);

}  // namespace duplora
