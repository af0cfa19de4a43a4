// Speed of the emulated VGA: processor writes to A000h in mode 13h, BIOS pixels in mode 12h,
// and scan-out of whole frames in each display the programs use.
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
                screen::bios_pixel(x, y, static_cast<uint8_t>((x * y) >> 8));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(Mode12hBiosPixels);

// The 80 x 50 block layout: mode 13h with chain-4 off, byte addressing and 8 scan lines per
// memory row, from register writes alone.
void select_block_layout() {
    screen::select_video_mode(0x13);
    screen::write_vga_register(0x3C4, uint16_t{0x0604});
    screen::write_vga_register(0x3C4, uint16_t{0x0F02});
    screen::write_vga_register(0x3D4, uint16_t{0x0014});
    screen::write_vga_register(0x3D4, uint16_t{0xE317});
    screen::write_vga_register(0x3D4, uint16_t{0x4709});
}

void ScanOut(benchmark::State& state, void (*select_display)()) {
    pc::the_pc().reset();
    select_display();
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
BENCHMARK_CAPTURE(ScanOut, mode_13h, [] { screen::select_video_mode(0x13); });
BENCHMARK_CAPTURE(ScanOut, mode_12h, [] { screen::select_video_mode(0x12); });
BENCHMARK_CAPTURE(ScanOut, text_mode_03h, [] { screen::select_video_mode(0x03); });
BENCHMARK_CAPTURE(ScanOut, block_layout, select_block_layout);

}  // namespace

BENCHMARK_MAIN();
