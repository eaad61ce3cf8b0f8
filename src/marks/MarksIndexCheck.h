#pragma once
#include <string>

#include "sequences/Htslib.h"

namespace duplora {

// Stops the reading of a compressed marks file whose tabix index cannot be trusted: one
// that is not a regular file (a pipe in its place would hold the program up for ever), or
// one older than the file, whose offsets are those of an earlier compression and would find
// other lines or none. Raises MarksFileFailure with a reason that says to index again.
void checkMarksIndex(const std::string& name, const std::string& indexName);

// Stops the reading of a compressed marks file that lacks BGZF's end-of-file block: it was
// cut short, and an index of the whole file would find nothing in the part that is missing.
void checkMarksEndOfFile(htsFile* file);

// Stops the reading of a BAM or CRAM file when an index htslib would look for beside it
// (NAME.bai, NAME.csi, NAME.crai, or NAME less its extension with one of those) is there but
// is not a regular file: htslib would wait on a pipe for ever.
void checkReadsIndexes(const std::string& name);

// The index htslib would take for a BAM or CRAM file, looked for in its order (NAME.csi, NAME
// less its extension with .csi, then the same with .bai; NAME.crai and the same for a CRAM
// file), or empty when there is none. Raises MarksFileFailure, saying to run samtools index
// again, when it is older than the file: its offsets are those of an earlier file and would
// find other reads or none.
std::string freshReadsIndex(const std::string& name, bool cram);

// Stops the reading of a BAM or CRAM file that lacks its end-of-file block (BGZF's, or CRAM's
// end-of-file container): it was cut short, and would give fewer reads or none without a word.
void checkReadsEndOfFile(htsFile* file, const std::string& name);

}  // namespace duplora
