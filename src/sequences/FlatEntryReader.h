#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "sequences/SequenceFormat.h"
#include "sequences/SequenceName.h"

namespace duplora {

class TextLineReader;

// What a reading of a GenBank or EMBL file found of an entry.
struct FlatEntry {
    // The LOCUS or ID line.
    std::string nameLine;
    // The name typed that the entry answers to, else its first name.
    std::string recordName;
    // The stretch typed (the whole entry when none was).
    RecordStretch stretch;
    // The entry's positions read: every one when the reading reached the end of the
    // sequence or of the stretch, else as far as the bases taken.
    std::int64_t positions = 0;
    // The bases of the positions taken, upper-case.
    std::string bases;
};

// Reads one GenBank or EMBL entry of a file of one or more: the first entry, or the one a
// typed record names by its LOCUS or ID name, an accession or an accession with its
// version, with the stretch typed after it. The sequence is the text after ORIGIN (GenBank)
// or SQ (EMBL) up to "//"; each nucleotide letter in it is a position, and what is no such
// letter (digits, blanks, gaps) is skipped, as seqret reads it. Reading stops once position
// takeEnd - 1 (0-based) or the stretch's end is passed, taking the bases of positions
// takeBegin to takeEnd - 1. Error 53 when no entry has that name or the stretch lies beyond
// the sequence; 62 when the entry taken has no sequence.
FlatEntry readFlatEntry(TextLineReader& reader, SequenceFormat format,
                        const std::optional<std::string>& record, std::int64_t takeBegin,
                        std::int64_t takeEnd);

}  // namespace duplora
