#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/Sizes.h"

namespace duplora {

class InputFile;

// Where a text line reader takes its bytes from: a file, or memory for tests and fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes; 0 at the physical end.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // Back to the first byte.
    virtual void rewind() = 0;
};

// The bytes of an open input file.
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(InputFile& file) : file_(file) {}
    std::size_t read(char* buffer, std::size_t size) override;
    void rewind() override;

private:
    InputFile& file_;
};

// Bytes held by the caller, who keeps them alive while they are read.
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(char* buffer, std::size_t size) override;
    void rewind() override { position_ = 0; }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// The code that ends a text file: nothing after it is read.
inline constexpr char kEndOfFileByte = 26;

// The bytes of a text file as every reader of the program takes them: asked from the source
// a chunk at a time, bytes of code 0 dropped, a byte of code 26 or the physical end the end
// of the file. A line ends at a carriage return or a line feed; the other one of the two
// directly after it belongs to the same line end, so CR LF, LF CR, CR and LF each end one
// line.
class TextBytes {
public:
    static constexpr int kEnd = -1;

    TextBytes(ByteSource& source, std::size_t chunkSize);
    ~TextBytes();
    TextBytes(const TextBytes&) = delete;
    TextBytes& operator=(const TextBytes&) = delete;

    // The next byte that counts (codes 0 skipped), or kEnd at the end of the file.
    int peek();
    // Whether the end of the file is reached: no byte, not even one of code 0, remains
    // before the physical end or a code 26.
    bool atEnd() { return peekRaw() == kEnd; }
    // Past the byte peek gave.
    void advance() { ++position_; }
    // When the next byte is a carriage return or a line feed: takes it with its partner, if
    // that follows, and says so.
    bool takeLineEnd();
    // After a carriage return or line feed was taken: takes its partner, if that follows.
    void takePartnerOf(int lineEnd);
    // Starts again from the first byte of the source.
    void restart();

private:
    // The next byte, code 0 included, or kEnd at the end of the file.
    int peekRaw();

    ByteSource& source_;
    std::size_t chunkSize_;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

// Reads a text file line by line through a small buffer, however large the file, by the
// rules of TextBytes.
class TextLineReader {
public:
    explicit TextLineReader(ByteSource& source);

    // Whether the end of the file is reached: no byte remains before the physical end or a
    // code 26.
    bool atEnd() { return bytes_.atEnd(); }
    // The next line without its line end. Error 62 once the end is reached; error 5 as soon
    // as the line would pass 32,767 characters.
    void readLine(std::string& line);
    std::string readLine();
    // Starts again from the first byte of the source.
    void restart() { bytes_.restart(); }

private:
    TextBytes bytes_;
};

}  // namespace duplora
