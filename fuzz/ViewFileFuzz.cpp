// Feeds arbitrary bytes to the view file reader, handed over in pieces of a size the first
// byte chooses, so that every record rule also meets the end of a read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Error.h"
#include "files/ViewFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t pieceSize = data[0] % 16 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    duplora::ViewRecordReader reader([&bytes, pieceSize](char* buffer, std::size_t room) {
        std::size_t count = std::min({room, pieceSize, bytes.size()});
        std::copy_n(bytes.data(), count, buffer);
        bytes.remove_prefix(count);
        return count;
    });
    try {
        duplora::ViewRecords records = duplora::readViewRecords(reader);
        (void)records;
    } catch (const duplora::Error&) {
        // A numbered error (62, 5) is the reader's answer to a short or oversized file.
    }
    return 0;
}
