#pragma once
#include <string>

#include "sequences/Htslib.h"

namespace duplora {

// Stops the reading of a BAM or CRAM file when an index htslib would look for beside it
// (NAME.bai, NAME.csi, NAME.crai, or NAME less its extension with one of those) is there but
// is not a regular file: htslib would wait on a pipe for ever.
void checkReadsIndexes(const std::string& name);

// The index htslib would take for a BAM or CRAM file, looked for in its order (NAME.csi, NAME
// less its extension with .csi, then the same with .bai; NAME.crai and the same for a CRAM
// file), or empty when there is none. Raises ReadsFailure, saying to run samtools index
// again, when it is older than the file: its offsets are those of an earlier file and would
// find other reads or none.
std::string freshReadsIndex(const std::string& name, bool cram);

// Stops the reading of a BAM or CRAM file that lacks its end-of-file block (BGZF's, or CRAM's
// end-of-file container): it was cut short, and would give fewer reads or none without a word.
void checkReadsEndOfFile(htsFile* file, const std::string& name);

}  // namespace duplora
