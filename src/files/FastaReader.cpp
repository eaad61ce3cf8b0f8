#include "files/FastaReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/Error.h"
#include "files/CompressedByteSource.h"
#include "files/FastaIndex.h"
#include "files/FileAccess.h"
#include "files/IndexedFastaReader.h"
#include "files/SequenceFormat.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// A printing character of ASCII, as isgraph in the C locale that htslib runs in.
bool isGraph(char character) {
    return character > ' ' && character < 127;
}

// The printing characters between two places, in a loop the compiler can vectorise.
std::int64_t graphCount(const char* from, const char* to) {
    std::int64_t count = 0;
    for (; from < to; ++from)
        count += static_cast<unsigned char>(*from) - 33u < 94u;
    return count;
}

void throwIfEmpty(const RecordStretch& stretch) {
    if (stretch.begin < 0 || stretch.begin >= stretch.end)
        throw Error(ErrorNumber::FileNotFound);
}

// Collects the bases of a record's positions inside the stretch.
struct StretchBases {
    RecordStretch stretch;
    std::int64_t position = 0;
    std::string bases;

    bool complete() const { return position >= stretch.end; }
    void take(char character) {
        if (position++ < stretch.begin)
            return;
        char base = residueBase(character);
        if (base == 0)
            return;
        if (bases.size() == kMaxTextLength)
            throw Error(ErrorNumber::IllegalFunctionCall);
        bases.push_back(base);
    }
};

SequenceRecord finishRecord(const std::string& header, StretchBases& taken) {
    if (taken.position <= taken.stretch.begin)
        throw Error(ErrorNumber::FileNotFound);
    SequenceRecord record;
    record.nameLine = header;
    record.recordName = fastaHeaderName(header);
    record.firstPosition = static_cast<long>(taken.stretch.begin + 1);
    record.bases = std::move(taken.bases);
    return record;
}

// One pass over the file: headers are told apart from sequence lines, and the record taken
// is read up to the end of its stretch.
SequenceRecord readStreaming(ByteSource& source, const std::optional<std::string>& typed) {
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkBytes);
    enum class Place { LineStart, Header, Sequence, OtherRecord };
    Place place = Place::LineStart;
    bool inTakenRecord = false;
    std::string header;
    StretchBases taken;
    // The last byte of the chunk before, for a ">" at the start of a chunk.
    char previous = '\n';

    auto headerComplete = [&] {
        if (!header.empty() && header.back() == '\r')
            header.pop_back();
        if (header.size() > kMaxTextLength)
            throw Error(ErrorNumber::IllegalFunctionCall);
        std::optional<RecordStretch> stretch;
        if (!typed)
            stretch = RecordStretch{0, kToRecordEnd};
        else
            stretch = matchRecord(*typed, {fastaHeaderName(header)});
        if (!stretch)
            return;
        throwIfEmpty(*stretch);
        taken.stretch = *stretch;
        inTakenRecord = true;
    };

    // Lines end at line feeds, as htslib reads them; a carriage return before one is a byte
    // that is not a position, and is cut from a header. A record not taken is passed over
    // from ">" to ">" with memchr, and the lines before the stretch are only counted, so that
    // what comes before the bases taken costs little more than reading it.
    for (;;) {
        std::size_t count = source.read(buffer.get(), kChunkBytes);
        if (count == 0)
            break;
        const char* const chunk = buffer.get();
        const char* const end = chunk + count;
        const char* at = chunk;
        while (at < end) {
            if (place == Place::LineStart) {
                if (*at == '>') {
                    // htslib leaves a record without a base out of its index, so the
                    // search goes on to the next record, as through the index.
                    if (inTakenRecord && taken.position == 0)
                        inTakenRecord = false;
                    if (inTakenRecord)
                        return finishRecord(header, taken);
                    header.clear();
                    place = Place::Header;
                    ++at;
                    continue;
                }
                place = inTakenRecord ? Place::Sequence : Place::OtherRecord;
            }
            if (place == Place::OtherRecord) {
                // Only a ">" at the start of a line ends the record: from ">" to ">".
                const char* mark = static_cast<const char*>(std::memchr(at, '>', end - at));
                while (mark && (mark == chunk ? previous : mark[-1]) != '\n')
                    mark = static_cast<const char*>(std::memchr(mark + 1, '>', end - mark - 1));
                at = mark ? mark : end;
                if (mark)
                    place = Place::LineStart;
                continue;
            }
            if (place == Place::Sequence && taken.position + (end - at) <= taken.stretch.begin &&
                !std::memchr(at, '>', end - at)) {
                // The rest of the chunk lies before the stretch and begins no record.
                taken.position += graphCount(at, end);
                if (end[-1] == '\n')
                    place = Place::LineStart;
                at = end;
                continue;
            }
            auto* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
            const char* stop = lineEnd ? lineEnd : end;
            if (place == Place::Header) {
                if (header.size() + (stop - at) > kMaxTextLength + 1)
                    throw Error(ErrorNumber::IllegalFunctionCall);
                header.append(at, stop);
                if (lineEnd)
                    headerComplete();
            } else if (taken.position + (stop - at) <= taken.stretch.begin) {
                // The whole piece lies before the stretch: only its positions count.
                taken.position += graphCount(at, stop);
            } else {
                for (; at < stop; ++at) {
                    if (!isGraph(*at))
                        continue;
                    taken.take(*at);
                    if (taken.complete())
                        return finishRecord(header, taken);
                }
            }
            at = stop;
            if (lineEnd) {
                ++at;
                place = Place::LineStart;
            }
        }
        previous = end[-1];
    }
    if (place == Place::Header)
        headerComplete();
    if (inTakenRecord && taken.position > 0)
        return finishRecord(header, taken);
    // No record with a base: as a GCG file that ends before its sequence.
    if (!typed)
        throw Error(ErrorNumber::InputPastEndOfFile);
    throw Error(ErrorNumber::FileNotFound);
}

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

SequenceRecord readStreamingLines(ByteSource& source, const std::optional<std::string>& typed) {
    if (!endsLinesWithCarriageReturns(source))
        return readStreaming(source, typed);
    CarriageReturnLines lines(source);
    return readStreaming(lines, typed);
}

}  // namespace

SequenceRecord readFastaRecord(InputFile& file, const std::string& path,
                               const std::optional<std::string>& record, FastaIndexUse use) {
    const Compression compression = compressionOf(file);
    // A plain gzip stream cannot be indexed; bgzip and plain files can.
    if (use == FastaIndexUse::WhereItCan && compression != Compression::Gzip)
        if (std::optional<SequenceRecord> taken =
                readIndexedFastaRecord(file, path, compression == Compression::Bgzip, record))
            return std::move(*taken);
    // A plain file is read straight into the buffer, without htslib's copy of each block.
    if (compression == Compression::None) {
        FileByteSource source(file);
        source.rewind();
        return readStreamingLines(source, record);
    }
    CompressedByteSource source(path);
    return readStreamingLines(source, record);
}

SequenceRecord readFastaRecord(const std::string& path, const std::optional<std::string>& record,
                               FastaIndexUse use) {
    InputFile file(path, NameForm::System);
    return readFastaRecord(file, path, record, use);
}

}  // namespace duplora
