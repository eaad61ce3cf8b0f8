// Making each form of a full view (8 rows of 80 symbols) in memory, in the figure style (with
// numbering, a legend of all six symbols and the palette) and in the plot and screen styles;
// writing it to a file through a temporary file and rename as duplora-export does; and, in
// the same run, whole processes: duplora-export making the figure's PNG at 300 dpi beside
// rsvg-convert rendering the figure's SVG to a PNG at 300 dpi. Run with, for instance:
//   build/bench/ExportBench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// The counter "bytes" is the size of the figure.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include "core/ViewInfo.h"
#include "export/ExportViews.h"
#include "figure/FigureArguments.h"
#include "figure/FigureExport.h"
#include "files/ReplacingFile.h"
#include "files/ViewFile.h"

extern char** environ;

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

const char* const kLegend =
    "C=DMS protection,c=DMS enhancement,S=KMnO4 reactive,s=methylated,t=ENU,^=nick";

FigureOptions optionsOf(FigureStyle style) {
    FigureOptions options;
    options.style = style;
    if (style == FigureStyle::Figure) {
        options.figure.firstBase = 1201;
        options.figure.okabeIto = true;
        parseLegend(kLegend, options.figure);
    }
    return options;
}

void makeFigure(benchmark::State& state, FigureForm form, FigureStyle style) {
    ViewInfo view = loadedFullView();
    const FigureOptions options = optionsOf(style);
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes = figureBytes(view, form, options);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// A temporary folder for the length of one benchmark.
class BenchFolder {
public:
    BenchFolder()
        : path_((std::filesystem::temp_directory_path() / "duplora-bench-XXXXXX").string()) {
        made_ = ::mkdtemp(path_.data()) != nullptr;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (made_)
            std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    bool made() const { return made_; }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool made_ = false;
};

// The same, and the file written and flushed to the disk as the program writes it.
void writeFigure(benchmark::State& state, FigureForm form, FigureStyle style, const char* name) {
    ViewInfo view = loadedFullView();
    const FigureOptions options = optionsOf(style);
    BenchFolder folder;
    if (!folder.made()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string output = folder.file(name);
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes = figureBytes(view, form, options);
        replaceFile(output, bytes, NameForm::System);
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// Runs a program to its end; false when it cannot start or does not succeed.
bool runToEnd(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whole processes on the figure of the full view, each ending in a 300 dpi PNG.
void wholeProcess(benchmark::State& state, bool ours) {
    BenchFolder folder;
    ViewInfo view = loadedFullView();
    if (!folder.made()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string viewFile = folder.file("full.dpl");
    const std::string svg = folder.file("full.svg");
    const std::string png = folder.file("full.png");
    replaceFile(viewFile, export_views::fullView(), NameForm::System);
    replaceFile(svg, figureBytes(view, FigureForm::Svg, optionsOf(FigureStyle::Figure)),
                NameForm::System);
    const std::vector<std::string> command =
        ours ? std::vector<std::string>{DUPLORA_EXPORT_PROGRAM,
                                        viewFile,
                                        png,
                                        "--first-base",
                                        "1201",
                                        "--palette",
                                        "--legend",
                                        kLegend}
             : std::vector<std::string>{"rsvg-convert", "-d", "300", "-p", "300", "-o", png, svg};
    for (auto _ : state)
        if (!runToEnd(command)) {
            state.SkipWithError("the program failed (is rsvg-convert installed?)");
            return;
        }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(png));
}

using enum FigureForm;
using enum FigureStyle;

BENCHMARK_CAPTURE(makeFigure, figure_svg, Svg, Figure)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, figure_pdf, Pdf, Figure)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, figure_png_300dpi, Png, Figure)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, plot_svg, Svg, Plot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, plot_pdf, Pdf, Plot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, screen_png, Png, Screen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(makeFigure, hpg, Hpgl, Plot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, figure_svg, Svg, Figure, "full.svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, figure_pdf, Pdf, Figure, "full.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, figure_png_300dpi, Png, Figure, "full.png")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, plot_svg, Svg, Plot, "full.svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, plot_pdf, Pdf, Plot, "full.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, screen_png, Png, Screen, "full.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeFigure, hpg, Hpgl, Plot, "full.hpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeProcess, duplora_export_png_300dpi, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(wholeProcess, rsvg_convert_svg_to_png_300dpi, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace duplora
