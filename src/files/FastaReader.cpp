#include "files/FastaReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/hts.h>

#include "core/Error.h"
#include "files/CompressedByteSource.h"
#include "files/FastaIndex.h"
#include "files/FileAccess.h"
#include "files/Htslib.h"
#include "files/SequenceFormat.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr hts_pos_t kFetchBases = 64 * 1024;
// How far before its first base an indexed record's header line is looked for.
constexpr std::size_t kHeaderSearchBytes = 64 * 1024;

BgzfStream openStream(const std::string& path) {
    errno = 0;
    BgzfStream stream(bgzf_open(htslibFileName(path).c_str(), "r"));
    if (!stream) {
        if (errno != 0)
            throwErrno(errno);
        throw Error(ErrorNumber::DeviceIoError);
    }
    return stream;
}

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

bool isSpace(char character) {
    return std::isspace(static_cast<unsigned char>(character)) != 0;
}

// The record name of a header: its first word, as htslib takes it (leading blanks skipped,
// a byte of code 0 ends it as it ends a C string).
std::string headerName(const std::string& header) {
    std::size_t begin = 0;
    while (begin < header.size() && isSpace(header[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < header.size() && !isSpace(header[end]) && header[end] != '\0')
        ++end;
    return header.substr(begin, end - begin);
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
    record.recordName = headerName(header);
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
            stretch = matchRecord(*typed, {headerName(header)});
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

// The header line of an indexed record without its ">": the line that ends just before the
// record's first base, read as streaming reads it. Only the record name when the header
// cannot be found there.
std::string indexedHeader(const std::string& path, const std::string& name,
                          const FastaIndexEntry& entry, bool bgzip) {
    if (entry.offset <= 0)
        return name;
    BgzfStream stream(bgzf_open(htslibFileName(path).c_str(), "r"));
    if (!stream ||
        (bgzip && bgzf_index_load(stream.get(), htslibFileName(path).c_str(), ".gzi") != 0))
        return name;
    std::int64_t start =
        std::max<std::int64_t>(0, entry.offset - static_cast<std::int64_t>(kHeaderSearchBytes));
    if (bgzf_useek(stream.get(), start, SEEK_SET) != 0)
        return name;
    std::string bytes(static_cast<std::size_t>(entry.offset - start), '\0');
    if (bgzf_read(stream.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return name;
    if (!bytes.ends_with('\n'))
        return name;
    bytes.pop_back();
    std::size_t lineStart = bytes.rfind('\n');
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    if ((lineStart == 0 && start != 0) || bytes.compare(lineStart, 1, ">") != 0)
        return name;
    std::string header = bytes.substr(lineStart + 1);
    if (header.ends_with('\r'))
        header.pop_back();
    if (header.size() > kMaxTextLength)
        throw Error(ErrorNumber::IllegalFunctionCall);
    return header;
}

// The record through the index; nothing when the index holds a line htslib cannot use,
// which a file of a few odd bytes can give.
std::optional<SequenceRecord> readIndexed(const std::string& path, faidx_t* index,
                                          const std::optional<std::string>& typed, bool bgzip) {
    if (faidx_nseq(index) == 0)
        throw Error(typed ? ErrorNumber::FileNotFound : ErrorNumber::InputPastEndOfFile);
    int id = 0;
    RecordStretch stretch{0, kToRecordEnd};
    if (typed) {
        hts_pos_t begin = 0;
        hts_pos_t end = 0;
        const char* rest =
            fai_parse_region(index, typed->c_str(), &id, &begin, &end, HTS_PARSE_THOUSANDS_SEP);
        if (!rest || *rest != '\0' || id < 0)
            throw Error(ErrorNumber::FileNotFound);
        stretch = {begin, end};
    }
    // Without a record typed the first one with a base is taken, as when streaming.
    while (!typed && id + 1 < faidx_nseq(index) && faidx_seq_len(index, faidx_iseq(index, id)) <= 0)
        ++id;
    std::string name = faidx_iseq(index, id);
    std::int64_t length = faidx_seq_len(index, name.c_str());
    stretch.end = std::min<std::int64_t>(stretch.end, length);
    if (!typed && length <= 0)
        throw Error(ErrorNumber::InputPastEndOfFile);
    throwIfEmpty(stretch);
    std::optional<FastaIndexEntry> entry = readFastaIndexEntry(path, name);
    if (!entry || !isUsable(*entry))
        return std::nullopt;

    SequenceRecord record;
    record.recordName = name;
    record.firstPosition = static_cast<long>(stretch.begin + 1);
    for (hts_pos_t from = stretch.begin; from < stretch.end; from += kFetchBases) {
        hts_pos_t to = std::min<hts_pos_t>(from + kFetchBases, stretch.end);
        hts_pos_t fetched = 0;
        HtslibMemory<char> text(faidx_fetch_seq64(index, name.c_str(), from, to - 1, &fetched));
        if (!text || fetched < 0)
            throw Error(ErrorNumber::DeviceIoError);
        appendResidueBases(std::string_view(text.get(), static_cast<std::size_t>(fetched)),
                           record.bases);
    }
    record.nameLine = indexedHeader(path, name, *entry, bgzip);
    return record;
}

}  // namespace

SequenceRecord readFastaRecord(const std::string& path, const std::optional<std::string>& record,
                               FastaIndexUse use) {
    int compression = 0;
    {
        BgzfStream stream = openStream(path);
        compression = bgzf_compression(stream.get());
    }
    // A plain gzip stream cannot be indexed; bgzip (2) and plain files (0) can.
    if (use == FastaIndexUse::WhereItCan && compression != 1) {
        bool bgzip = compression == 2;
        if (FaidxHandle index = loadFastaIndex(path, bgzip))
            if (std::optional<SequenceRecord> taken = readIndexed(path, index.get(), record, bgzip))
                return std::move(*taken);
    }
    // A plain file is read straight into the buffer, without htslib's copy of each block.
    if (compression == 0) {
        InputFile file(path, NameForm::System);
        FileByteSource source(file);
        return readStreaming(source, record);
    }
    CompressedByteSource source(path);
    return readStreaming(source, record);
}

}  // namespace duplora
