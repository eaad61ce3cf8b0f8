#include "sequences/IndexedFastaReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <htslib/bgzf.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/Bases.h"
#include "core/Error.h"
#include "core/Sizes.h"
#include "sequences/FastaIndex.h"
#include "files/FileAccess.h"
#include "sequences/Htslib.h"
#include "sequences/SequenceName.h"

namespace duplora {

// The text of a plain or bgzip file at offsets of its (uncompressed) text, read from a copy
// of the descriptor already open, so that it outlives the file's first owner. A bgzip file
// is found in through the blocks of its .gzi.
class IndexedText {
public:
    IndexedText(int fd, std::vector<BgzfBlockStart> blocks, bool bgzip)
        : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)), blocks_(std::move(blocks)), bgzip_(bgzip) {}
    ~IndexedText() {
        // A stream made holds the descriptor and closes it.
        if (!stream_ && fd_ >= 0)
            ::close(fd_);
    }
    IndexedText(const IndexedText&) = delete;
    IndexedText& operator=(const IndexedText&) = delete;

    // Moves to an offset of the text; false when the file cannot be read there.
    bool seek(std::int64_t offset) {
        position_ = offset;
        if (!bgzip_)
            return true;
        if (!stream_ && !openStream())
            return false;
        auto after = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                      [](std::int64_t wanted, const BgzfBlockStart& block) {
                                          return wanted < block.textOffset;
                                      });
        BgzfBlockStart block = after == blocks_.begin() ? BgzfBlockStart{} : after[-1];
        if (bgzf_seek(stream_.get(), block.fileOffset << 16, SEEK_SET) < 0)
            return false;
        return skip(offset - block.textOffset);
    }
    // Moves on to an offset of the text after where reading stands: in a bgzip file, by
    // reading on when it lies in the same block or the next.
    bool seekNear(std::int64_t offset) {
        if (bgzip_ && offset >= position_ && offset - position_ <= kBgzfBlockBytes)
            return skip(offset - position_);
        return seek(offset);
    }
    // Passes over bytes from where reading stands; false when the text ends first.
    bool skip(std::int64_t count) {
        char scratch[4096];
        while (count > 0) {
            ssize_t got = read(
                scratch, static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof scratch)));
            if (got <= 0)
                return false;
            count -= got;
        }
        return true;
    }
    // Up to size bytes from where reading stands; 0 at the end, -1 when it cannot be read.
    ssize_t read(char* buffer, std::size_t size) {
        ssize_t count = 0;
        if (bgzip_) {
            count = bgzf_read(stream_.get(), buffer, size);
        } else {
            do
                count = ::pread(fd_, buffer, size, position_);
            while (count < 0 && errno == EINTR);
        }
        if (count > 0)
            position_ += count;
        return count;
    }

private:
    bool openStream() {
        // htslib reads from the descriptor's offset, which copies share: it starts at 0.
        if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
            return false;
        stream_.reset(bgzf_dopen(fd_, "r"));
        if (!stream_)
            fd_ = -1;  // htslib has closed it
        return stream_ != nullptr;
    }

    int fd_;
    std::vector<BgzfBlockStart> blocks_;
    bool bgzip_ = false;
    std::int64_t position_ = 0;
    BgzfStream stream_;
};

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// How far before its first base an indexed record's header line is looked for.
constexpr std::int64_t kHeaderSearchBytes = 64 * 1024;

// The printing characters between two places, as isgraph in the C locale that htslib runs
// in: the characters that count as positions. In a loop the compiler can vectorise.
std::int64_t graphCount(const char* from, const char* to) {
    std::int64_t count = 0;
    for (; from < to; ++from)
        count += static_cast<unsigned char>(*from) - 33u < 94u;
    return count;
}

// Whether the typed record could name a record of that name: the name itself, the name
// and a stretch after ":", or the name in braces. Only then is it matched in full.
bool mayName(std::string_view typed, std::string_view name) {
    if (typed.starts_with(name))
        return typed.size() == name.size() || typed[name.size()] == ':';
    return typed.starts_with('{') && typed.substr(1).starts_with(name) &&
           typed.size() > name.size() + 1 && typed[name.size() + 1] == '}';
}

// The byte just past a record's last base, counted from its first base: whole lines, then
// the bases of the last one. Large enough numbers to need more than 64 bits on the way.
__int128 recordSpan(const FastaIndexEntry& entry) {
    const std::int64_t last = entry.length - 1;
    return static_cast<__int128>(last / entry.lineBases) * entry.lineBytes +
           last % entry.lineBases + 1;
}

// The header line that ends just before the record's first base, without its ">", read as
// streaming reads it; nothing when it is not there or names another record. The line is
// looked for in the last kilobyte before the base first, as most headers are short.
std::optional<std::string> readHeader(IndexedText& text, const FastaIndexEntry& entry) {
    for (std::int64_t before : {std::int64_t{1024}, kHeaderSearchBytes}) {
        const std::int64_t start = std::max<std::int64_t>(0, entry.offset - before);
        std::string bytes(static_cast<std::size_t>(entry.offset - start), '\0');
        if (!text.seek(start))
            return std::nullopt;
        for (std::size_t have = 0; have < bytes.size();) {
            ssize_t got = text.read(bytes.data() + have, bytes.size() - have);
            if (got <= 0)
                return std::nullopt;
            have += static_cast<std::size_t>(got);
        }
        if (!bytes.ends_with('\n'))
            return std::nullopt;
        bytes.pop_back();
        std::size_t lineStart = bytes.rfind('\n');
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        if (lineStart == 0 && start != 0)
            continue;
        if (bytes.compare(lineStart, 1, ">") != 0)
            return std::nullopt;
        std::string header = bytes.substr(lineStart + 1);
        if (header.ends_with('\r'))
            header.pop_back();
        if (fastaHeaderName(header) != entry.name)
            return std::nullopt;
        if (header.size() > kMaxTextLength)
            throw Error(ErrorNumber::IllegalFunctionCall);
        return header;
    }
    return std::nullopt;
}

// Whether the record ends where the .fai puts its end: after its last base come only line
// ends and blanks, then the next record's ">" or the end of the file.
bool endsThere(IndexedText& text, const FastaIndexEntry& entry) {
    if (!text.seek(entry.offset + static_cast<std::int64_t>(recordSpan(entry))))
        return false;
    char buffer[256];
    for (;;) {
        ssize_t got = text.read(buffer, sizeof buffer);
        if (got <= 0)
            return got == 0;
        for (ssize_t at = 0; at < got; ++at)
            if (static_cast<unsigned char>(buffer[at]) - 33u < 94u)
                return buffer[at] == '>';
    }
}

// Whether the record's lines end where the .fai says, in bytes read from the text at
// position: each line but the last is lineBytes long and ends with a line feed, as htslib
// indexes only such records. A .fai with other line lengths would give other bases.
bool linesEndThere(const FastaIndexEntry& entry, std::int64_t position, const char* bytes,
                   std::int64_t count) {
    const std::int64_t fullLines = (entry.length - 1) / entry.lineBases;
    const std::int64_t into = position - entry.offset;
    for (std::int64_t line = into / entry.lineBytes; line < fullLines; ++line) {
        const std::int64_t lineEnd = (line + 1) * entry.lineBytes - 1 - into;
        if (lineEnd >= count)
            break;
        if (lineEnd >= 0 && bytes[lineEnd] != '\n')
            return false;
    }
    return true;
}

// The bases of the stretch, read from the record's first base on (where the header read
// left the text). Positions count every printing character from the byte the stretch
// starts at, as htslib's fetch counts them. Nothing when the text ends before the record
// the .fai describes.
std::optional<std::string> readStretchBases(IndexedText& text, const FastaIndexEntry& entry,
                                            const RecordStretch& stretch) {
    const std::int64_t into =
        stretch.begin / entry.lineBases * entry.lineBytes + stretch.begin % entry.lineBases;
    if (!text.seekNear(entry.offset + into))
        return std::nullopt;
    const std::int64_t recordEnd = entry.offset + static_cast<std::int64_t>(recordSpan(entry));
    std::int64_t position = entry.offset + into;
    std::int64_t wanted = stretch.end - stretch.begin;
    // The bytes of the lines the stretch lies on, as a first read.
    const std::size_t chunkBytes = static_cast<std::size_t>(
        std::min<std::int64_t>(kChunkBytes, (wanted / entry.lineBases + 2) * entry.lineBytes));
    auto buffer = std::make_unique_for_overwrite<char[]>(chunkBytes);
    std::string bases;
    while (wanted > 0) {
        ssize_t got = text.read(buffer.get(), chunkBytes);
        if (got < 0)
            throw Error(ErrorNumber::DeviceIoError);
        if (got == 0)
            // htslib stops at the end of the file; a record cut short there is not the
            // record the .fai describes.
            return position < recordEnd ? std::nullopt : std::optional<std::string>(bases);
        if (!linesEndThere(entry, position, buffer.get(), got))
            return std::nullopt;
        const char* const chunk = buffer.get();
        const char* stop = buffer.get() + got;
        if (graphCount(chunk, stop) >= wanted) {
            stop = chunk;
            for (std::int64_t counted = 0; counted < wanted; ++stop)
                counted += static_cast<unsigned char>(*stop) - 33u < 94u;
        }
        wanted -= graphCount(chunk, stop);
        for (const char* at = chunk; at < stop; ++at)
            if (char base = nucleotideBase(*at))
                bases.push_back(base);
        position += got;
    }
    return bases;
}

// The record through the index as it stands; nothing when the index does not fit the file.
std::optional<IndexedFastaRecord> openThroughIndex(InputFile& file, const std::string& path,
                                                   bool bgzip,
                                                   const std::optional<std::string>& typed,
                                                   std::int64_t fileSize) {
    std::vector<BgzfBlockStart> blocks;
    std::int64_t textSize = fileSize;
    if (bgzip) {
        std::optional<std::vector<BgzfBlockStart>> read = readGzipIndex(path, fileSize);
        if (!read)
            return std::nullopt;
        blocks = std::move(*read);
        textSize = (blocks.empty() ? 0 : blocks.back().textOffset) + kBgzfBlockBytes;
    }
    RecordStretch stretch{0, kToRecordEnd};
    // htslib reads the typed record as a C string, up to a byte of code 0.
    const std::string_view typedText = typed ? std::string_view(typed->c_str()) : "";
    auto wanted = [&](std::string_view name) {
        if (!typed)
            return true;
        if (!mayName(typedText, name))
            return false;
        std::optional<RecordStretch> match = matchRecord(*typed, {std::string(name)});
        if (match)
            stretch = *match;
        return match.has_value();
    };
    FastaIndexEntry entry;
    switch (findFastaIndexEntry(path, wanted, entry)) {
    case FastaIndexLookup::Damaged:
        return std::nullopt;
    case FastaIndexLookup::NoSuchRecord:
        throw Error(typed ? ErrorNumber::FileNotFound : ErrorNumber::InputPastEndOfFile);
    case FastaIndexLookup::Found:
        break;
    }
    // A header line comes before the first base; the lines and the last base lie inside
    // the text.
    if (entry.offset < 2 || entry.lineBytes > textSize ||
        entry.offset + recordSpan(entry) > textSize)
        return std::nullopt;
    auto text = std::make_shared<IndexedText>(file.descriptor(), std::move(blocks), bgzip);
    // The header shows that the .fai speaks of this file before its length is believed.
    std::optional<std::string> header = readHeader(*text, entry);
    if (!header)
        return std::nullopt;
    stretch.end = std::min(stretch.end, entry.length);
    // The record must end where the .fai says, so that its windows can be believed when
    // they are read; only then is a stretch beyond it missing.
    if (!endsThere(*text, entry))
        return std::nullopt;
    if (stretch.begin < 0 || stretch.begin >= stretch.end)
        throw Error(ErrorNumber::FileNotFound);
    return IndexedFastaRecord(std::move(*header), std::move(entry), stretch, std::move(text));
}

}  // namespace

IndexedFastaRecord::IndexedFastaRecord(std::string nameLine, FastaIndexEntry entry,
                                       RecordStretch stretch, std::shared_ptr<IndexedText> text)
    : nameLine_(std::move(nameLine)), entry_(std::move(entry)), stretch_(stretch),
      text_(std::move(text)) {}

std::optional<std::string> IndexedFastaRecord::tryBases(std::int64_t begin,
                                                        std::int64_t end) const {
    begin = std::max<std::int64_t>(begin, 0);
    end = std::min(end, entry_.length);
    if (begin >= end)
        return std::string();
    return readStretchBases(*text_, entry_, RecordStretch{begin, end});
}

std::string IndexedFastaRecord::readBases(std::int64_t begin, std::int64_t end) const {
    std::optional<std::string> bases = tryBases(begin, end);
    if (!bases)
        throw Error(ErrorNumber::DeviceIoError);
    return std::move(*bases);
}

std::optional<IndexedFastaRecord> openIndexedFastaRecord(InputFile& file, const std::string& path,
                                                         bool bgzip,
                                                         const std::optional<std::string>& typed) {
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0)
        return std::nullopt;
    bool made = false;
    if (!hasFreshFastaIndex(path, bgzip, status)) {
        if (!makeFastaIndex(path, bgzip))
            return std::nullopt;
        made = true;
    }
    for (;;) {
        if (std::optional<IndexedFastaRecord> record =
                openThroughIndex(file, path, bgzip, typed, status.st_size))
            return record;
        // An index that does not fit the file is made again once; one made now that still
        // does not fit is left to streaming, which needs none.
        if (made || !makeFastaIndex(path, bgzip))
            return std::nullopt;
        made = true;
    }
}

std::optional<SequenceRecord> readIndexedFastaRecord(InputFile& file, const std::string& path,
                                                     bool bgzip,
                                                     const std::optional<std::string>& typed) {
    std::optional<IndexedFastaRecord> found = openIndexedFastaRecord(file, path, bgzip, typed);
    if (!found)
        return std::nullopt;
    auto indexed = std::make_shared<const IndexedFastaRecord>(std::move(*found));
    const RecordStretch stretch = indexed->stretch();
    SequenceRecord record;
    record.format = SequenceFormat::Fasta;
    record.nameLine = indexed->nameLine();
    record.recordName = indexed->recordName();
    record.firstPosition = stretch.begin + 1;
    record.lastPosition = stretch.end;
    record.readBases = [indexed, stretch](std::int64_t from, std::int64_t count) {
        return indexed->readBases(std::max(from - 1, stretch.begin),
                                  std::min(from - 1 + count, stretch.end));
    };
    return record;
}

}  // namespace duplora
