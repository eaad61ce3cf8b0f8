#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

class ByteSource;

// The kinds of sequence file the import reads.
enum class SequenceFormat { Gcg, Fasta, GenBank, Embl };

// Tells a sequence file by its content, reading from the source's first byte (the caller
// rewinds it afterwards). A file with a line that ends with ".." is GCG, so that GCG files
// converted from GenBank or EMBL entries keep their bases; else the first non-empty line
// decides: ">" FASTA, "LOCUS" GenBank, "ID   " EMBL, anything else GCG. For a FASTA file
// only its first 64 KiB are searched for such a line, and neither a header nor a line of
// sequence letters and gap dots counts, so that a genome is not read whole to be told and
// an alignment's gaps are not taken for the divider.
SequenceFormat recognizeSequenceFormat(ByteSource& source);

// A typed name taken apart: the file, and the record (with its stretch) typed after it.
struct SequenceName {
    std::string path;
    std::optional<std::string> record;
};

// A name that exists as a file is that file; otherwise the longest part before a ":" that
// exists as a file is the file and the rest names the record; otherwise the whole name is
// the file (whose open then fails as usual).
SequenceName splitSequenceName(const std::string& name);

// The stretch of a record a typed record names, 0-based and half open; end is open-ended
// (kToRecordEnd) when the typed text gives none.
struct RecordStretch {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};
constexpr std::int64_t kToRecordEnd = INT64_MAX;

// Whether the typed record (samtools region syntax: NAME, NAME:BEGIN, NAME:BEGIN-END,
// 1-based and inclusive, commas allowed, {NAME} for a name holding ":") means the record
// known by any of the names, and which stretch of it.
std::optional<RecordStretch> matchRecord(const std::string& typed,
                                         const std::vector<std::string>& names);

// The base a character of sequence text stands for, upper-case: A, C, G or T for those
// letters in either case, else 0.
inline char residueBase(char character) {
    switch (character) {
    case 'A': case 'a': return 'A';
    case 'C': case 'c': return 'C';
    case 'G': case 'g': return 'G';
    case 'T': case 't': return 'T';
    default: return 0;
    }
}

// Appends the bases of sequence text, upper-case: A, C, G and T in either case count and
// every other character is skipped, as a GCG writer and then the GCG import would take
// them. Error 5 as soon as the bases would pass 32,767.
void appendResidueBases(std::string_view text, std::string& bases);

}  // namespace duplora
