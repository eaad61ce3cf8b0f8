// The tools load the drawing libraries (cairo and what it pulls in, libpng, fontconfig,
// freetype, the X libraries, qpdf) only through the figure library, and only when a figure
// is drawn in a form that needs them: a view, an SVG figure, a web page or a plot file start
// with what htslib and the C++ library load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "builder/BuildRun.h"
#include "export/ExportProcess.h"
#include "support/FolderContents.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

// The file names of the libraries the drawing brings, by the start of their names.
constexpr std::string_view kDrawingLibraries[] = {
    "libcairo",  "libpixman",  "libpng",  "libfontconfig", "libfreetype", "libX11", "libXext",
    "libXrender", "libxcb",    "libqpdf", "libexpat",      "libbrotli",   "duplora-figures",
};

bool isDrawingLibrary(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    for (std::string_view start : kDrawingLibraries)
        if (name.compare(0, start.size(), start) == 0)
            return true;
    return false;
}

// How a run went, with every shared object the dynamic loader opened for it, at the start
// or later: the files glibc's loader names in its LD_DEBUG=files trace.
struct TracedRun {
    ProcessResult run;
    std::set<std::string> loaded;
};

TracedRun traced(const std::string& program, const std::vector<std::string>& arguments,
                 const TempDir& folder) {
    const std::filesystem::path traces = folder.path() / "traces";
    std::filesystem::remove_all(traces);
    std::filesystem::create_directory(traces);
    std::vector<std::string> words{"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (traces / "ld").string(),
                                   program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    TracedRun result{runProcess("/usr/bin/env", words, folder.path().string()), {}};
    for (const auto& entry : std::filesystem::directory_iterator(traces)) {
        const std::string trace = readFileBytes(entry.path().string());
        for (std::size_t at = trace.find("file="); at != std::string::npos;
             at = trace.find("file=", at + 1)) {
            const std::size_t start = at + 5;
            result.loaded.insert(trace.substr(start, trace.find_first_of(" \n", start) - start));
        }
    }
    return result;
}

bool loadsSharedCxxLibrary(const std::set<std::string>& loaded) {
    return std::any_of(loaded.begin(), loaded.end(), [](const std::string& file) {
        return std::filesystem::path(file).filename().string().starts_with("libstdc++");
    });
}

std::string drawingLibrariesOf(const std::set<std::string>& loaded) {
    std::string found;
    for (const std::string& file : loaded)
        if (isDrawingLibrary(file))
            found += " " + file;
    return found;
}

// A record of 400 bases, CG over and over, its bedMethyl calls indexed as a user indexes
// them, a BED of two windows and a view file of one.
class FigureLibrary : public testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::string> bgzip = findTool("bgzip");
        const std::optional<std::string> tabix = findTool("tabix");
        ASSERT_TRUE(bgzip && tabix) << "bgzip and tabix are needed (Debian package tabix)";
        std::string bases;
        for (int pair = 0; pair < 200; ++pair)
            bases += "CG";
        folder_.write("genome.fa", ">s\n" + bases + "\n");
        std::string calls;
        for (long start = 100; start < 200; start += 2)
            calls += methylLine(start, "m", "+", 20, "75.00");
        folder_.write("calls.bed", calls);
        const std::string dir = folder_.path().string();
        ASSERT_EQ(0, runProcess(*bgzip, {"calls.bed"}, dir).status);
        ASSERT_EQ(0, runProcess(*tabix, {"-p", "bed", "calls.bed.gz"}, dir).status);
        folder_.write("windows.bed", "s\t100\t180\ts1\ns\t200\t280\ts2\n");
        ProcessResult view = runProcess(
            DUPLORA_BUILD_PROGRAM,
            {"genome.fa", "--start", "101", "--marks", "calls.bed.gz", "-o", "view.dpl"}, dir);
        ASSERT_EQ(0, view.status) << view.err;
    }

    TempDir folder_;
};

struct ToolRun {
    const char* program;
    std::vector<std::string> arguments;
    // The file the run writes, and how it begins.
    const char* output;
    std::string_view start;
};

const ToolRun kRunsWithoutDrawing[] = {
    {DUPLORA_BUILD_PROGRAM,
     {"genome.fa", "--start", "101", "--marks", "calls.bed.gz", "-o", "again.dpl"},
     "again.dpl",
     "\""},
    {DUPLORA_BUILD_PROGRAM,
     {"genome.fa", "--start", "101", "--marks", "calls.bed.gz", "-o", "figured.dpl", "--figure",
      "figure.svg"},
     "figure.svg",
     "<?xml"},
    {DUPLORA_BUILD_PROGRAM,
     {"genome.fa", "--regions", "windows.bed", "--marks", "calls.bed.gz", "-o", "views/",
      "--figure", "report.html"},
     "report.html",
     "<!DOCTYPE html>"},
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "figure.svg"}, "figure.svg", "<?xml"},
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "page.html"}, "page.html", "<!DOCTYPE html>"},
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "plot.hpg"}, "plot.hpg", "IN;"},
};

TEST_F(FigureLibrary, ARunWithoutACairoFigureLoadsNoDrawingLibrary) {
    for (const ToolRun& c : kRunsWithoutDrawing) {
        const TracedRun run = traced(c.program, c.arguments, folder_);
        ASSERT_EQ(0, run.run.status) << c.output << "\n" << run.run.err;
        EXPECT_EQ(0u, folder_.read(c.output).find(c.start)) << c.output;
        // The trace is there: the run's own libraries are in it.
        EXPECT_TRUE(std::any_of(run.loaded.begin(), run.loaded.end(), [](const std::string& file) {
            return file.find("libc.so") != std::string::npos;
        })) << c.output;
        EXPECT_EQ("", drawingLibrariesOf(run.loaded)) << c.output;
    }
}

const ToolRun kRunsThatDraw[] = {
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "figure.pdf"}, "figure.pdf", "%PDF-"},
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "figure.png", "--dpi", "72"}, "figure.png", "\x89PNG"},
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "plot.svg", "--plot"}, "plot.svg", "<?xml"},
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "screen.png", "--screen"}, "screen.png", "\x89PNG"},
    {DUPLORA_EXPORT_PROGRAM, {"view.dpl", "view.dpl", "book.pdf"}, "book.pdf", "%PDF-"},
    {DUPLORA_BUILD_PROGRAM,
     {"genome.fa", "--start", "101", "--marks", "calls.bed.gz", "-o", "figured.dpl", "--figure",
      "figure.png", "--dpi", "72"},
     "figure.png",
     "\x89PNG"},
    {DUPLORA_BUILD_PROGRAM,
     {"genome.fa", "--regions", "windows.bed", "--marks", "calls.bed.gz", "-o", "views/",
      "--figure", "book.pdf"},
     "book.pdf",
     "%PDF-"},
};

// The library takes the C++ library from the tool: where a tool carries its own, the figure
// brings no shared one beside it, whose second heap, exceptions and guards would not be the
// tool's.
TEST_F(FigureLibrary, AFigureThroughCairoLoadsTheLibraryBesideTheProgram) {
    const std::string library =
        (std::filesystem::path(DUPLORA_BUILD_PROGRAM).parent_path() / "duplora-figures.so").string();
    for (const ToolRun& c : kRunsThatDraw) {
        std::filesystem::remove(folder_.file(c.output));
        const TracedRun run = traced(c.program, c.arguments, folder_);
        ASSERT_EQ(0, run.run.status) << c.output << "\n" << run.run.err;
        EXPECT_EQ(0u, folder_.read(c.output).find(c.start)) << c.output;
        EXPECT_EQ(1u, run.loaded.count(library)) << c.output << ":" << drawingLibrariesOf(run.loaded);
        EXPECT_NE(std::string::npos, drawingLibrariesOf(run.loaded).find("libcairo")) << c.output;
        const TracedRun version = traced(c.program, {"--version"}, folder_);
        EXPECT_EQ(loadsSharedCxxLibrary(version.loaded), loadsSharedCxxLibrary(run.loaded))
            << c.output;
    }
}

// The programs copied to a folder of their own, with what stands there as the library.
struct LibraryCase {
    const char* name;
    // The file copied in as duplora-figures.so; none when empty.
    std::string library;
    std::string_view reason;
};

TEST_F(FigureLibrary, AMissingOrForeignLibraryFailsTheFigureAndNothingElse) {
    // zlib, a shared object of the system's that is no figure library: the tests load it.
    std::string foreign;
    const std::string maps = readFileBytes("/proc/self/maps");
    if (const std::size_t at = maps.find("/libz.so"); at != std::string::npos) {
        const std::size_t start = maps.rfind(' ', at) + 1;
        foreign = maps.substr(start, maps.find('\n', at) - start);
    }
    const LibraryCase cases[] = {
        {"missing", "", "is neither beside the program, as '"},
        {"not a shared object", folder_.file("windows.bed"), "will not load: "},
        {"another library", foreign, "is not a figure library of duplora"},
    };
    for (const LibraryCase& c : cases) {
        ASSERT_TRUE(c.library.empty() || std::filesystem::exists(c.library)) << c.name;
        TempDir place;
        for (const char* program : {DUPLORA_BUILD_PROGRAM, DUPLORA_EXPORT_PROGRAM})
            std::filesystem::copy_file(program, place.path() / std::filesystem::path(program).filename());
        if (!c.library.empty())
            std::filesystem::copy_file(c.library, place.path() / "duplora-figures.so");
        const std::string build = place.file("duplora-build");
        const std::string exporter = place.file("duplora-export");
        const std::string dir = folder_.path().string();

        // Each fails before it writes anything: the view of the window and the batch's views
        // are not made.
        const struct {
            std::string program;
            std::vector<std::string> arguments;
            std::vector<std::string> unwritten;
        } runs[] = {
            {exporter, {"view.dpl", "lost.pdf"}, {"lost.pdf"}},
            {exporter, {"view.dpl", "lost.svg", "--plot"}, {"lost.svg"}},
            {build,
             {"genome.fa", "--start", "101", "-o", "lost.dpl", "--figure", "lost.png"},
             {"lost.png", "lost.dpl"}},
            {build,
             {"genome.fa", "--regions", "windows.bed", "-o", "lost/", "--figure", "lost-book.pdf"},
             {"lost-book.pdf", "lost"}},
            {build,
             {"genome.fa", "--regions", "windows.bed", "-o", "lost/", "--figure", "lost-pngs/",
              "--format", "png"},
             {"lost-pngs", "lost"}},
        };
        for (const auto& run : runs) {
            const ProcessResult result = runProcess(run.program, run.arguments, dir);
            const std::string& named = run.unwritten.front();
            EXPECT_EQ(1, result.status) << c.name << " " << named << "\n" << result.err;
            EXPECT_EQ(0u, result.err.find(std::filesystem::path(run.program).filename().string() +
                                          ": cannot draw the figure: "))
                << result.err;
            EXPECT_NE(std::string::npos, result.err.find(c.reason)) << c.name << "\n" << result.err;
            for (const std::string& file : run.unwritten)
                EXPECT_FALSE(std::filesystem::exists(folder_.file(file))) << c.name << " " << file;
        }
        // Everything that draws no cairo figure goes on as before.
        const ProcessResult view = runProcess(
            build, {"genome.fa", "--start", "101", "--marks", "calls.bed.gz", "-o", "copy.dpl"}, dir);
        EXPECT_EQ(0, view.status) << c.name << "\n" << view.err;
        EXPECT_EQ(folder_.read("view.dpl"), folder_.read("copy.dpl")) << c.name;
        const ProcessResult svg = runProcess(exporter, {"view.dpl", "copy.svg"}, dir);
        EXPECT_EQ(0, svg.status) << c.name << "\n" << svg.err;
    }
}

}  // namespace
}  // namespace duplora
