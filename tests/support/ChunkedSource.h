#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "files/TextLineReader.h"

namespace duplora {

// Hands out its bytes a few at a time, as a slow file or a pipe does, so that line ends
// split between two reads are seen.
class ChunkedSource : public ByteSource {
public:
    ChunkedSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    std::size_t read(char* buffer, std::size_t size) override {
        std::size_t count = std::min({size, chunk_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return count;
    }
    void rewind() override { position_ = 0; }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

}  // namespace duplora
