#pragma once
#include <optional>
#include <string>

#include "files/SequenceFormat.h"
#include "files/SequenceRecord.h"

namespace duplora {

class TextLineReader;

// Reads the sequence of one GenBank or EMBL entry from a file of one or more: the first
// entry, or the one a typed record names by its LOCUS or ID name, an accession or an
// accession with its version, with the stretch typed after it. The sequence is the text
// after ORIGIN (GenBank) or SQ (EMBL) up to "//"; every letter in it is a position, and the
// A, C, G and T among them are the bases. Reading stops as soon as the stretch is complete.
// Error 53 when no entry has that name or the stretch lies beyond the sequence; 62 when the
// entry taken has no sequence; 5 beyond 32,767 bases.
SequenceRecord readFlatEntry(TextLineReader& reader, SequenceFormat format,
                             const std::optional<std::string>& record);

}  // namespace duplora
