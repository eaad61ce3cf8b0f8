#pragma once

namespace duplora {

class ByteSource;

// The kinds of sequence file the import reads.
enum class SequenceFormat { Gcg, Fasta, GenBank, Embl };

// Tells a sequence file by its content, reading from the source's first byte (the caller
// rewinds it afterwards; it may be rewound on the way). A file with a line that ends with
// ".." is GCG, so that GCG files converted from GenBank or EMBL entries keep their bases;
// else the first non-empty line decides: ">" FASTA, "LOCUS" GenBank, "ID   " EMBL, anything
// else GCG. For a FASTA file only its first 64 KiB are searched for such a line, and
// neither a header nor a line of sequence letters and gap dots counts, so that a genome is
// not read whole to be told and an alignment's gaps are not taken for the divider.
SequenceFormat recognizeSequenceFormat(ByteSource& source);

}  // namespace duplora
