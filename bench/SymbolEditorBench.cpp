// The symbol editor in process, on a terminal that counts what each key changes on the
// screen: the cells that differ between two shows (what a terminal that sends only the
// differences has to send) and the time the editor takes per key, screen drawing at entry
// included, over a run of arrow keys and typed symbols. The bytes a real terminal receives
// are measured by SymbolEditorPtyBench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "console/CellGrid.h"
#include "console/Console.h"
#include "console/KeyCode.h"
#include "console/Terminal.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "editing/SymbolEditor.h"

namespace duplora {
namespace {

// Serves a fixed run of keys, then Esc, and counts the cells each show changes.
class CountingTerminal : public Terminal {
public:
    explicit CountingTerminal(const std::vector<KeyCode>& keys) : keys_(keys) {}

    void show(const CellGrid& grid, CellPos, bool) override {
        for (int row = 1; row <= kRows; ++row)
            for (int column = 1; column <= kColumns; ++column)
                if (!(grid.at(row, column) == last_.at(row, column)))
                    ++changedCells_;
        last_ = grid;
    }
    void showPicture(const IndexedImage&) override {}
    std::optional<KeyCode> nextKey(bool) override {
        if (next_ == keys_.size())
            return keys::kEscape;
        return keys_[next_++];
    }

    void restart() { next_ = 0; }
    std::int64_t changedCells() const { return changedCells_; }
    void clearCount() { changedCells_ = 0; }

private:
    const std::vector<KeyCode>& keys_;
    std::size_t next_ = 0;
    CellGrid last_;
    std::int64_t changedCells_ = 0;
};

// Right arrows with a symbol typed at every third column; at column 80, Home and Down.
std::vector<KeyCode> arrowsAndSymbols(std::size_t count) {
    constexpr char kSymbols[] = {'C', 'c', 'S', 's', 't', '^'};
    std::vector<KeyCode> keys;
    int column = 1;
    while (keys.size() < count) {
        if (column == 80) {
            keys.push_back(keys::kHome);
            keys.push_back(keys::kDown);
            column = 1;
        } else if (keys.size() % 3 == 2) {
            keys.push_back(kSymbols[keys.size() % std::size(kSymbols)]);
            ++column;
        } else {
            keys.push_back(keys::kRight);
            ++column;
        }
    }
    keys.resize(count);
    return keys;
}

void SymbolEditorKeys(benchmark::State& state) {
    const std::vector<KeyCode> keys = arrowsAndSymbols(static_cast<std::size_t>(state.range(0)));
    CountingTerminal terminal(keys);
    Console console(terminal);
    ViewInfo view;
    view.forwardStrand =
        "GATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAG";
    // The first session draws the editor's screen: its cells are not a key's.
    runSymbolEditor(console, view, Strand::Forward);
    std::int64_t cells = 0;
    std::int64_t sessions = 0;
    for (auto _ : state) {
        terminal.restart();
        terminal.clearCount();
        runSymbolEditor(console, view, Strand::Forward);
        cells += terminal.changedCells();
        ++sessions;
    }
    state.SetItemsProcessed(sessions * state.range(0));
    state.counters["cells_per_key"] =
        static_cast<double>(cells) / static_cast<double>(sessions * state.range(0));
}
BENCHMARK(SymbolEditorKeys)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace duplora
