// Drawing the screen view's picture. Run with, for instance:
//   build/bench/ScreenViewBench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <string>

#include <benchmark/benchmark.h>

#include "core/ViewInfo.h"
#include "drawing/Picture.h"
#include "drawing/ScreenView.h"

namespace duplora {
namespace {

// A view whose eight rows hold a symbol in each of the 80 columns, the symbols repeating
// the pattern given.
ViewInfo fullView(const std::string& pattern) {
    ViewInfo view;
    view.commentLine = "Every column of every row holds a symbol";
    view.forwardStrand = std::string(80, 'G');
    view.reverseStrand = std::string(80, 'C');
    std::string row;
    for (int column = 0; column < 80; ++column)
        row += pattern[column % pattern.size()];
    for (int number = 1; number <= kModificationRowCount; ++number)
        view.modificationRow(number) = row;
    return view;
}

void drawView(benchmark::State& state, const std::string& pattern) {
    ViewInfo view = fullView(pattern);
    Picture picture;
    for (auto _ : state) {
        drawScreenView(picture, view);
        benchmark::DoNotOptimize(picture.image().pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["symbols"] = 8 * 80;
}

// 640 closed circles: an outline and two fills each, the costliest symbol.
void BM_DrawScreenView_640ClosedCircles(benchmark::State& state) {
    drawView(state, "C");
}
BENCHMARK(BM_DrawScreenView_640ClosedCircles);

// 640 symbols, the six kinds in turn.
void BM_DrawScreenView_640MixedSymbols(benchmark::State& state) {
    drawView(state, "CcSst^");
}
BENCHMARK(BM_DrawScreenView_640MixedSymbols);

// The helix and the texts alone, for comparison.
void BM_DrawScreenView_NoSymbols(benchmark::State& state) {
    drawView(state, " ");
}
BENCHMARK(BM_DrawScreenView_NoSymbols);

}  // namespace
}  // namespace duplora
