// The Real6 sine map beside its double-precision twin, and whole sinetrail iterations on the
// emulated PC (map, placement, BIOS pixel, key port).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "pc/machine.hpp"
#include "plots/plain_pixel.hpp"
#include "plots/sinemap/double_sine_map.hpp"
#include "plots/sinemap/sinemap.hpp"
#include "plots/sinetrail/sinetrail.hpp"

namespace {

void BM_SineMapStepReal6(benchmark::State& state) {
    sinemap::a = real_integer(0);
    sinemap::b = sinetrail::start_b;
    sinemap::c = real_integer(0);
    sinemap::d = sinetrail::start_d;
    sinemap::t = sinetrail::start_t;
    for (auto _ : state) {
        sinemap::sine_map_step();
        benchmark::DoNotOptimize(sinemap::a);
        benchmark::DoNotOptimize(sinemap::c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SineMapStepReal6);

void BM_SineMapStepDouble(benchmark::State& state) {
    sinemap::DoubleSineMap map{.a = 0, .b = 12, .c = 0, .d = 42, .t = -7.287};
    for (auto _ : state) {
        benchmark::DoNotOptimize(map);
        map.step();
        benchmark::DoNotOptimize(map.a);
        benchmark::DoNotOptimize(map.c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SineMapStepDouble);

// Items: sinetrail iterations, in runs of `range(0)` ended by a scripted Esc.
void BM_SineTrailIterations(benchmark::State& state) {
    const auto run_length = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        pc::the_pc().reset();
        pc::the_pc().set_key_script({{run_length, 0x01}});
        runtime_start();
        screen::select_video_mode(0x12);
        state.ResumeTiming();
        sinetrail::plot_trail();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SineTrailIterations)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The twin: the same iterations in double precision, each point placed and set on plain bit
// planes (see plots/plain_pixel.hpp), the key port read after each.
void BM_SineTrailIterationsDouble(benchmark::State& state) {
    static plots::PlainPlanes screen;
    for (auto _ : state) {
        sinemap::DoubleSineMap map{.a = 0, .b = 12, .c = 0, .d = 42, .t = -7.287};
        for (int64_t i = 0; i < state.range(0); ++i) {
            map.step();
            const auto x = static_cast<uint16_t>(std::lround(map.a * 170 + 300));
            const auto y = static_cast<uint16_t>(std::lround(map.c * 210 + 210));
            screen.set_pixel(x, y, 15);
            map.t += 0.0002;
            if (plots::plain_key_port == 0x01) break;
        }
        benchmark::DoNotOptimize(screen.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SineTrailIterationsDouble)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
