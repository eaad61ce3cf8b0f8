#include "files/TextLineReader.h"

#include <algorithm>
#include <cstring>

#include "core/Error.h"
#include "files/FileAccess.h"

namespace duplora {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = 26;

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

TextLineReader::TextLineReader(ByteSource& source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TextLineReader::~TextLineReader() = default;

int TextLineReader::peekRawByte() {
    for (;;) {
        if (ended_)
            return -1;
        if (position_ == filled_) {
            position_ = 0;
            filled_ = source_.read(buffer_.get(), kBufferSize);
            if (filled_ == 0) {
                ended_ = true;
                continue;
            }
        }
        char byte = buffer_[position_];
        if (byte == kEndOfFileMark) {
            ended_ = true;
            continue;
        }
        return static_cast<unsigned char>(byte);
    }
}

int TextLineReader::peekByte() {
    for (;;) {
        int byte = peekRawByte();
        if (byte != '\0')
            return byte;
        ++position_;
    }
}

// A byte of code 0 is still a byte of the file: a file that holds nothing else has a line
// to read, an empty one.
bool TextLineReader::atEnd() {
    return peekRawByte() < 0;
}

void TextLineReader::readLine(std::string& line) {
    line.clear();
    if (atEnd())
        throw Error(ErrorNumber::InputPastEndOfFile);
    for (;;) {
        int byte = peekByte();
        if (byte < 0)
            return;
        takeByte();
        if (byte == kCarriageReturn || byte == kLineFeed) {
            int partner = byte == kCarriageReturn ? kLineFeed : kCarriageReturn;
            if (peekByte() == partner)
                takeByte();
            return;
        }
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

void TextLineReader::restart() {
    source_.rewind();
    position_ = 0;
    filled_ = 0;
    ended_ = false;
}

}  // namespace duplora
