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
#include <htslib/hts_log.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Bases.h"
#include "core/Error.h"
#include "files/CompressedByteSource.h"
#include "files/FileAccess.h"
#include "files/FastaStream.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr hts_pos_t kFetchBases = 64 * 1024;
// How far before its first base an indexed record's header line is looked for.
constexpr std::size_t kHeaderSearchBytes = 64 * 1024;

struct BgzfCloser {
    void operator()(BGZF* stream) const { bgzf_close(stream); }
};
using BgzfStream = std::unique_ptr<BGZF, BgzfCloser>;

struct FaidxCloser {
    void operator()(faidx_t* index) const { fai_destroy(index); }
};
using FastaIndex = std::unique_ptr<faidx_t, FaidxCloser>;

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

bool isFresh(const std::string& index, const struct stat& file) {
    struct stat status {};
    if (::stat(index.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return false;
    if (status.st_mtim.tv_sec != file.st_mtim.tv_sec)
        return status.st_mtim.tv_sec > file.st_mtim.tv_sec;
    return status.st_mtim.tv_nsec >= file.st_mtim.tv_nsec;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside the final one, with the permissions a new file gets.
std::string reserveTemporary(const std::string& name) {
    std::string temporary = name + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::string();
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return temporary;
}

// Builds the index beside the file under temporary names and renames it into place, so that
// a build cut short never leaves a partial index to be trusted next time.
bool buildIndex(const std::string& path, const std::string& faiName, const std::string& gziName,
                bool bgzip) {
    if (::access(folderOf(path).c_str(), W_OK) != 0)
        return false;
    std::string faiTemporary = reserveTemporary(faiName);
    if (faiTemporary.empty())
        return false;
    std::string gziTemporary = bgzip ? reserveTemporary(gziName) : std::string();
    bool built = (!bgzip || !gziTemporary.empty()) &&
                 fai_build3(htslibFileName(path).c_str(), faiTemporary.c_str(),
                            bgzip ? gziTemporary.c_str() : nullptr) == 0 &&
                 (!bgzip || std::rename(gziTemporary.c_str(), gziName.c_str()) == 0) &&
                 std::rename(faiTemporary.c_str(), faiName.c_str()) == 0;
    if (!built) {
        ::unlink(faiTemporary.c_str());
        if (!gziTemporary.empty())
            ::unlink(gziTemporary.c_str());
    }
    return built;
}

FastaIndex loadIndex(const std::string& path, bool bgzip) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return nullptr;
    std::string faiName = path + ".fai";
    std::string gziName = path + ".gzi";
    std::string source = htslibFileName(path);
    if (isFresh(faiName, file) && (!bgzip || isFresh(gziName, file))) {
        FastaIndex index(fai_load3(source.c_str(), faiName.c_str(), gziName.c_str(), 0));
        if (index)
            return index;
    }
    if (!buildIndex(path, faiName, gziName, bgzip))
        return nullptr;
    return FastaIndex(fai_load3(source.c_str(), faiName.c_str(), gziName.c_str(), 0));
}

// A record's line of the .fai beside the file: its first base's byte offset and the bases
// and bytes of its lines.
struct IndexEntry {
    std::int64_t offset = 0;
    std::int64_t lineBases = 0;
    std::int64_t lineBytes = 0;
};

std::optional<IndexEntry> indexEntry(const std::string& path, const std::string& name) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> fai(std::fopen((path + ".fai").c_str(), "r"),
                                                        std::fclose);
    if (!fai)
        return std::nullopt;
    std::string line;
    for (int character = 0; character != EOF;) {
        line.clear();
        while ((character = std::fgetc(fai.get())) != EOF && character != '\n')
            line.push_back(static_cast<char>(character));
        std::size_t tab = line.find('\t');
        if (tab != name.size() || line.compare(0, tab, name) != 0)
            continue;
        IndexEntry entry;
        long long length = 0;
        long long offset = 0;
        long long lineBases = 0;
        long long lineBytes = 0;
        if (std::sscanf(line.c_str() + tab + 1, "%lld\t%lld\t%lld\t%lld", &length, &offset,
                        &lineBases, &lineBytes) != 4)
            return std::nullopt;
        entry.offset = offset;
        entry.lineBases = lineBases;
        entry.lineBytes = lineBytes;
        return entry;
    }
    return std::nullopt;
}

// Whether htslib can fetch from the record: it divides by the bases of a line.
bool isUsable(const IndexEntry& entry) {
    return entry.offset >= 0 && entry.lineBases > 0 && entry.lineBytes >= entry.lineBases;
}

// The header line of an indexed record without its ">": the line that ends just before the
// record's first base, read as streaming reads it. Only the record name when the header
// cannot be found there.
std::string indexedHeader(const std::string& path, const std::string& name,
                          const IndexEntry& entry, bool bgzip) {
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
    std::optional<IndexEntry> entry = indexEntry(path, name);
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
            std::unique_ptr<char, decltype(&std::free)> text(
                faidx_fetch_seq64(index.get(), name.c_str(), at, to - 1, &fetched), std::free);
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
    hts_set_log_level(HTS_LOG_OFF);
    int compression = 0;
    {
        BgzfStream stream = openStream(path);
        compression = bgzf_compression(stream.get());
    }
    // A plain gzip stream cannot be indexed; bgzip (2) and plain files (0) can.
    if (use == FastaIndexUse::WhereItCan && compression != 1) {
        bool bgzip = compression == 2;
        if (FastaIndex index = loadIndex(path, bgzip))
            if (std::optional<SequenceRecord> taken =
                    openIndexed(path, std::shared_ptr<faidx_t>(std::move(index)), record, bgzip))
                return std::move(*taken);
    }
    return openStreamed(path, compression, record);
}

}  // namespace duplora
