// One whole import in a process of its own, for bench/import.sh to time and to weigh: the
// file named on the command line goes through importSequence as a user would take it (the
// name, Enter for the first base, Y), on a terminal that only hands out those keys. Prints
// the length of the window taken, or the number of the error that ended the import, and
// how many bytes the process read; then the window itself.
// With --generate FILE BYTES it writes a GCG file of at least that size instead, laid out
// as seqret writes one: a header ending in "..", then numbered lines of 50 bases.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "console/Console.h"
#include "console/Terminal.h"
#include "control/SequenceImportDialogue.h"
#include "core/Error.h"
#include "core/ViewInfo.h"

namespace {

using namespace duplora;

class KeysOnlyTerminal : public Terminal {
public:
    explicit KeysOnlyTerminal(const std::string& keys) : keys_(keys.begin(), keys.end()) {}
    void show(const CellGrid&, CellPos, bool) override {}
    void showPicture(const IndexedImage&) override {}
    std::optional<KeyCode> nextKey(bool) override {
        if (keys_.empty())
            throw Error(ErrorNumber::InputPastEndOfFile);
        KeyCode key = static_cast<unsigned char>(keys_.front());
        keys_.pop_front();
        return key;
    }

private:
    std::deque<char> keys_;
};

constexpr long kBasesPerLine = 50;

// Bytes this process has read so far, as the kernel counts them.
long long bytesRead() {
    std::FILE* io = std::fopen("/proc/self/io", "r");
    long long count = -1;
    if (io) {
        if (std::fscanf(io, "rchar: %lld", &count) != 1)
            count = -1;
        std::fclose(io);
    }
    return count;
}

int generate(const char* path, long long size) {
    const std::string groups = "acgtacgtac acgtacgtac acgtacgtac acgtacgtac acgtacgtac";
    // Every numbered line is as long as the first one, its number padded to nine digits.
    const long long lineLength = 9 + 1 + static_cast<long long>(groups.size()) + 2;
    const long long lines = size / lineLength + 1;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return 1;
    std::fprintf(file,
                 "!!NA_SEQUENCE 1.0\n\nGenerated for the import benchmark\n\n"
                 "BENCH  Length: %lld  Type: N  Check: 0  ..\n\n",
                 lines * kBasesPerLine);
    for (long long line = 0; line < lines; ++line)
        std::fprintf(file, "%9lld %s\n\n", line * kBasesPerLine + 1, groups.c_str());
    return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--generate")
        return generate(argv[2], std::atoll(argv[3]));
    if (argc != 2) {
        std::fputs("usage: SequenceImportBench GCG-FILE | --generate FILE BYTES\n", stderr);
        return 2;
    }
    KeysOnlyTerminal terminal(std::string(argv[1]) + "\r\rY");
    Console console(terminal);
    ViewInfo view;
    try {
        importSequence(console, view);
    } catch (const Error& error) {
        std::printf("error %d after reading %lld bytes\n", error.number(), bytesRead());
        return 0;
    }
    std::printf("window of %zu bases after reading %lld bytes: %s\n", view.forwardStrand.size(),
                bytesRead(), view.forwardStrand.c_str());
    return 0;
}
