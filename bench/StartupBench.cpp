// Whole runs of the program in an 80x25 pseudo-terminal, read through libvterm as the
// end-to-end tests read it: the time from start to the start screen drawn, the bytes the
// terminal receives for the start screen, for the Options Menu drawn in full, for one
// re-prompt after an answer that is no choice and for the redraw once a terminal too small is
// enlarged, and the peak memory of that short session. Two peers run in the same loop, so that the
// figures come with ratios:
//   curses peer  this program started with --curses-peer: ncursesw on /dev/tty, drawing
//                the same start screen and waiting for a key, the least a curses
//                program with this screen does;
//   clear        /usr/bin/clear, the cost of starting a terminfo program at all.
//
// Usage: StartupBench [runs]   (15 runs unless told)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <curses.h>
#include <unistd.h>

#include "PtyProgram.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kStartRows[] = {
    "                                  DUPLORA",
    "",
    "",
    "The input sequence can be from a GCG formatted sequence file, or from a  ",
    "file previously saved with DUPLORA.",
    "",
    "Options:  1) GCG Sequence file.",
    "          2) DUPLORA file.",
    "",
};
constexpr const char* kChoosePrompt = "Choose:   (1  or  2) ";

// A twenty-base sequence: two header lines, the divider, one line of bases.
constexpr const char* kDemoSequence = "Demo sequence for the start\r\n"
                                      "  demo.seq  Length: 20  Check: 1234  ..\r\n"
                                      "       1  acgtacgtac gtacgtacgt\r\n";

int runCursesPeer() {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return 1;
    SCREEN* screen = newterm(nullptr, tty, tty);
    set_term(screen);
    raw();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    int row = 4;
    for (const char* text : kStartRows)
        mvaddstr(row++, 0, text);
    mvaddstr(row, 0, kChoosePrompt);
    refresh();
    getch();
    endwin();
    delscreen(screen);
    std::fclose(tty);
    return 0;
}

bool startScreenShown(const PtyProgram& program) {
    return program.rowText(5) == kStartRows[0] && program.rowText(14) == "Choose:   (1  or  2)";
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

template <class T>
std::optional<double> median(std::vector<T> values) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return static_cast<double>(values[middle]);
    return (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) / 2;
}

// The figures of one program over all runs.
struct Figures {
    std::vector<double> startMilliseconds;
    std::vector<std::uint64_t> startBytes;
    std::vector<long> peakKilobytes;
    std::vector<std::uint64_t> menuBytes;
    std::vector<std::uint64_t> repromptBytes;
    std::vector<std::uint64_t> resizeBytes;
};

void fail(const char* what, const testing::AssertionResult& result) {
    std::fprintf(stderr, "%s: %s\n", what, result.message());
    std::exit(1);
}

// Start screen, import of the demo sequence, the menu, one answer that is no choice, quit.
void runDuplora(const fs::path& folder, Figures& figures) {
    ProgramOptions options;
    options.workingDirectory = folder.string();
    auto started = Clock::now();
    PtyProgram program(options);
    if (auto shown = program.waitFor([&] { return startScreenShown(program); }, "the start screen");
        !shown)
        fail("duplora", shown);
    figures.startMilliseconds.push_back(milliseconds(Clock::now() - started));
    figures.startBytes.push_back(program.bytesReceived());

    auto menuShown = [&] {
        return program.rowText(16) == "Choose action:" && program.cursor().row == 16 &&
               program.cursor().column == 17;
    };
    auto importAsks = [&] {
        return program.rowText(15).starts_with("DUPLORA of what GCG sequence file?");
    };
    std::uint64_t before = program.bytesReceived();
    program.type("1");
    if (auto shown = program.waitFor([&] { return importAsks() || menuShown(); },
                                     "the import's question or the Options Menu");
        !shown)
        fail("duplora", shown);
    if (importAsks()) {
        program.type("demo.seq\r");
        if (auto shown = program.waitFor("Begin (* 1 *)"); !shown)
            fail("duplora", shown);
        program.press(Key::Enter);
        if (auto shown = program.waitFor("Is this the nucleotide sequence"); !shown)
            fail("duplora", shown);
        before = program.bytesReceived();
        program.type("Y");
    }
    if (auto shown = program.waitFor(menuShown, "the Options Menu"); !shown)
        fail("duplora", shown);
    figures.menuBytes.push_back(program.bytesReceived() - before);

    before = program.bytesReceived();
    program.type("7\r");
    auto repromptShown = [&] {
        return program.rowText(17) == "Choose action:" && program.cursor().row == 17 &&
               program.cursor().column == 17;
    };
    if (auto shown = program.waitFor(repromptShown, "the second prompt"); !shown)
        fail("duplora", shown);
    figures.repromptBytes.push_back(program.bytesReceived() - before);

    // Through a size too small, so that the redraw shows on the screen when it comes.
    program.resize(20, 60);
    if (auto shown = program.waitFor([&] { return program.rowText(5).empty(); },
                                     "the request to enlarge the terminal");
        !shown)
        fail("duplora", shown);
    before = program.bytesReceived();
    program.resize(25, 80);
    auto redrawn = [&] {
        return program.rowText(5) == "                               Options Menu" &&
               repromptShown();
    };
    if (auto shown = program.waitFor(redrawn, "the menu redrawn after a resize"); !shown)
        fail("duplora", shown);
    figures.resizeBytes.push_back(program.bytesReceived() - before);

    program.type("5\r");
    if (program.waitForExit())
        figures.peakKilobytes.push_back(program.peakMemoryKilobytes());
}

void runCursesPeerOnce(const std::string& self, Figures& figures) {
    ProgramOptions options;
    options.arguments = {self, "--curses-peer"};
    auto started = Clock::now();
    PtyProgram program(options);
    if (auto shown = program.waitFor([&] { return startScreenShown(program); }, "the start screen");
        !shown)
        fail("curses peer", shown);
    figures.startMilliseconds.push_back(milliseconds(Clock::now() - started));
    figures.startBytes.push_back(program.bytesReceived());
    program.type("q");
    if (program.waitForExit())
        figures.peakKilobytes.push_back(program.peakMemoryKilobytes());
}

void runClearOnce(Figures& figures) {
    ProgramOptions options;
    options.arguments = {"/usr/bin/clear"};
    auto started = Clock::now();
    PtyProgram program(options);
    if (!program.waitForExit()) {
        std::fprintf(stderr, "clear did not end\n");
        std::exit(1);
    }
    figures.startMilliseconds.push_back(milliseconds(Clock::now() - started));
    figures.startBytes.push_back(program.bytesReceived());
    figures.peakKilobytes.push_back(program.peakMemoryKilobytes());
}

std::string cell(std::optional<double> value, const char* format) {
    if (!value)
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

std::string ratio(std::optional<double> ours, std::optional<double> theirs) {
    if (!ours || !theirs || *theirs == 0)
        return "n/a";
    return cell(*ours / *theirs, "%.2f");
}

template <class T>
void printLine(const char* name, const std::vector<T>& ours, const std::vector<T>& peer,
               const std::vector<T>& clear, const char* format) {
    auto a = median(ours);
    auto b = median(peer);
    auto c = median(clear);
    std::printf("%-28s %12s %12s %12s %10s %10s\n", name, cell(a, format).c_str(),
                cell(b, format).c_str(), cell(c, format).c_str(), ratio(a, b).c_str(),
                ratio(a, c).c_str());
}

}  // namespace
}  // namespace duplora

int main(int argc, char** argv) {
    using namespace duplora;
    if (argc > 1 && std::string(argv[1]) == "--curses-peer")
        return runCursesPeer();
    int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (runs < 1)
        runs = 1;

    fs::path folder = fs::temp_directory_path() / ("duplora-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "demo.seq", std::ios::binary) << kDemoSequence;
    std::string self = fs::canonical("/proc/self/exe").string();

    Figures duplora;
    Figures peer;
    Figures clear;
    // Interleaved, so that a busy moment of the machine falls on all three alike.
    for (int run = 0; run < runs; ++run) {
        runDuplora(folder, duplora);
        runCursesPeerOnce(self, peer);
        runClearOnce(clear);
    }
    fs::remove_all(folder);

    std::printf("%s in an 80x25 pseudo-terminal, medians of %d runs\n", DUPLORA_PROGRAM, runs);
    std::printf("%-28s %12s %12s %12s %10s %10s\n", "", "duplora", "curses peer", "clear", "/peer",
                "/clear");
    printLine("start screen drawn, ms", duplora.startMilliseconds, peer.startMilliseconds,
              clear.startMilliseconds, "%.2f");
    printLine("start screen, bytes", duplora.startBytes, peer.startBytes, clear.startBytes, "%.0f");
    printLine("peak memory, kB", duplora.peakKilobytes, peer.peakKilobytes, clear.peakKilobytes,
              "%.0f");
    std::vector<std::uint64_t> none;
    printLine("menu drawn in full, bytes", duplora.menuBytes, none, none, "%.0f");
    printLine("re-prompt after 7, bytes", duplora.repromptBytes, none, none, "%.0f");
    printLine("redraw after enlarging, bytes", duplora.resizeBytes, none, none, "%.0f");
    return 0;
}
