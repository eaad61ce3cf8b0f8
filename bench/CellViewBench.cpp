// The full view (a comment, both strands and a symbol in every column of all eight rows)
// shown in a terminal without pixel graphics, at 80 by 25 and at 200 by 60, three ways in
// the same loop, each as bytes sent to the terminal and the time until the terminal (libvterm,
// as the end-to-end tests read it) has taken them all:
//   cells   the program itself in a pseudo-terminal (DUPLORA_GRAPHICS=cells): from the
//           choice typed to the picture complete on the screen;
//   blocks  the block-symbol form the program used before, the picture's pixels through
//           PictureEncoder, encoded and fed to a terminal of the size;
//   chafa   the chafa command drawing the same picture from a PNG as symbols, started
//           without a shell and its output fed to a terminal of the size; the median start
//           of the command (chafa --version) is taken from its median, since the cells are
//           timed in a program already running.
// Medians of the runs, and the ratios of cells to the others.
//
// Usage: CellViewBench [runs]   (9 runs unless told)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "PtyProgram.h"
#include "console/PictureEncoder.h"
#include "drawing/Picture.h"
#include "drawing/ScreenView.h"
#include "plots/IndexedPng.h"
#include "support/FullView.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
    double milliseconds = 0;
    std::size_t bytes = 0;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string viewFileOf(const ViewInfo& view) {
    std::string file = "\"" + view.forwardStrand + "\"\r\n\"" + view.commentLine + "\"\r\n";
    for (int row = 1; row <= kModificationRowCount; ++row)
        file += "\"" + view.modificationRow(row) + "\"\r\n";
    return file;
}

// What a terminal of that size does with the bytes.
void feedTerminal(const std::string& bytes, int rows, int columns) {
    VTerm* vterm = vterm_new(rows, columns);
    vterm_set_utf8(vterm, 1);
    VTermScreen* screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vterm, bytes.data(), bytes.size());
    vterm_free(vterm);
}

Sample cellsOnce(const fs::path& folder, int rows, int columns, const std::string& forward) {
    ProgramOptions options;
    options.workingDirectory = folder.string();
    options.rows = rows;
    options.columns = columns;
    options.environment = {"DUPLORA_GRAPHICS=cells"};
    PtyProgram program(options);
    if (!program.waitForRow(14, "Choose:   (1  or  2)"))
        std::exit(1);
    program.type("2");
    if (!program.waitFor("Load which DUPLORA file?"))
        std::exit(1);
    program.type("full.dpl\r");
    if (!program.waitForRow(16, "Choose action:"))
        std::exit(1);
    program.type("1");
    program.drain();
    const int top = (rows - 25) / 2;
    const int left = (columns - 80) / 2;
    std::uint64_t before = program.bytesReceived();
    auto start = Clock::now();
    program.type("\r");
    bool complete = program.waitFor(
        [&] {
            if (program.rowText(top + 4) !=
                std::string(static_cast<std::size_t>(left), ' ') + forward)
                return false;
            for (int column = 1; column <= 80; ++column)
                if (program.cell(top + 20, left + column).character == " ")
                    return false;
            return true;
        },
        "the picture");
    Sample sample{millisecondsSince(start), program.bytesReceived() - before};
    if (!complete)
        std::exit(1);
    program.type("x");
    program.waitForRow(16, "Choose action:");
    program.type("5\r");
    program.waitForExit();
    return sample;
}

Sample blocksOnce(const IndexedImage& pixels, int rows, int columns) {
    auto start = Clock::now();
    PictureEncoder encoder({"TERM=xterm-256color", "DUPLORA_GRAPHICS=cells"});
    std::string bytes = encoder.encode(pixels, TerminalSize{columns, rows, 0, 0, {}});
    feedTerminal(bytes, rows, columns);
    return Sample{millisecondsSince(start), bytes.size()};
}

// The chafa command's output, started without a shell: the bytes of its standard output.
std::string runChafa(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> all{"chafa"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "chafa", &actions, nullptr, argv.data(), environ) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string bytes;
    char buffer[65536];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
    return bytes;
}

Sample chafaOnce(const fs::path& png, int rows, int columns) {
    auto start = Clock::now();
    std::string bytes = runChafa({"--format=symbols", "--animate=off",
                                  "--size=" + std::to_string(columns) + "x" + std::to_string(rows),
                                  png.string()});
    feedTerminal(bytes, rows, columns);
    return Sample{millisecondsSince(start), bytes.size()};
}

// The start of the chafa command alone (its libraries loaded, nothing drawn): taken from its
// time, so that it is compared with a program already running, as the cells are.
double chafaStartOnce() {
    auto start = Clock::now();
    runChafa({"--version"});
    return millisecondsSince(start);
}

template <typename Value>
Value median(std::vector<Value> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace
}  // namespace duplora

int main(int argc, char** argv) {
    using namespace duplora;
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    fs::path folder = fs::temp_directory_path() / ("duplora-cellbench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    ViewInfo view = fullView();
    std::ofstream(folder / "full.dpl", std::ios::binary) << viewFileOf(view);
    Picture picture;
    drawScreenView(picture, view);
    IndexedImage image = picture.image();
    IndexedImage pixelsOnly{image.width, image.height, image.pixels, nullptr};
    std::ofstream(folder / "full.png", std::ios::binary)
        << encodePicturePng(image, kScreenPalette, PngLayout{});

    struct Size {
        int rows;
        int columns;
    };
    for (Size size : {Size{25, 80}, Size{60, 200}}) {
        std::vector<double> times[3];
        std::vector<std::size_t> bytes[3];
        std::vector<double> chafaStarts;
        for (int run = 0; run < runs; ++run) {
            chafaStarts.push_back(chafaStartOnce());
            Sample samples[3] = {cellsOnce(folder, size.rows, size.columns, view.forwardStrand),
                                 blocksOnce(pixelsOnly, size.rows, size.columns),
                                 chafaOnce(folder / "full.png", size.rows, size.columns)};
            for (int way = 0; way < 3; ++way) {
                times[way].push_back(samples[way].milliseconds);
                bytes[way].push_back(samples[way].bytes);
            }
        }
        const char* names[3] = {"cells", "blocks", "chafa"};
        std::printf("%dx%d, medians of %d runs\n", size.columns, size.rows, runs);
        const double medians[3] = {median(times[0]), median(times[1]), median(times[2])};
        for (int way = 0; way < 3; ++way)
            std::printf("  %-6s %8zu bytes %9.2f ms\n", names[way], median(bytes[way]),
                        medians[way]);
        for (int way = 1; way < 3; ++way)
            std::printf("  cells/%-6s bytes %.3f, time %.3f\n", names[way],
                        static_cast<double>(median(bytes[0])) / median(bytes[way]),
                        medians[0] / medians[way]);
        // The cells are timed in a program already running: the chafa command's drawing is
        // its time less its start, where the start does not swallow it in the noise.
        const double chafaStart = median(chafaStarts);
        const double chafaDrawing = medians[2] - chafaStart;
        std::printf("  chafa's start %.2f ms; ", chafaStart);
        if (chafaDrawing > 0.1 * medians[2])
            std::printf("cells/chafa time less its start %.3f\n", medians[0] / chafaDrawing);
        else
            std::printf("its drawing is lost in its start\n");
    }
    fs::remove_all(folder);
    return 0;
}
