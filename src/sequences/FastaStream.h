#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "sequences/SequenceName.h"

namespace duplora {

class ByteSource;

// What one pass over a FASTA file found of a record.
struct StreamedRecord {
    // The header line without ">" and its line end.
    std::string header;
    // The record's name, the header's first word as htslib takes it.
    std::string name;
    // The stretch typed (the whole record when none was).
    RecordStretch stretch;
    // The record's positions the pass went through: every one when it reached the record's
    // end or the stretch's, else as far as the bases taken.
    std::int64_t positions = 0;
    // The nucleotide letters at the positions taken, upper-case.
    std::string bases;
};

// One pass over a FASTA file from its first byte, as htslib reads it: lines end at line
// feeds, a record starts at a ">" at the start of a line, and every printing character of
// its other lines is a position. The record is the first one with a position or the one the
// typed record names; the pass stops once it has gone through position takeEnd - 1 (0-based)
// of it or the stretch ends, taking the bases of positions takeBegin to takeEnd - 1. Error 53
// when no record has that name or the stretch begins past its end, 62 when no record
// without a name typed has a position, 5 for a header longer than the longest text.
StreamedRecord streamFastaRecord(ByteSource& source, const std::optional<std::string>& typed,
                                 std::int64_t takeBegin, std::int64_t takeEnd);

}  // namespace duplora
