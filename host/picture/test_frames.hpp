#pragma once
// Refreshes for the pictures' unit tests (the recorders', the terminal's): a 320 x 200 picture
// on a doubled raster, as mode 13h is scanned out, with each DAC index its own colour,
// (i % 64, 63 - i % 64, i / 4).
#include <algorithm>
#include <cstdint>
#include <memory>

#include "pc/frame.hpp"

namespace host::testing {

// Every pixel `fill`.
inline std::unique_ptr<pc::Frame> block_frame(uint8_t fill) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    frame->graphics = true;
    std::fill(frame->pixels.begin(), frame->pixels.begin() + 320 * 400, fill);
    for (size_t i = 0; i < frame->dac.size(); ++i) {
        frame->dac[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(63 - i % 64),
                         static_cast<uint8_t>(i / 4)};
    }
    return frame;
}

// 80 x 50 blocks of 4 x 4 picture pixels, block (x, y) in colour (x + y) % 256.
inline std::unique_ptr<pc::Frame> blocks_frame() {
    auto frame = block_frame(0);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 320; ++x) {
            frame->pixels[static_cast<size_t>(y * 320 + x)] =
                static_cast<uint8_t>((x / 4 + y / 8) % 256);
        }
    }
    return frame;
}

}  // namespace host::testing
