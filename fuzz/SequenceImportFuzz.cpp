// Feeds arbitrary bytes to the text line reader and to the GCG header and base reading:
// nothing may crash or hang, every failure is a numbered error, and what comes out keeps
// the limits the rest of the program relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Error.h"
#include "core/Sizes.h"
#include "sequences/GcgReader.h"
#include "sequences/Htslib.h"
#include "files/TextLineReader.h"

namespace {

using namespace duplora;

// Aborting, unlike assert, works in a build with NDEBUG too, and since it throws nothing, the
// catch blocks below cannot swallow a failed check.
void check(bool condition) {
    if (!condition)
        std::abort();
}

bool isBase(char character) {
    return character == 'A' || character == 'C' || character == 'G' || character == 'T';
}

// Reads to the end, then once more, so both the limits of a line and the answer at the end are
// tested.
void readAllLines(std::string_view bytes) {
    MemoryByteSource source(bytes);
    TextLineReader reader(source);
    std::string line;
    try {
        while (!reader.atEnd()) {
            reader.readLine(line);
            check(line.size() <= kMaxTextLength);
            for (char character : line)
                check(character != '\0' && character != '\r' && character != '\n' &&
                      character != 26);
        }
        // A read at the end must throw InputPastEndOfFile or IllegalFunctionCall; check(false) is
        // reached only if it returned normally.
        reader.readLine(line);
        check(false);
    } catch (const Error& error) {
        check(error.code() == ErrorNumber::InputPastEndOfFile ||
              error.code() == ErrorNumber::IllegalFunctionCall);
    }
}

// Follows the order the format asks for: the header is skipped up to its divider line, then the
// same reader goes on with the bases.
void readSequence(std::string_view bytes) {
    MemoryByteSource source(bytes);
    TextLineReader reader(source);
    try {
        std::string divider = skipHeader(reader);
        check(containsDivider(divider));
        std::string sequence = readSequenceLines(reader);
        check(sequence.size() <= kMaxTextLength);
        for (char base : sequence)
            check(isBase(base));
        // The starts run from 0 to 32767, so that a short or empty sequence is also asked for a
        // window past its end.
        for (int start : {0, 1, 80, 32767}) {
            std::string window = sequenceWindow(sequence, start);
            check(window.size() <= static_cast<std::size_t>(kColumns));
        }
    } catch (const Error& error) {
        check(error.code() == ErrorNumber::InputPastEndOfFile ||
              error.code() == ErrorNumber::IllegalFunctionCall);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    duplora::quietHtslibLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAllLines(bytes);
    readSequence(bytes);
    std::string sequence;
    try {
        // The raw bytes go in without the line reader, so line ends and control bytes reach
        // appendBases itself.
        appendBases(bytes, sequence);
    } catch (const Error& error) {
        // No reader is involved here, so running past the end is not an accepted answer.
        check(error.code() == ErrorNumber::IllegalFunctionCall);
    }
    return 0;
}
