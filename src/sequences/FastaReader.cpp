#include "sequences/FastaReader.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/Error.h"
#include "sequences/CompressedByteSource.h"
#include "sequences/FastaStream.h"
#include "files/FileAccess.h"
#include "sequences/IndexedFastaReader.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// The bytes of a file whose lines end with a carriage return alone, as old Macintosh
// programs wrote them, with every carriage return read as a line feed: a blank line more
// where one stands before a line feed, which a FASTA reader passes over.
class CarriageReturnLines : public ByteSource {
public:
    explicit CarriageReturnLines(ByteSource& source) : source_(source) {}
    std::size_t read(char* buffer, std::size_t size) override {
        std::size_t count = source_.read(buffer, size);
        std::replace(buffer, buffer + count, '\r', '\n');
        return count;
    }
    void rewind() override { source_.rewind(); }

private:
    ByteSource& source_;
};

// Whether the first line of the file ends with a carriage return alone. htslib cannot
// index such a file, and reads it as one header line.
bool endsLinesWithCarriageReturns(ByteSource& source) {
    char buffer[4096];
    bool carriageReturn = false;
    bool decided = false;
    for (std::size_t read = 0; !decided && read < kChunkBytes;) {
        std::size_t count = source.read(buffer, sizeof buffer);
        if (count == 0)
            break;
        read += count;
        for (std::size_t at = 0; at < count && !decided; ++at) {
            if (carriageReturn) {
                decided = true;
                carriageReturn = buffer[at] != '\n';
            } else if (buffer[at] == '\n') {
                decided = true;
            } else {
                carriageReturn = buffer[at] == '\r';
            }
        }
    }
    source.rewind();
    return carriageReturn;
}

StreamedRecord streamSource(ByteSource& source, const std::optional<std::string>& typed,
                            std::int64_t takeBegin, std::int64_t takeEnd) {
    if (!endsLinesWithCarriageReturns(source))
        return streamFastaRecord(source, typed, takeBegin, takeEnd);
    CarriageReturnLines lines(source);
    return streamFastaRecord(lines, typed, takeBegin, takeEnd);
}

// One streaming pass over the file, plain or compressed.
StreamedRecord streamFile(InputFile& file, const std::string& path, Compression compression,
                          const std::optional<std::string>& typed, std::int64_t takeBegin,
                          std::int64_t takeEnd) {
    // A plain file is read straight into the buffer, without htslib's copy of each block.
    if (compression == Compression::None) {
        FileByteSource source(file);
        source.rewind();
        return streamSource(source, typed, takeBegin, takeEnd);
    }
    CompressedByteSource source(path);
    return streamSource(source, typed, takeBegin, takeEnd);
}

// The record read from the start of the file: once to learn its positions, and again up
// to each window asked for.
SequenceRecord openStreamed(InputFile& file, const std::string& path, Compression compression,
                            const std::optional<std::string>& typed) {
    StreamedRecord found = streamFile(file, path, compression, typed, kToRecordEnd, kToRecordEnd);
    SequenceRecord record;
    record.format = SequenceFormat::Fasta;
    record.nameLine = found.header;
    record.recordName = found.name;
    record.firstPosition = found.stretch.begin + 1;
    record.lastPosition = std::min(found.stretch.end, found.positions);
    const RecordStretch stretch{found.stretch.begin, record.lastPosition};
    record.readBases = [path, compression, typed, stretch](std::int64_t from, std::int64_t count) {
        std::int64_t begin = std::max(from - 1, stretch.begin);
        std::int64_t end = std::min(from - 1 + count, stretch.end);
        if (begin >= end)
            return std::string();
        InputFile again(path, NameForm::System);
        return streamFile(again, path, compression, typed, begin, end).bases;
    };
    return record;
}

}  // namespace

SequenceRecord openFastaRecord(InputFile& file, const std::string& path,
                               const std::optional<std::string>& record, FastaIndexUse use) {
    const Compression compression = compressionOf(file);
    // A plain gzip stream cannot be indexed; bgzip and plain files can.
    if (use == FastaIndexUse::WhereItCan && compression != Compression::Gzip)
        if (std::optional<SequenceRecord> taken =
                readIndexedFastaRecord(file, path, compression == Compression::Bgzip, record))
            return std::move(*taken);
    return openStreamed(file, path, compression, record);
}

SequenceRecord openFastaRecord(const std::string& path, const std::optional<std::string>& record,
                               FastaIndexUse use) {
    InputFile file(path, NameForm::System);
    return openFastaRecord(file, path, record, use);
}

}  // namespace duplora
