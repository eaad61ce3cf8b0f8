/*
 * Turns the bytes of a source into lines by pull: readLine asks TextBytes for one byte at a time,
 * and TextBytes asks the source for a chunk only when its buffer is used up. Looking and taking
 * are separate steps, so a peek can be repeated without losing a byte, and advance may follow only
 * a peek that gave a byte. The end, once seen, is kept until restart.
 */
#include "files/TextLineReader.h"

#include <algorithm>
#include <cstring>

#include "core/Error.h"
#include "files/FileAccess.h"

namespace duplora {
namespace {

// Bytes asked from the file at a time by the line reader.
constexpr std::size_t kLineChunk = 64 * 1024;
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';

}  // namespace

std::size_t FileByteSource::read(char* buffer, std::size_t size) {
    return file_.read(buffer, size);
}

void FileByteSource::rewind() {
    file_.rewind();
}

std::size_t MemoryByteSource::read(char* buffer, std::size_t size) {
    std::size_t count = std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

TextBytes::TextBytes(ByteSource& source, std::size_t chunkSize)
    : source_(source), chunkSize_(chunkSize),
      buffer_(std::make_unique_for_overwrite<char[]>(chunkSize)) {}

TextBytes::~TextBytes() = default;

int TextBytes::peekRaw() {
    for (;;) {
        if (ended_)
            return kEnd;
        if (position_ == filled_) {
            position_ = 0;
            filled_ = source_.read(buffer_.get(), chunkSize_);
            if (filled_ == 0) {
                ended_ = true;
                continue;
            }
        }
        char byte = buffer_[position_];
        if (byte == kEndOfFileByte) {
            // Position_ stays on this byte and the flag stays set, so what the buffer holds behind
            // a code 26 is never handed out.
            ended_ = true;
            continue;
        }
        return static_cast<unsigned char>(byte);
    }
}

int TextBytes::peek() {
    for (;;) {
        int byte = peekRaw();
        if (byte != '\0')
            return byte;
        ++position_;
    }
}

bool TextBytes::takeLineEnd() {
    int byte = peek();
    if (byte != kCarriageReturn && byte != kLineFeed)
        return false;
    advance();
    takePartnerOf(byte);
    return true;
}

void TextBytes::takePartnerOf(int lineEnd) {
    int partner = lineEnd == kCarriageReturn ? kLineFeed : kCarriageReturn;
    // peek drops codes 0, so CR, 0, LF is still one line end, while CR CR is two.
    if (peek() == partner)
        advance();
}

void TextBytes::restart() {
    source_.rewind();
    position_ = 0;
    filled_ = 0;
    ended_ = false;
}

TextLineReader::TextLineReader(ByteSource& source) : bytes_(source, kLineChunk) {}

// A byte of code 0 is still a byte of the file: a file that holds nothing else has a line
// to read, an empty one.
void TextLineReader::readLine(std::string& line) {
    line.clear();
    if (atEnd())
        throw Error(ErrorNumber::InputPastEndOfFile);
    for (;;) {
        if (bytes_.takeLineEnd())
            return;
        int byte = bytes_.peek();
        if (byte == TextBytes::kEnd)
            return;
        bytes_.advance();
        // Tested after the line end and the end of the file, so a line of exactly 32,767
        // characters passes and one more raises the error.
        if (line.size() == kMaxTextLength)
            throw Error(ErrorNumber::IllegalFunctionCall);
        line.push_back(static_cast<char>(byte));
    }
}

std::string TextLineReader::readLine() {
    std::string line;
    readLine(line);
    return line;
}

}  // namespace duplora
