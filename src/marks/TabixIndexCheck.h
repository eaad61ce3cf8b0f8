#pragma once
#include <string>

#include "marks/MarksFileFailure.h"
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

}  // namespace duplora
