#pragma once
#include <optional>
#include <string>

#include "sequences/SequenceRecord.h"

namespace duplora {

class InputFile;

// Whether a FASTA file is read through its index. Tests ask for Never to try the streaming
// road on files in folders they can write.
enum class FastaIndexUse { WhereItCan, Never };

// Opens a FASTA record through htslib: the first, or the one a typed record names in the
// samtools region syntax, or that stretch of it. A plain or bgzip file is read through its
// .fai (and .gzi), which is made beside it when missing or older than the file and the
// folder can take it; otherwise (gzip, a folder that cannot be written, a file htslib cannot
// index) the file is read from the start, once to learn the record's positions and again up
// to each window, stopping as soon as it has what it needs. Positions count every printing
// character of the sequence lines, as samtools faidx does; the nucleotide letters among them
// are the bases. Error 53 when no record has that name or the stretch lies beyond the
// record; 57 for a damaged file.
// A file whose first line ends with a carriage return alone has its lines so ended.
SequenceRecord openFastaRecord(const std::string& path, const std::optional<std::string>& record,
                               FastaIndexUse use = FastaIndexUse::WhereItCan);

// The same from the file already open as path, which is read from that descriptor; path
// names the index beside it (and the file itself for gzip, which htslib reopens, as each
// window read by streaming reopens it).
SequenceRecord openFastaRecord(InputFile& file, const std::string& path,
                               const std::optional<std::string>& record,
                               FastaIndexUse use = FastaIndexUse::WhereItCan);

}  // namespace duplora
