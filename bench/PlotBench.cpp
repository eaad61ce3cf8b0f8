// The plot of a full view (all 8 rows of 80 columns holding symbols): building its
// instructions, writing it to a file through the dialogue, and sending it through the serial
// port's sender to a pseudo-terminal.
//
// A pseudo-terminal takes characters as fast as the sender hands them over: it has no baud
// rate and no CTS line, and the system reports no characters waiting in it. So the sending
// measure is the sender's own cost per character (the CTS question, the room check and one
// write each), compared with what the line allows at 9600 baud with 10 bits a character:
// 960 characters a second. On a real port the line is the limit whenever that cost is far
// below 1/960 s.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "console/Console.h"
#include "console/Terminal.h"
#include "control/PlotDialogue.h"
#include "core/ViewInfo.h"
#include "drawing/HpglInstructions.h"
#include "drawing/PlotDrawing.h"
#include "drawing/SerialPort.h"
#include "support/FullView.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

constexpr double kLineCharactersPerSecond = 9600.0 / 10.0;

std::string fullViewText(std::string_view lineEnd) {
    ViewInfo view = fullView();
    view.plotterCoordinates = 1;
    return hpglText(describePlot(view), lineEnd);
}

// Keys from a script, nothing shown.
class KeyScript : public Terminal {
public:
    explicit KeyScript(const std::string& keys) : keys_(keys.begin(), keys.end()) {}
    void show(const CellGrid&, CellPos, bool) override {}
    void showPicture(const IndexedImage&) override {}
    std::optional<KeyCode> nextKey(bool) override {
        if (keys_.empty())
            return std::nullopt;
        KeyCode key = static_cast<unsigned char>(keys_.front());
        keys_.pop_front();
        return key;
    }

private:
    std::deque<char> keys_;
};

class AlwaysClear : public CtsLine {
public:
    bool clearToSend() override { return true; }
};

void PlotInstructionsOfFullView(benchmark::State& state) {
    ViewInfo view = fullView();
    view.plotterCoordinates = 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = hpglText(describePlot(view), kFileLineEnd);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(PlotInstructionsOfFullView)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

void WritePlotOfFullViewToFile(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "duplora-plot-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path file = fs::path(pattern) / "full.hpg";
    ViewInfo view = fullView();
    for (auto _ : state) {
        KeyScript keys("F" + file.string() + "\r");
        Console console(keys);
        writePlot(console, view, PlotSettings{});
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove_all(pattern);
}
BENCHMARK(WritePlotOfFullViewToFile)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

void SendFullViewThroughSerialPort(benchmark::State& state) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buffer[65536];
        while (!done) {
            pollfd entry{master, POLLIN, 0};
            if (::poll(&entry, 1, 20) == 1 && ::read(master, buffer, sizeof buffer) <= 0)
                break;
        }
    });
    const std::string text = fullViewText(kSerialLineEnd);
    auto cts = std::make_shared<AlwaysClear>();
    for (auto _ : state) {
        SerialPort port(name, std::chrono::milliseconds{65535}, cts);
        port.write(text);
        port.close();
    }
    done = true;
    reader.join();
    ::close(master);
    ::close(slave);
    const double characters = static_cast<double>(text.size());
    state.counters["characters"] = characters;
    state.counters["characters_per_second"] =
        benchmark::Counter(characters, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["line_seconds"] = characters / kLineCharactersPerSecond;
}
BENCHMARK(SendFullViewThroughSerialPort)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

}  // namespace
}  // namespace duplora
