// What a screenshot costs at the end of a run: the picture from the refresh, then the PNG.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "host/picture/frame_picture.hpp"

namespace {

std::unique_ptr<pc::Frame> busy_frame(uint16_t width, uint16_t height, bool lines_doubled) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = width;
    frame->height = height;
    frame->lines_doubled = lines_doubled;
    for (size_t i = 0; i < frame->pixels.size(); ++i) {
        frame->pixels[i] = static_cast<uint8_t>((i * 2654435761U) >> 24);  // hard to compress
    }
    return frame;
}

void frame_picture_cost(benchmark::State& state, uint16_t width, uint16_t height, bool doubled) {
    const auto frame = busy_frame(width, height, doubled);
    for (auto _ : state) benchmark::DoNotOptimize(host::frame_picture(*frame));
}

void shot_cost(benchmark::State& state, uint16_t width, uint16_t height, bool doubled) {
    const auto frame = busy_frame(width, height, doubled);
    const std::string path = (std::filesystem::temp_directory_path() / "dosvga_shot_bench.png");
    for (auto _ : state) host::write_indexed_png(host::frame_picture(*frame), path);
    std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(frame_picture_cost, mode13h_320x200, 320, 400, true);
BENCHMARK_CAPTURE(frame_picture_cost, mode12h_640x480, 640, 480, false);
BENCHMARK_CAPTURE(shot_cost, mode13h_320x200, 320, 400, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shot_cost, mode12h_640x480, 640, 480, false)->Unit(benchmark::kMillisecond);

}  // namespace
