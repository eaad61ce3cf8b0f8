#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sequences/FastaIndex.h"
#include "sequences/SequenceName.h"
#include "sequences/SequenceRecord.h"

namespace duplora {

class InputFile;
class IndexedText;

// A record found through the index beside a FASTA file: its header line (without ">"), its
// name, the stretch typed (0-based, half open, inside the record), and its bases, read from
// the file each time they are asked for. It keeps a copy of the file's descriptor, so it
// may be read after the file it was opened from is closed; one reader at a time.
class IndexedFastaRecord {
public:
    IndexedFastaRecord(std::string nameLine, FastaIndexEntry entry, RecordStretch stretch,
                       std::shared_ptr<IndexedText> text);

    const std::string& nameLine() const { return nameLine_; }
    const std::string& recordName() const { return entry_.name; }
    const RecordStretch& stretch() const { return stretch_; }
    // The positions of the whole record.
    std::int64_t length() const { return entry_.length; }
    // The bases of the record's positions begin to end (0-based, half open, cut to the
    // record), upper-case IUPAC letters. Error 57 when the file no longer holds what its
    // index says.
    std::string readBases(std::int64_t begin, std::int64_t end) const;
    // The same, nothing when the file does not hold what its index says.
    std::optional<std::string> tryBases(std::int64_t begin, std::int64_t end) const;

private:
    std::string nameLine_;
    FastaIndexEntry entry_;
    RecordStretch stretch_;
    std::shared_ptr<IndexedText> text_;
};

// Finds the record a typed record names (the first with a base when none is typed) through
// the index beside a plain (bgzip false) or bgzip FASTA file already open, as path names it.
// The .fai is looked through once; the index is made, or made again, when it is missing,
// older than the file, or found lying (a .fai line whose numbers do not fit the file, a .gzi
// that does not match it, a record whose header is not where the .fai puts it), if the
// folder can take it, and the record must end where the .fai says. Nothing when there is
// still no index to trust. Error 53 when no record has that name or the stretch lies beyond
// the record, 62 when no record has a base.
std::optional<IndexedFastaRecord> openIndexedFastaRecord(InputFile& file, const std::string& path,
                                                         bool bgzip,
                                                         const std::optional<std::string>& typed);

// Opens the stretch of a record found so as a sequence record whose windows are read as
// samtools faidx reads them, at the offsets the .fai gives. Nothing when there is no index
// to trust: the caller then streams the file. Errors as openFastaRecord.
std::optional<SequenceRecord> readIndexedFastaRecord(InputFile& file, const std::string& path,
                                                     bool bgzip,
                                                     const std::optional<std::string>& typed);

}  // namespace duplora
