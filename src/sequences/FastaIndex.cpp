#include "sequences/FastaIndex.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <htslib/faidx.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileAccess.h"
#include "sequences/CompressedByteSource.h"

namespace duplora {
namespace {

// A .fai line longer than this is not one htslib wrote.
constexpr std::size_t kMaxIndexLine = 1 << 20;
constexpr std::size_t kReadBytes = 64 * 1024;

bool isFresh(const std::string& index, const struct stat& file) {
    struct stat status {};
    if (::stat(index.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return false;
    return !modifiedBefore(status.st_mtim, file.st_mtim);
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

// An index file open for reading: only a regular file is opened, and without waiting, so
// that a pipe or a device in its place cannot hold the program up.
class IndexFile {
public:
    explicit IndexFile(const std::string& name) {
        fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ >= 0 && (::fstat(fd_, &status_) != 0 || !S_ISREG(status_.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~IndexFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::int64_t size() const { return status_.st_size; }
    // Up to size bytes; 0 at the end, -1 when the read fails.
    ssize_t read(char* buffer, std::size_t size) {
        ssize_t count = 0;
        do
            count = ::read(fd_, buffer, size);
        while (count < 0 && errno == EINTR);
        return count;
    }

private:
    int fd_ = -1;
    struct stat status_ {};
};

// A decimal number of digits only, as htslib writes it, fitting 64 bits.
bool readNumber(std::string_view text, std::int64_t& number) {
    if (text.empty())
        return false;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    return failure == std::errc() && end == text.data() + text.size() && number >= 0;
}

// A .fai line taken apart: name, length, offset, line bases, line bytes, and for FASTQ the
// offset of the qualities, which is not used.
bool readEntry(std::string_view line, FastaIndexEntry& entry) {
    std::string_view fields[6];
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        std::size_t tab = line.find('\t', start);
        if (count == 6)
            return false;
        fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (count < 5)
        return false;
    entry.name = std::string(fields[0]);
    return readNumber(fields[1], entry.length) && readNumber(fields[2], entry.offset) &&
           readNumber(fields[3], entry.lineBases) && readNumber(fields[4], entry.lineBytes) &&
           entry.lineBases > 0 && entry.lineBytes >= entry.lineBases;
}

std::uint64_t littleEndian64(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int index = 7; index >= 0; --index)
        value = value << 8 | bytes[index];
    return value;
}

bool isSpace(char character) {
    return std::isspace(static_cast<unsigned char>(character)) != 0;
}

}  // namespace

std::string fastaHeaderName(std::string_view header) {
    std::size_t begin = 0;
    while (begin < header.size() && isSpace(header[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < header.size() && !isSpace(header[end]) && header[end] != '\0')
        ++end;
    return std::string(header.substr(begin, end - begin));
}

bool hasFreshFastaIndex(const std::string& path, bool bgzip, const struct stat& file) {
    return isFresh(path + ".fai", file) && (!bgzip || isFresh(path + ".gzi", file));
}

bool makeFastaIndex(const std::string& path, bool bgzip) {
    if (::access(folderOf(path).c_str(), W_OK) != 0)
        return false;
    const std::string faiName = path + ".fai";
    const std::string gziName = path + ".gzi";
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

FastaIndexLookup findFastaIndexEntry(const std::string& path,
                                     const std::function<bool(std::string_view)>& wanted,
                                     FastaIndexEntry& entry) {
    IndexFile fai(path + ".fai");
    if (!fai.isOpen())
        return FastaIndexLookup::Damaged;
    auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
    // The start of a line that runs on into the next read.
    std::string pending;
    // Each line is given to `wanted` by its name alone; only a wanted one is read further.
    auto lineRead = [&](std::string_view line, FastaIndexLookup& found) {
        std::size_t tab = line.find('\t');
        if (!wanted(line.substr(0, tab)))
            return false;
        if (!readEntry(line, entry)) {
            found = FastaIndexLookup::Damaged;
            return true;
        }
        // htslib lists a record without a base, but cannot fetch from it: the next one of
        // the name is taken, as when the file is streamed.
        if (entry.length == 0)
            return false;
        found = FastaIndexLookup::Found;
        return true;
    };
    FastaIndexLookup found = FastaIndexLookup::NoSuchRecord;
    for (;;) {
        ssize_t count = fai.read(buffer.get(), kReadBytes);
        if (count < 0)
            return FastaIndexLookup::Damaged;
        if (count == 0)
            break;
        const char* at = buffer.get();
        const char* const end = at + count;
        while (at < end) {
            auto* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
            if (!lineEnd) {
                pending.append(at, end);
                if (pending.size() > kMaxIndexLine)
                    return FastaIndexLookup::Damaged;
                break;
            }
            bool decided = false;
            if (pending.empty()) {
                decided = lineRead(std::string_view(at, lineEnd - at), found);
            } else {
                pending.append(at, lineEnd);
                decided = lineRead(pending, found);
                pending.clear();
            }
            if (decided)
                return found;
            at = lineEnd + 1;
        }
    }
    if (!pending.empty() && lineRead(pending, found))
        return found;
    return FastaIndexLookup::NoSuchRecord;
}

std::optional<std::vector<BgzfBlockStart>> readGzipIndex(const std::string& path,
                                                         std::int64_t fileSize) {
    IndexFile gzi(path + ".gzi");
    if (!gzi.isOpen() || gzi.size() < 8 || (gzi.size() - 8) % 16 != 0)
        return std::nullopt;
    const std::int64_t entries = (gzi.size() - 8) / 16;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(gzi.size()));
    for (std::size_t have = 0; have < bytes.size();) {
        ssize_t count = gzi.read(reinterpret_cast<char*>(bytes.data()) + have, bytes.size() - have);
        if (count <= 0)
            return std::nullopt;
        have += static_cast<std::size_t>(count);
    }
    if (littleEndian64(bytes.data()) != static_cast<std::uint64_t>(entries))
        return std::nullopt;
    std::vector<BgzfBlockStart> blocks;
    blocks.reserve(static_cast<std::size_t>(entries));
    BgzfBlockStart previous;
    for (std::int64_t index = 0; index < entries; ++index) {
        const unsigned char* entry = bytes.data() + 8 + 16 * index;
        const std::uint64_t fileOffset = littleEndian64(entry);
        const std::uint64_t textOffset = littleEndian64(entry + 8);
        // Each block starts after the one before, within two blocks' bytes of it (an empty
        // block, as between two files joined, may lie between).
        if (fileOffset <= static_cast<std::uint64_t>(previous.fileOffset) ||
            fileOffset >= static_cast<std::uint64_t>(fileSize) ||
            fileOffset - previous.fileOffset > 2 * kBgzfBlockBytes ||
            textOffset <= static_cast<std::uint64_t>(previous.textOffset) ||
            textOffset - previous.textOffset > kBgzfBlockBytes)
            return std::nullopt;
        previous = {static_cast<std::int64_t>(fileOffset), static_cast<std::int64_t>(textOffset)};
        blocks.push_back(previous);
    }
    if (fileSize - previous.fileOffset > 2 * kBgzfBlockBytes)
        return std::nullopt;
    return blocks;
}

}  // namespace duplora
