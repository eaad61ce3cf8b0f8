// Feeds arbitrary bytes to the recognition of sequence files and to the GenBank and EMBL
// entry reader, with and without a record typed: nothing may crash or hang, every failure
// is one of the numbered errors the reader gives, and what comes out keeps the limits the
// rest of the program relies on. The input's first line, when it starts with "@", is the
// record typed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/Error.h"
#include "core/Sizes.h"
#include "sequences/FlatEntryReader.h"
#include "sequences/Htslib.h"
#include "sequences/SequenceFormat.h"
#include "files/TextLineReader.h"

namespace {

using namespace duplora;

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool isExpected(const Error& error) {
    return error.code() == ErrorNumber::IllegalFunctionCall ||
           error.code() == ErrorNumber::FileNotFound ||
           error.code() == ErrorNumber::InputPastEndOfFile;
}

void readEntry(std::string_view bytes, SequenceFormat format,
               const std::optional<std::string>& record) {
    MemoryByteSource source(bytes);
    TextLineReader reader(source);
    try {
        FlatEntry taken = readFlatEntry(reader, format, record, 0, 80);
        check(taken.bases.size() <= 80);
        for (char base : taken.bases)
            check(std::string_view("ACGTNRYKMSWBDHV").find(base) != std::string_view::npos);
        check(taken.stretch.begin >= 0);
        check(taken.nameLine.size() <= kMaxTextLength);
    } catch (const Error& error) {
        check(isExpected(error));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    duplora::quietHtslibLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> typed;
    if (bytes.starts_with('@')) {
        std::size_t end = bytes.find('\n');
        typed = std::string(bytes.substr(1, end == std::string_view::npos ? end : end - 1));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    {
        MemoryByteSource source(bytes);
        try {
            recognizeSequenceFormat(source);
        } catch (const Error& error) {
            check(error.code() == ErrorNumber::IllegalFunctionCall);
        }
    }
    for (SequenceFormat format : {SequenceFormat::GenBank, SequenceFormat::Embl}) {
        readEntry(bytes, format, std::nullopt);
        if (typed)
            readEntry(bytes, format, typed);
    }
    return 0;
}
