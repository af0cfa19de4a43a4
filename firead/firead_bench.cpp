// One whole frame of the fire advertisement on the emulated PC: fire step and refill (every
// second frame, as the program runs them), copy, overlay, upload and the VGA's scan-out. The
// same without a host attached leaves the scan-out out, which shows the program's own share.
#include <benchmark/benchmark.h>

#include "common/screen/screen.hpp"
#include "firead/frame_loop.hpp"
#include "firead/heat.hpp"
#include "firead/scroller.hpp"
#include "pc/machine.hpp"

namespace {

class DiscardingLink : public pc::HostLink {
  public:
    void frame_ready(const pc::Frame&, uint64_t) override { ++frames; }
    void service(uint64_t) override {}
    void wait_until(uint64_t) override {}
    void idle(uint64_t) override {}
    void console_out(uint8_t) override {}
    uint64_t frames = 0;
};

void firead_frame(benchmark::State& state, bool scanned) {
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    DiscardingLink link;
    machine.attach(scanned ? &link : nullptr);
    firead::clear_heat_grid();
    screen::select_video_mode(0x13);
    firead::setup_block_display();
    firead::build_glyph_shades();
    firead::FrameLoopState loop{.scroll = {.first_char = 1, .pixel_offset = 0}, .frame_parity = 0};
    for (auto _ : state) firead::run_frame(loop);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["scanned_out"] = static_cast<double>(link.frames);
    machine.attach(nullptr);
}
BENCHMARK_CAPTURE(firead_frame, with_scan_out, true);
BENCHMARK_CAPTURE(firead_frame, without_scan_out, false);

}  // namespace
