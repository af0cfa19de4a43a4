// Speed of the emulated VGA: processor writes to A000h in mode 13h, BIOS pixels in mode 12h,
// and scan-out of whole frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/screen/screen.hpp"
#include "pc/machine.hpp"

namespace {

void Mode13hVideoWindowWrites(benchmark::State& state) {
    pc::the_pc().reset();
    screen::select_video_mode(0x13);
    uint16_t offset = 0;
    for (auto _ : state) {
        // The offset carries on between iterations and wraps at 65536, so the second starts at
        // 64000 and the writes go round the whole 64 KB range.
        for (int i = 0; i < 64000; ++i) {
            screen::VideoWindow.write_byte(offset, static_cast<uint8_t>(offset));
            ++offset;
        }
    }
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(Mode13hVideoWindowWrites);

void Mode12hBiosPixels(benchmark::State& state) {
    pc::the_pc().reset();
    screen::select_video_mode(0x12);
    for (auto _ : state) {
        for (uint16_t y = 0; y < 480; ++y) {
            for (uint16_t x = 0; x < 640; ++x) {
                // The product is computed as an int and does not overflow: the last pixel gives
                // 639 * 479 >> 8 = 1195, which the cast cuts to 171.
                screen::bios_pixel(x, y, static_cast<uint8_t>((x * y) >> 8));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(Mode12hBiosPixels);

void ScanOut(benchmark::State& state) {
    pc::the_pc().reset();
    screen::select_video_mode(static_cast<uint8_t>(state.range(0)));
    // Filled after the mode is set, so the bytes take that mode's access path, and before the
    // timed loop, so only scan-outs are measured.
    for (uint16_t i = 0; i < 64000; ++i)
        screen::VideoWindow.write_byte(i, static_cast<uint8_t>(i * 7));
    auto frame = std::make_unique<pc::Frame>();
    for (auto _ : state) {
        pc::the_pc().scan_out(*frame);
        benchmark::DoNotOptimize(frame->pixels[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}
// Each argument reaches range(0) as the mode number and is reported as its own run, named in
// decimal: 0x13 as ScanOut/19.
BENCHMARK(ScanOut)->Arg(0x13)->Arg(0x12)->Arg(0x03);

}  // namespace

BENCHMARK_MAIN();
