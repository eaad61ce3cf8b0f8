/*
 * Reads a typed name in steps: the name is split into file and record, the file is opened plain or
 * through decompression, its format is recognized, and the reader for that format takes the
 * record. GCG and flat entries are read from the shared byte source, FASTA from the file and its
 * path. A successful read hands over the name line once.
 */
#include "files/SequenceRecord.h"

#include <memory>
#include <optional>

#include "core/Error.h"
#include "files/CompressedByteSource.h"
#include "files/FastaReader.h"
#include "files/FileAccess.h"
#include "files/FileName.h"
#include "files/FlatEntryReader.h"
#include "files/SequenceFormat.h"
#include "files/SequenceImport.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

SequenceRecord readGcgRecord(TextLineReader& reader,
                             const std::function<void(const std::string&)>& nameLineRead) {
    SequenceRecord record;
    record.nameLine = skipHeader(reader);
    // Called between header and bases, so the caller has the name line even when reading the bases
    // then fails.
    nameLineRead(record.nameLine);
    record.bases = readSequenceLines(reader);
    return record;
}

}  // namespace

SequenceRecord readSequenceRecord(const std::string& name) {
    return readSequenceRecord(name, [](const std::string&) {});
}

SequenceRecord readSequenceRecord(const std::string& name,
                                  const std::function<void(const std::string&)>& nameLineRead) {
    SequenceName parts = splitSequenceName(name);
    // htslib opens the file by name too, so the name is spelt as the file system knows it
    // once, here, for every reader.
    const std::string path = systemFileName(parts.path, NameForm::Typed);
    InputFile file(path, NameForm::System);
    // A FileByteSource keeps a reference to file, so source is declared after it and destroyed
    // first.
    std::unique_ptr<ByteSource> source;
    if (startsLikeGzip(file))
        source = std::make_unique<CompressedByteSource>(path);
    else
        source = std::make_unique<FileByteSource>(file);
    SequenceFormat format = recognizeSequenceFormat(*source);
    // Recognition has consumed bytes; without this the line reader below would start in the middle
    // of the content.
    source->rewind();
    if (format == SequenceFormat::Fasta) {
        SequenceRecord record = readFastaRecord(file, path, parts.record);
        nameLineRead(record.nameLine);
        return record;
    }
    TextLineReader reader(*source);
    if (format == SequenceFormat::Gcg) {
        // A GCG file holds one sequence without a name to take it by.
        if (parts.record)
            throw Error(ErrorNumber::FileNotFound);
        return readGcgRecord(reader, nameLineRead);
    }
    SequenceRecord record = readFlatEntry(reader, format, parts.record);
    nameLineRead(record.nameLine);
    return record;
}

// With only a.fa on the disk, "a.fa:chr1:5-9" gives "a.fa".
std::string sequenceFilePath(const std::string& name) {
    return splitSequenceName(name).path;
}

}  // namespace duplora
