#pragma once
#include <optional>
#include <string>

#include "files/SequenceRecord.h"

namespace duplora {

class InputFile;

// Opens a record of a plain (bgzip false) or bgzip FASTA file through the index beside it,
// as samtools faidx reads it: the file already open is read at the offsets the .fai gives,
// and the .fai is looked through once; each window is read later at its own offsets, from a
// descriptor of the file that the record keeps. The index is made, or made again, when it is
// missing, older than the file, or found lying (a .fai line whose numbers do not fit the
// file, a .gzi that does not match it, a record whose header is not where the .fai puts
// it), if the folder can take it. Nothing when there is still no index to trust: the caller
// then streams the file. Errors as openFastaRecord.
std::optional<SequenceRecord> openIndexedFastaRecord(InputFile& file, const std::string& path,
                                                     bool bgzip,
                                                     const std::optional<std::string>& typed);

}  // namespace duplora
