// xyshade's whole drawing through the video BIOS on the emulated PC, beside its twin: the same
// loop on plain bit planes (see plots/plain_pixel.hpp).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/screen/screen.hpp"
#include "pc/machine.hpp"
#include "plots/plain_pixel.hpp"
#include "plots/xyshade/xyshade.hpp"

namespace {

void BM_XyshadeDrawing(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        pc::the_pc().reset();
        screen::select_video_mode(0x12);
        state.ResumeTiming();
        benchmark::DoNotOptimize(xyshade::draw_shading());
    }
    state.SetItemsProcessed(state.iterations() * xyshade::columns * xyshade::rows);
}
BENCHMARK(BM_XyshadeDrawing)->Unit(benchmark::kMillisecond);

// The twin: the same loop, key port read and pixel call, on plain planes.
void BM_XyshadeDrawingPlain(benchmark::State& state) {
    static plots::PlainPlanes screen;
    for (auto _ : state) {
        for (uint16_t y = 0; y < xyshade::rows; ++y) {
            for (uint16_t x = 0; x < xyshade::columns; ++x) {
                const uint8_t shade = xyshade::shade_of(x, y);
                if (plots::plain_key_port == 0x01) break;
                screen.set_pixel(x, y, shade);
            }
        }
        benchmark::DoNotOptimize(screen.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * xyshade::columns * xyshade::rows);
}
BENCHMARK(BM_XyshadeDrawingPlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
