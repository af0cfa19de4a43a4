// What drawing one refresh into the window costs: every line changed, at the window sizes a
// user sees most (960 x 720 for 640 x 480: blended both ways).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/picture/picture_scaler.hpp"

namespace {

void draw_refresh(benchmark::State& state, int width, int height, bool doubled, int window_width,
                  int window_height) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = static_cast<uint16_t>(width);
    frame->height = static_cast<uint16_t>(doubled ? 2 * height : height);
    frame->lines_doubled = doubled;
    std::array<uint32_t, 256> colours;
    for (uint32_t i = 0; i < 256; ++i) colours[i] = 0xFF000000u | i * 0x010101u;
    std::vector<uint32_t> pixels(static_cast<size_t>(window_width * window_height));
    const host::Surface surface{pixels.data(), window_width, window_height, window_width};
    const host::Placement placement = host::fit_picture(width, height, window_width, window_height);
    host::PictureScaler scaler;
    uint8_t shift = 0;
    for (auto _ : state) {
        // A new picture each time, so that no line is skipped as unchanged.
        ++shift;
        for (size_t i = 0; i < static_cast<size_t>(width) * frame->height; ++i) {
            frame->pixels[i] = static_cast<uint8_t>(i + shift);
        }
        benchmark::DoNotOptimize(scaler.draw(*frame, colours, placement, surface, 0));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(draw_refresh, blocks_960x720, 320, 200, true, 960, 720);
BENCHMARK_CAPTURE(draw_refresh, blocks_1600x1200, 320, 200, true, 1600, 1200);
BENCHMARK_CAPTURE(draw_refresh, mode12_960x720, 640, 480, false, 960, 720);
BENCHMARK_CAPTURE(draw_refresh, mode12_1280x960, 640, 480, false, 1280, 960);
BENCHMARK_CAPTURE(draw_refresh, mode12_1920x1080, 640, 480, false, 1920, 1080);

}  // namespace
