/*
 * Tells gzip and bgzip files by their first bytes, and streams their decompressed text through
 * htslib. The checks read an InputFile already open, while the source opens the path itself and
 * owns the handle that reading, rewinding and destruction share.
 */
#include "sequences/CompressedByteSource.h"

#include <cerrno>
#include <htslib/bgzf.h>
#include <unistd.h>

#include "core/Error.h"
#include "files/FileAccess.h"

namespace duplora {

bool startsLikeGzip(InputFile& file) {
    unsigned char magic[2] = {0, 0};
    std::size_t count = 0;
    while (count < sizeof magic) {
        std::size_t got = file.read(reinterpret_cast<char*>(magic) + count, sizeof magic - count);
        if (got == 0)
            break;
        count += got;
    }
    // The reads above moved the reading place, so the file goes back to its start, wherever it
    // stood before.
    file.rewind();
    return count == sizeof magic && magic[0] == 0x1f && magic[1] == 0x8b;
}

Compression compressionOf(InputFile& file) {
    unsigned char header[18] = {};
    std::size_t count = 0;
    while (count < sizeof header) {
        ssize_t got = ::pread(file.descriptor(), header + count, sizeof header - count,
                              static_cast<off_t>(count));
        if (got < 0 && errno == EINTR)
            continue;
        // A failed read ends the loop as the end of the file does; with 17 bytes or fewer the
        // answer is None.
        if (got <= 0)
            break;
        count += static_cast<std::size_t>(got);
    }
    // htslib takes a file shorter than a gzip header for an uncompressed one.
    if (count < sizeof header || header[0] != 0x1f || header[1] != 0x8b)
        return Compression::None;
    // Flag 4 announces extra fields; the first must be BC with a little-endian length of 2, bytes
    // 2 and 0.
    const bool blockSize = (header[3] & 4) != 0 && header[12] == 'B' && header[13] == 'C' &&
                           header[14] == 2 && header[15] == 0;
    return blockSize ? Compression::Bgzip : Compression::Gzip;
}

std::string htslibFileName(const std::string& path) {
    return path.starts_with('/') ? path : "./" + path;
}

CompressedByteSource::CompressedByteSource(const std::string& path) : path_(path) {
    open();
}

CompressedByteSource::~CompressedByteSource() {
    if (stream_)
        bgzf_close(stream_);
}

void CompressedByteSource::open() {
    // Cleared so that an older error is not reported when bgzf_open fails without setting errno.
    errno = 0;
    stream_ = bgzf_open(htslibFileName(path_).c_str(), "r");
    if (!stream_) {
        if (errno != 0)
            throwErrno(errno);
        throw Error(ErrorNumber::DeviceIoError);
    }
}

std::size_t CompressedByteSource::read(char* buffer, std::size_t size) {
    ssize_t count = bgzf_read(stream_, buffer, size);
    if (count < 0)
        throw Error(ErrorNumber::DeviceIoError);
    return static_cast<std::size_t>(count);
}

void CompressedByteSource::rewind() {
    BGZF* stream = stream_;
    // Emptied before closing: if open() throws, the destructor must not close the old handle
    // again.
    stream_ = nullptr;
    bgzf_close(stream);
    open();
}

}  // namespace duplora
