#pragma once
#include <functional>
#include <string>

namespace duplora {

// One sequence as the import reads it from a typed name.
struct SequenceRecord {
    // Shown where the GCG import shows its divider line: a GCG file's divider line, the FASTA
    // header without ">", the LOCUS or ID line.
    std::string nameLine;
    // The FASTA name, LOCUS name or accession of the record taken; empty for a GCG file.
    std::string recordName;
    // The reference position (from 1) of bases[0]: the region's first base, else 1.
    long firstPosition = 1;
    // A, C, G, T upper-case, at most 32,767 (error 5 beyond).
    std::string bases;
};

// Reads the sequence a typed name means: an existing file (GCG, FASTA, GenBank, EMBL,
// plain, gzip or bgzip), its first record; or PATH:RECORD, or PATH:RECORD:BEGIN-END (the
// samtools region syntax: 1-based, inclusive, commas allowed). A name that exists as a file
// is always that file. Raises Error: the file errors InputFile raises; a record or stretch
// that is not there as error 53 (file not found); 62 and 5 as the GCG rules give them.
SequenceRecord readSequenceRecord(const std::string& name);

// The same, handing the name line to nameLineRead as soon as it is known: for a GCG file
// before its sequence lines are read, for the other files once the record is complete.
SequenceRecord readSequenceRecord(const std::string& name,
                                  const std::function<void(const std::string&)>& nameLineRead);

// The file part of a typed name (PATH of PATH:RECORD:BEGIN-END; the name itself when it
// names an existing file), from which default output names are made.
std::string sequenceFilePath(const std::string& name);

}  // namespace duplora
