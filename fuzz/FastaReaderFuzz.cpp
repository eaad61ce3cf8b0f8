// Feeds arbitrary bytes, as a FASTA file, to the htslib reader twice: streaming, and through
// the index it makes beside the file. Nothing may crash or hang, every failure is one of the
// numbered errors the reader gives, and when htslib could index the file both roads give
// the same record. The input's first line, when it starts with "@", is the record typed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/Error.h"
#include "core/Sizes.h"
#include "sequences/FastaReader.h"
#include "sequences/Htslib.h"

namespace {

using namespace duplora;

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool isExpected(const Error& error) {
    return error.code() == ErrorNumber::IllegalFunctionCall ||
           error.code() == ErrorNumber::FileNotFound ||
           error.code() == ErrorNumber::InputPastEndOfFile ||
           error.code() == ErrorNumber::DeviceIoError;
}

// A folder of its own for the file and its index, removed when the fuzzer ends.
class FuzzFolder {
public:
    FuzzFolder() {
        char pattern[] = "/tmp/duplora-fasta-fuzz-XXXXXX";
        check(::mkdtemp(pattern) != nullptr);
        path_ = pattern;
    }
    ~FuzzFolder() {
        for (const char* name : {"/input.fa", "/input.fa.fai"})
            std::remove((path_ + name).c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& folder() {
    static const FuzzFolder fuzzFolder;
    return fuzzFolder.path();
}

struct Outcome {
    int error = 0;
    std::int64_t firstPosition = 0;
    std::int64_t lastPosition = 0;
    std::string bases;
};

// A base of the window: an IUPAC letter, upper-case, as the readers give it.
bool isBase(char base) {
    return std::string_view("ACGTNRYKMSWBDHV").find(base) != std::string_view::npos;
}

Outcome read(const std::string& path, const std::optional<std::string>& typed, FastaIndexUse use) {
    Outcome outcome;
    try {
        SequenceRecord record = openFastaRecord(path, typed, use);
        check(record.firstPosition >= 1 && record.lastPosition >= record.firstPosition);
        outcome.firstPosition = record.firstPosition;
        outcome.lastPosition = record.lastPosition;
        // The whole record of a small input, a window at a time.
        for (std::int64_t from = record.firstPosition; from <= record.lastPosition; from += 80) {
            std::string window = record.readBases(from, 80);
            check(window.size() <= 80);
            for (char base : window)
                check(isBase(base));
            outcome.bases += window;
        }
    } catch (const Error& error) {
        check(isExpected(error));
        outcome.error = error.number();
    }
    return outcome;
}

bool isPlainText(std::string_view bytes) {
    for (char byte : bytes)
        if (!((byte >= ' ' && byte <= '~') || byte == '\n' || byte == '\t'))
            return false;
    return true;
}

// Every record holds a base, and no sequence line a blank.
bool isWellFormed(std::string_view bytes) {
    bool inHeader = false;
    bool lineStart = true;
    bool sawRecord = false;
    bool hasBase = true;
    for (char byte : bytes) {
        if (lineStart && byte == '>') {
            if (sawRecord && !hasBase)
                return false;
            sawRecord = true;
            hasBase = false;
            inHeader = true;
        } else if (byte == '\n') {
            inHeader = false;
        } else if (!inHeader && (byte == ' ' || byte == '\t')) {
            // htslib counts blanks in sequence lines as line bytes without positions.
            return false;
        } else if (!inHeader && byte > ' ' && byte < 127) {
            hasBase = true;
        }
        lineStart = byte == '\n';
    }
    return hasBase;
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
    const std::string path = folder() + "/input.fa";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    check(std::fclose(file) == 0);
    std::remove((path + ".fai").c_str());

    Outcome streamed = read(path, typed, FastaIndexUse::Never);
    Outcome indexed = read(path, typed, FastaIndexUse::WhereItCan);
    // htslib indexes bytes of code 0, carriage returns, blanks among the bases and records
    // without a base in ways of its own; the two roads must agree on the other text files.
    if (isPlainText(bytes) && isWellFormed(bytes) && ::access((path + ".fai").c_str(), F_OK) == 0) {
        check(streamed.error == indexed.error);
        check(streamed.bases == indexed.bases);
        check(streamed.firstPosition == indexed.firstPosition);
        check(streamed.lastPosition == indexed.lastPosition);
    }
    return 0;
}
