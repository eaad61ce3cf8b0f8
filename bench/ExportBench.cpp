// Making each figure form of a full view (8 rows of 80 symbols) in memory, and writing it to a
// file through a temporary file and rename as duplora-export does. Run with, for instance:
//   build/bench/ExportBench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// The counter "bytes" is the size of the figure.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/ViewInfo.h"
#include "export/ExportViews.h"
#include "export/FigureExport.h"
#include "files/ReplacedFile.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

ViewInfo loadedFullView() {
    ViewInfo view;
    ViewRecordReader reader(export_views::fullView());
    storeViewRecords(readViewRecords(reader), view);
    view.reverseStrand = complementStrand(view.forwardStrand);
    view.sourceFileName = "full.dpl";
    return view;
}

void makeFigure(benchmark::State& state, FigureForm form) {
    ViewInfo view = loadedFullView();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes = figureBytes(view, form, FigureOptions{});
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The same, and the file written and flushed to the disk as the program writes it.
void writeFigure(benchmark::State& state, FigureForm form, const char* name) {
    ViewInfo view = loadedFullView();
    std::string folder = (std::filesystem::temp_directory_path() / "duplora-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string output = folder + "/" + name;
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes = figureBytes(view, form, FigureOptions{});
        replaceFile(output, bytes);
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(makeFigure, svg, FigureForm::Svg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, pdf, FigureForm::Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, png, FigureForm::Png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, hpg, FigureForm::Hpgl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, svg, FigureForm::Svg, "full.svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, pdf, FigureForm::Pdf, "full.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, png, FigureForm::Png, "full.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, hpg, FigureForm::Hpgl, "full.hpg")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duplora
