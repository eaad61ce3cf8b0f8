// Feeds arbitrary bytes to the view file reader, handed over in pieces of a size the first
// byte chooses, so that every record rule also meets the end of a read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Error.h"
#include "files/ViewFile.h"
#include "support/ChunkedSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t pieceSize = data[0] % 16 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    duplora::ChunkedSource source(std::string(bytes), pieceSize);
    duplora::ViewRecordReader reader(source);
    try {
        duplora::ViewRecords records = duplora::readViewRecords(reader);
        (void)records;
    } catch (const duplora::Error&) {
        // A numbered error (62, 5) is the reader's answer to a short or oversized file.
    }
    return 0;
}
