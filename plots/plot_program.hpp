#pragma once
// The frame every plot program shares: start with zeroed globals, draw in a graphics mode,
// then text mode and the normal end.
#include <cstdint>

#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"

namespace plots {

inline constexpr uint8_t text_mode = 0x03;

[[noreturn]] inline void run_plot_program(uint8_t graphics_mode, void (*draw)()) {
    runtime_start();
    screen::select_video_mode(graphics_mode);
    draw();
    screen::select_video_mode(text_mode);
    runtime_exit(0);
}

}  // namespace plots
