/*
 * Times how long PictureEncoder takes to turn one fixed picture into terminal output, under
 * several TERM values and terminal sizes. The registrations at the end pass an environment and a
 * size to encodePicture, which draws the picture and builds the encoder before the timed loop, so
 * only encoding is measured.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "console/PictureEncoder.h"

namespace duplora {
namespace {

// A helix-like test pattern of the graphics screen: the two long lines, eighteen slanted
// lines one pixel wide and a row of small filled boxes, all in colour 15 on black.
std::vector<std::uint8_t> testPattern() {
    constexpr int kWidth = 640;
    constexpr int kHeight = 350;
    std::vector<std::uint8_t> pixels(kWidth * kHeight, 0);
    // Drops points outside the picture, so the slanted lines may start or end beyond its edges.
    auto set = [&](int x, int y) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
            pixels[y * kWidth + x] = 15;
    };
    for (int x = 0; x < kWidth; ++x) {
        set(x, 100);
        set(x, 275);
    }
    for (int line = 0; line < 18; ++line) {
        int top = line * 42 - 28;
        for (int y = 100; y <= 275; ++y)
            set(top + (y - 100) * 83 / 175, y);
    }
    for (int box = 0; box < 80; ++box)
        for (int y = 35; y <= 41; ++y)
            for (int x = box * 8 + 1; x <= box * 8 + 7; ++x)
                set(x, y);
    return pixels;
}

void encodePicture(benchmark::State& state, std::vector<std::string> environment,
                   TerminalSize size) {
    std::vector<std::uint8_t> pixels = testPattern();
    PictureEncoder encoder{environment};
    // The width and height must match those in testPattern.
    IndexedImage picture{640, 350, pixels};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string encoded = encoder.encode(picture, size);
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The size gives columns before rows.
BENCHMARK_CAPTURE(encodePicture, symbols_80x25, {"TERM=xterm-256color"}, {80, 25, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodePicture, symbols_200x60, {"TERM=xterm-256color"}, {200, 60, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodePicture, symbols256_80x25, {"TERM=tmux-256color"}, {80, 25, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodePicture, sixels_80x25, {"TERM=foot"}, {80, 25, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodePicture, sixels_200x60, {"TERM=foot"}, {200, 60, 0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duplora
