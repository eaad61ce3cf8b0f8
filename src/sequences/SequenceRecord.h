#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "sequences/SequenceFormat.h"

namespace duplora {

// One sequence as a typed name means it, opened for choosing a window: what it is called and
// which positions it holds, with the reader of its bases. A GCG sequence is held whole; the
// other formats are read again, only as far as a window needs, each time bases are asked for.
struct SequenceRecord {
    SequenceFormat format = SequenceFormat::Gcg;
    // Shown where the GCG import shows its divider line: a GCG file's divider line, the FASTA
    // header without ">", the LOCUS or ID line.
    std::string nameLine;
    // The FASTA name, LOCUS name or accession of the record taken; empty for a GCG file.
    std::string recordName;
    // The positions the record, or the stretch of it typed, holds: reference positions from
    // 1 as samtools faidx counts them (GCG: the base numbers). lastPosition is
    // firstPosition - 1 when there is no base.
    std::int64_t firstPosition = 1;
    std::int64_t lastPosition = 0;
    // The bases at positions from to from + count - 1 that lie in firstPosition to
    // lastPosition, upper-case IUPAC letters: in FASTA a position whose character is not a
    // nucleotide letter gives none. Raises the file's errors.
    std::function<std::string(std::int64_t from, std::int64_t count)> readBases;

    std::int64_t positionCount() const { return lastPosition - firstPosition + 1; }
};

// Opens the sequence a typed name means: an existing file (GCG, FASTA, GenBank, EMBL,
// plain, gzip or bgzip), its first record; or PATH:RECORD, or PATH:RECORD:BEGIN-END (the
// samtools region syntax: 1-based, inclusive, commas allowed). A name that exists as a file
// is always that file. Raises Error: the file errors InputFile raises; RecordNotFound (53)
// for a record or stretch that is not there; 62 and 5 as the GCG rules give them. nameLineRead
// gets the name line as soon as it is known: for a GCG file before its sequence lines are
// read, for the other files once the record is found.
SequenceRecord openSequenceRecord(
    const std::string& name,
    const std::function<void(const std::string&)>& nameLineRead = [](const std::string&) {});

}  // namespace duplora
