// The symbol editor of the real program in an 80x25 pseudo-terminal, read through libvterm
// as the end-to-end tests read it: the bytes the terminal receives and the time until the
// screen shows the result, for each key of a run of Right arrows with a symbol typed at
// every third column (Home and Down at column 80). The bytes of the editor's screen drawn
// on entry stand beside them: what a key would cost if it redrew the screen.
//
// Usage: SymbolEditorPtyBench [runs] [keys per run]   (5 runs of 240 keys unless told)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "PtyProgram.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Laid out as a GCG file: header lines, the divider ending in "..", then numbered lines of 60 and
// 20 bases. The 80 bases fill each column the key run passes through.
constexpr const char* kSequence =
    "Bench sequence\r\n"
    "  bench.seq  Length: 80  Check: 1  ..\r\n"
    "       1  GATCCTAGGA GATCCTAGGA GATCCTAGGA GATCCTAGGA GATCCTAGGA GATCCTAGGA\r\n"
    "      61  GATCCTAGGA GATCCTAGGA\r\n";

constexpr const char* kHeader =
    "----------------------------------FORWARD STRAND--------------------------------";

// Ends the whole process, so a run that breaks off never reaches the printed medians.
void fail(const char* what, const testing::AssertionResult& result) {
    std::fprintf(stderr, "%s: %s\n", what, result.message());
    std::exit(1);
}

void expect(const char* what, const testing::AssertionResult& result) {
    if (!result)
        fail(what, result);
}

// The order here is also the order of the printed table, since the map of figures is sorted by
// this enum.
enum class KeyKind { Right, Symbol, Home, Down };

const char* nameOf(KeyKind kind) {
    switch (kind) {
    case KeyKind::Right:
        return "Right";
    case KeyKind::Symbol:
        return "symbol";
    case KeyKind::Home:
        return "Home";
    case KeyKind::Down:
        return "Down";
    }
    return "";
}

// Right arrows with a symbol typed at every third key; at column 80, Home and Down.
std::vector<KeyKind> arrowsAndSymbols(std::size_t count) {
    // The column starts at 1 and 79 keys bring it to 80, so Home and Down are keys 80 and 81 and
    // each row takes 81 keys, 26 of them symbols. A run of 240 keys thus holds 158 Right, 78
    // symbols, 2 Home and 2 Down.
    std::vector<KeyKind> keys;
    int column = 1;
    while (keys.size() < count) {
        if (column == 80) {
            keys.push_back(KeyKind::Home);
            keys.push_back(KeyKind::Down);
            column = 1;
        } else {
            keys.push_back(keys.size() % 3 == 2 ? KeyKind::Symbol : KeyKind::Right);
            ++column;
        }
    }
    // Home and Down are added as a pair and can overshoot by one: for a count of 80 the list grows
    // to 81 and is cut back to end in Home.
    keys.resize(count);
    return keys;
}

struct KeyFigures {
    std::vector<double> microseconds;
    std::vector<double> bytes;
};

template <class T>
double median(std::vector<T> values) {
    // Sorting works on the copy passed in, so the caller's samples keep their order. An even count
    // takes the mean of the middle two: 1, 2, 4, 9 gives 3.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return static_cast<double>(values[middle]);
    return (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) / 2;
}

// Filled across all runs: one screen sample per run, and every key's sample twice, under its kind
// and in the total.
struct RunFigures {
    std::vector<double> screenBytes;
    std::map<KeyKind, KeyFigures> byKind;
    KeyFigures all;
};

void runOnce(const fs::path& folder, const std::vector<KeyKind>& keys, RunFigures& figures) {
    // Each run starts a fresh program and walks through its prompts, waiting for each before
    // answering it. The folder must already hold bench.seq.
    ProgramOptions options;
    options.workingDirectory = folder.string();
    PtyProgram program(options);
    expect("start screen", program.waitFor("Choose:   (1  or  2)"));
    program.type("1");
    expect("file question", program.waitFor("DUPLORA of what GCG sequence file?"));
    program.type("bench.seq\r");
    expect("start question", program.waitFor("Begin (* 1 *)"));
    program.press(Key::Enter);
    expect("window question", program.waitFor("'Y' to continue"));
    program.type("Y");
    expect("Options Menu", program.waitFor("Choose action:"));
    program.type("3\r");
    expect("strand edit menu", program.waitForRow(12, " (F)   Forward Strand Editing"));
    // Drained before the count is read, so that late output of the menu is not charged to the
    // editor's screen.
    program.drain();

    std::uint64_t before = program.bytesReceived();
    program.type("f");
    expect("symbol editor", program.waitFor(
                                [&] {
                                    return program.rowText(9) == kHeader &&
                                           program.cursor().row == 13 &&
                                           program.cursor().column == 1;
                                },
                                "the symbol editor drawn"));
    program.drain();
    figures.screenBytes.push_back(static_cast<double>(program.bytesReceived() - before));

    // The expected cursor place, tracked here independently of the program, starts where the
    // editor puts it: first row, first column.
    int rowOfStrand = 1;
    int column = 1;
    for (KeyKind kind : keys) {
        switch (kind) {
        case KeyKind::Right:
            ++column;
            break;
        case KeyKind::Symbol:
            ++column;
            break;
        case KeyKind::Home:
            column = 1;
            break;
        case KeyKind::Down:
            // Wraps from the fourth row to the first. The default 240 keys press Down only twice,
            // so the wrap needs a run of at least 324.
            rowOfStrand = rowOfStrand % 4 + 1;
            break;
        }
        // The four rows lie three screen lines apart: 13, 16, 19 and 22.
        const int line = 13 + 3 * (rowOfStrand - 1);
        before = program.bytesReceived();
        auto sent = Clock::now();
        if (kind == KeyKind::Right)
            program.press(Key::Right);
        else if (kind == KeyKind::Symbol)
            program.type("C");
        else if (kind == KeyKind::Home)
            program.press(Key::Home);
        else
            program.press(Key::Down);
        // Every key in the run moves the expected row or column, Home being pressed only at column
        // 80, so the screen left by the previous key cannot satisfy this wait.
        expect(nameOf(kind), program.waitFor(
                                 [&] {
                                     return program.cursor().row == line &&
                                            program.cursor().column == column &&
                                            program.cell(10, column).reverse;
                                 },
                                 "the cursor and the highlight at the new place"));
        // The time is taken before the drain, which would lengthen it; the bytes are read after,
        // so that output following the cursor's move still counts.
        double microseconds =
            std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
        program.drain();
        double bytes = static_cast<double>(program.bytesReceived() - before);
        // The entry is created at its first key, so a run of fewer than 80 keys prints no line for
        // Home or Down.
        figures.byKind[kind].microseconds.push_back(microseconds);
        figures.byKind[kind].bytes.push_back(bytes);
        figures.all.microseconds.push_back(microseconds);
        figures.all.bytes.push_back(bytes);
    }
    // Two Escs lead from the editor back to the Options Menu, where 5 ends the program.
    program.press(Key::Esc);
    program.press(Key::Esc);
    expect("Options Menu again",
           program.waitForRow(5, "                               Options Menu"));
    program.type("5\r");
    program.waitForExit();
}

}  // namespace
}  // namespace duplora

int main(int argc, char** argv) {
    using namespace duplora;
    // atoi gives 0 for text that is no number, which is raised to 1 here and for the key count.
    // With at least one key measured, the mean at the end never divides by zero.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::size_t keyCount =
        argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 240;

    // The process number keeps benchmarks running at the same time out of each other's folders.
    fs::path folder =
        fs::temp_directory_path() / ("duplora-editor-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Binary mode keeps the line ends as written. The temporary stream closes at the end of this
    // statement, so the file is complete before the first program opens it.
    std::ofstream(folder / "bench.seq", std::ios::binary) << kSequence;

    const std::vector<KeyKind> keys = arrowsAndSymbols(keyCount);
    RunFigures figures;
    for (int run = 0; run < runs; ++run)
        runOnce(folder, keys, figures);
    fs::remove_all(folder);

    std::printf("%s symbol editor in an 80x25 pseudo-terminal: %d runs of %zu keys, medians\n",
                DUPLORA_PROGRAM, runs, keyCount);
    std::printf("%-24s %10s %12s %8s\n", "", "bytes", "time, us", "keys");
    // The screen has no time of its own, and its last column gives the number of runs, one sample
    // each.
    std::printf("%-24s %10.0f %12s %8d\n", "editor screen drawn", median(figures.screenBytes), "",
                runs);
    for (const auto& [kind, kindFigures] : figures.byKind)
        std::printf("%-24s %10.1f %12.1f %8zu\n", nameOf(kind), median(kindFigures.bytes),
                    median(kindFigures.microseconds), kindFigures.bytes.size());
    std::printf("%-24s %10.1f %12.1f %8zu\n", "every key", median(figures.all.bytes),
                median(figures.all.microseconds), figures.all.bytes.size());
    // The mean stands beside the medians because Home and Down are too few to shift the median
    // over all keys, while their bytes do count here.
    double total = 0;
    for (double bytes : figures.all.bytes)
        total += bytes;
    std::printf("%-24s %10.1f\n", "mean bytes per key",
                total / static_cast<double>(figures.all.bytes.size()));
    return 0;
}
