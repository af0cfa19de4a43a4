// What one refresh costs the terminal host: sampling the picture into cells, and writing the
// cells that changed (all of them, or a tenth).
#include <benchmark/benchmark.h>

#include <memory>

#include "host/terminal/cell_painting.hpp"

namespace {

// Neighbouring runs of four pixels take different DAC entries, and each 320-pixel line starts 80
// entries further on (modulo 251) than the one above, so the cells carry many inks. DAC channels
// stay within 0 to 63.
std::unique_ptr<pc::Frame> blocks() {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    for (size_t i = 0; i < 320 * 400; ++i) frame->pixels[i] = static_cast<uint8_t>(i / 4 % 251);
    for (size_t i = 0; i < 256; ++i) {
        frame->dac[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 4), 9};
    }
    return frame;
}

void sample(benchmark::State& state, host::ColourDepth depth) {
    const auto frame = blocks();
    for (auto _ : state) benchmark::DoNotOptimize(host::sample_cells(*frame, 80, 25, depth));
}
BENCHMARK_CAPTURE(sample, true_colour_80x25, host::ColourDepth::true_colour);
BENCHMARK_CAPTURE(sample, palette_256_80x25, host::ColourDepth::palette_256);

void paint(benchmark::State& state) {
    const auto frame = blocks();
    const host::CellGrid shown = host::sample_cells(*frame, 80, 25, host::ColourDepth::true_colour);
    host::CellGrid next = shown;
    // A step of 1 alters all 4000 half cells. A step of 10 divides the 80 columns evenly, so
    // columns 0, 10, up to 70 change in both halves: 200 of the 2000 cells. Flipping the lowest
    // bit of each channel makes an ink differ for certain.
    for (size_t i = 0; i < next.inks.size(); i += static_cast<size_t>(state.range(0))) {
        next.inks[i] ^= 0x010101;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = host::paint_cells(shown, next, host::ColourDepth::true_colour);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(paint)->Arg(1)->Arg(10);

}  // namespace
