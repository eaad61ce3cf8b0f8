/*
 * Opens a typed sequence name as a record whose bases are fetched window by window through its
 * readBases function. The name is split into file and record, the format is told from the content,
 * and the opener for that format fills in the record. The source opened here is gone once the
 * record is returned, so readBases must own what it needs: GCG bases are kept in memory, while a
 * GenBank or EMBL window opens and reads the file again.
 */
#include "sequences/SequenceRecord.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/Error.h"
#include "sequences/CompressedByteSource.h"
#include "sequences/FastaReader.h"
#include "files/FileAccess.h"
#include "files/FileName.h"
#include "sequences/FlatEntryReader.h"
#include "sequences/GcgReader.h"
#include "sequences/SequenceName.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

// The bytes of a sequence file, decompressed when it is gzip or bgzip.
std::unique_ptr<ByteSource> openSource(InputFile& file, const std::string& path) {
    // The compressed source is opened by path, the plain one is built on the file already open, so
    // file must stay alive while the source is in use.
    if (startsLikeGzip(file))
        return std::make_unique<CompressedByteSource>(path);
    return std::make_unique<FileByteSource>(file);
}

SequenceRecord openGcgRecord(ByteSource& source,
                             const std::function<void(const std::string&)>& nameLineRead) {
    TextLineReader reader(source);
    SequenceRecord record;
    record.nameLine = skipHeader(reader);
    // Reported before the bases are read, so the caller has the name line even when reading them
    // fails.
    nameLineRead(record.nameLine);
    // Shared, so that copies of the readBases function hold the same bases and keep them alive
    // after the reader is gone.
    auto bases = std::make_shared<const std::string>(readSequenceLines(reader));
    record.lastPosition = static_cast<std::int64_t>(bases->size());
    record.readBases = [bases](std::int64_t from, std::int64_t count) {
        // from is 1-based and the window is cut to the sequence: from -2 with count 5 gives begin
        // 0 and end 2, the first two bases. A window wholly outside gives an empty string.
        std::int64_t begin = std::max<std::int64_t>(from - 1, 0);
        std::int64_t end = std::min<std::int64_t>(from - 1 + count, std::ssize(*bases));
        return begin < end ? bases->substr(static_cast<std::size_t>(begin),
                                           static_cast<std::size_t>(end - begin))
                           : std::string();
    };
    return record;
}

FlatEntry readEntry(const std::string& path, SequenceFormat format,
                    const std::optional<std::string>& typed, std::int64_t takeBegin,
                    std::int64_t takeEnd) {
    InputFile file(path, NameForm::System);
    std::unique_ptr<ByteSource> source = openSource(file, path);
    TextLineReader reader(*source);
    return readFlatEntry(reader, format, typed, takeBegin, takeEnd);
}

// A GenBank or EMBL entry: read once to learn its positions, and again up to each window.
SequenceRecord openFlatRecord(ByteSource& source, const std::string& path, SequenceFormat format,
                              const std::optional<std::string>& typed) {
    TextLineReader reader(source);
    // Both take bounds lie at the open end, an empty range, so this pass asks for no bases.
    FlatEntry found = readFlatEntry(reader, format, typed, kToRecordEnd, kToRecordEnd);
    SequenceRecord record;
    record.format = format;
    record.nameLine = found.nameLine;
    record.recordName = found.recordName;
    record.firstPosition = found.stretch.begin + 1;
    // A stretch typed without an end, or with one past the entry, stops at the last position
    // found.
    record.lastPosition = std::min(found.stretch.end, found.positions);
    const RecordStretch stretch{found.stretch.begin, record.lastPosition};
    // Path, format and typed record are captured by value, since the function outlives the
    // arguments of this call.
    record.readBases = [path, format, typed, stretch](std::int64_t from, std::int64_t count) {
        std::int64_t begin = std::max(from - 1, stretch.begin);
        std::int64_t end = std::min(from - 1 + count, stretch.end);
        // An empty window is answered without opening the file.
        if (begin >= end)
            return std::string();
        return readEntry(path, format, typed, begin, end).bases;
    };
    return record;
}

SequenceRecord openRecord(const SequenceName& parts, const std::string& path,
                          const std::function<void(const std::string&)>& nameLineRead) {
    InputFile file(path, NameForm::System);
    std::unique_ptr<ByteSource> source = openSource(file, path);
    SequenceFormat format = recognizeSequenceFormat(*source);
    // Telling the format has consumed bytes, and the GCG and flat-entry readers must start from
    // the first one.
    source->rewind();
    if (format == SequenceFormat::Gcg) {
        // A GCG file holds one sequence without a name to take it by.
        if (parts.record)
            throw Error(ErrorNumber::FileNotFound);
        return openGcgRecord(*source, nameLineRead);
    }
    // The FASTA opener gets the file and its path rather than the source, and does its own
    // reading.
    SequenceRecord record = format == SequenceFormat::Fasta
                                ? openFastaRecord(file, path, parts.record)
                                : openFlatRecord(*source, path, format, parts.record);
    nameLineRead(record.nameLine);
    return record;
}

}  // namespace

SequenceRecord openSequenceRecord(const std::string& name,
                                  const std::function<void(const std::string&)>& nameLineRead) {
    SequenceName parts = splitSequenceName(name);
    // htslib opens the file by name too, so the name is spelt as the file system knows it
    // once, here, for every reader.
    const std::string path = systemFileName(parts.path, NameForm::Typed);
    // With no record typed, a file-not-found error is about the file itself and goes to the caller
    // unchanged.
    if (!parts.record)
        return openRecord(parts, path, nameLineRead);
    // The file exists, so a file not found from here on is the record typed.
    try {
        return openRecord(parts, path, nameLineRead);
    } catch (const Error& error) {
        // Matched by code, which also covers the plain error thrown for a record typed after a GCG
        // file; the new error names the path as typed, not its system spelling.
        if (error.code() == ErrorNumber::FileNotFound)
            throw RecordNotFound(*parts.record, parts.path);
        throw;
    }
}

}  // namespace duplora
