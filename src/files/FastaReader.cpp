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

#include "core/Bases.h"
#include "core/Error.h"
#include "files/CompressedByteSource.h"
#include "files/FastaIndex.h"
#include "files/FastaStream.h"
#include "files/FileAccess.h"
#include "files/Htslib.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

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

// Filters fetched text down to its nucleotide letters, upper-case.
void appendNucleotides(std::string_view text, std::string& bases) {
    for (char character : text)
        if (char base = nucleotideBase(character))
            bases.push_back(base);
}

// The record through the index; nothing when the index holds a line htslib cannot use,
// which a file of a few odd bytes can give.
std::optional<SequenceRecord> openIndexed(const std::string& path, std::shared_ptr<faidx_t> index,
                                          const std::optional<std::string>& typed, bool bgzip) {
    if (faidx_nseq(index.get()) == 0)
        throw Error(typed ? ErrorNumber::FileNotFound : ErrorNumber::InputPastEndOfFile);
    int id = 0;
    RecordStretch stretch{0, kToRecordEnd};
    if (typed) {
        hts_pos_t begin = 0;
        hts_pos_t end = 0;
        const char* rest = fai_parse_region(index.get(), typed->c_str(), &id, &begin, &end,
                                            HTS_PARSE_THOUSANDS_SEP);
        if (!rest || *rest != '\0' || id < 0)
            throw Error(ErrorNumber::FileNotFound);
        stretch = {begin, end};
    }
    // Without a record typed the first one with a base is taken, as when streaming.
    while (!typed && id + 1 < faidx_nseq(index.get()) &&
           faidx_seq_len(index.get(), faidx_iseq(index.get(), id)) <= 0)
        ++id;
    std::string name = faidx_iseq(index.get(), id);
    std::int64_t length = faidx_seq_len(index.get(), name.c_str());
    stretch.end = std::min<std::int64_t>(stretch.end, length);
    if (!typed && length <= 0)
        throw Error(ErrorNumber::InputPastEndOfFile);
    if (stretch.begin < 0 || stretch.begin >= stretch.end)
        throw Error(ErrorNumber::FileNotFound);
    std::optional<FastaIndexEntry> entry = readFastaIndexEntry(path, name);
    if (!entry || !isUsable(*entry))
        return std::nullopt;

    SequenceRecord record;
    record.format = SequenceFormat::Fasta;
    record.recordName = name;
    record.firstPosition = stretch.begin + 1;
    record.lastPosition = stretch.end;
    record.nameLine = indexedHeader(path, name, *entry, bgzip);
    record.readBases = [index, name, stretch](std::int64_t from, std::int64_t count) {
        std::string bases;
        const hts_pos_t last = std::min<hts_pos_t>(from - 1 + count, stretch.end);
        for (hts_pos_t at = std::max<hts_pos_t>(from - 1, stretch.begin); at < last;
             at += kFetchBases) {
            hts_pos_t to = std::min<hts_pos_t>(at + kFetchBases, last);
            hts_pos_t fetched = 0;
            HtslibMemory<char> text(
                faidx_fetch_seq64(index.get(), name.c_str(), at, to - 1, &fetched));
            if (!text || fetched < 0)
                throw Error(ErrorNumber::DeviceIoError);
            appendNucleotides(std::string_view(text.get(), static_cast<std::size_t>(fetched)),
                              bases);
        }
        return bases;
    };
    return record;
}

// One streaming pass over the file, plain or compressed.
StreamedRecord streamFile(const std::string& path, int compression,
                          const std::optional<std::string>& typed, std::int64_t takeBegin,
                          std::int64_t takeEnd) {
    // A plain file is read straight into the buffer, without htslib's copy of each block.
    if (compression == 0) {
        InputFile file(path, NameForm::System);
        FileByteSource source(file);
        return streamFastaRecord(source, typed, takeBegin, takeEnd);
    }
    CompressedByteSource source(path);
    return streamFastaRecord(source, typed, takeBegin, takeEnd);
}

// The record read from the start of the file: once to learn its positions, and again up
// to each window asked for.
SequenceRecord openStreamed(const std::string& path, int compression,
                            const std::optional<std::string>& typed) {
    StreamedRecord found = streamFile(path, compression, typed, kToRecordEnd, kToRecordEnd);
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
        return streamFile(path, compression, typed, begin, end).bases;
    };
    return record;
}

}  // namespace

SequenceRecord openFastaRecord(const std::string& path, const std::optional<std::string>& record,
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
            if (std::optional<SequenceRecord> taken =
                    openIndexed(path, std::shared_ptr<faidx_t>(std::move(index)), record, bgzip))
                return std::move(*taken);
    }
    return openStreamed(path, compression, record);
}

}  // namespace duplora
