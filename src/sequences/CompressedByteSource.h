#pragma once
#include <cstddef>
#include <string>

#include "files/TextLineReader.h"

struct BGZF;

namespace duplora {

// Whether an input file's first bytes are those of gzip (bgzip included).
bool startsLikeGzip(InputFile& file);

// How an open file is compressed, told from its first 18 bytes as htslib tells it: bgzip
// when the gzip header holds BGZF's block size. The file's reading place is left alone.
enum class Compression { None, Gzip, Bgzip };
Compression compressionOf(InputFile& file);

// The decompressed bytes of a gzip or bgzip file, read through htslib; the caller has
// opened the file as an InputFile first, so that a missing or refused file raises the
// usual errors. A damaged or cut stream is error 57.
class CompressedByteSource : public ByteSource {
public:
    explicit CompressedByteSource(const std::string& path);
    ~CompressedByteSource() override;
    CompressedByteSource(const CompressedByteSource&) = delete;
    CompressedByteSource& operator=(const CompressedByteSource&) = delete;

    std::size_t read(char* buffer, std::size_t size) override;
    // A gzip stream cannot seek, so it is opened again.
    void rewind() override;

private:
    void open();

    std::string path_;
    BGZF* stream_ = nullptr;
};

// The name htslib is given for a local file: relative names start with "./", so that htslib
// takes none of them for a URL or for "-", standard input.
std::string htslibFileName(const std::string& path);

}  // namespace duplora
