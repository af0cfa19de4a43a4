#pragma once
// Refreshes for the recorders' tests.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "pc/frame.hpp"

namespace host::testing {

// A 320 x 200 picture on a doubled raster, every pixel `fill`, each DAC index its own colour.
inline std::unique_ptr<pc::Frame> block_frame(uint8_t fill) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    frame->graphics = true;
    std::fill(frame->pixels.begin(), frame->pixels.begin() + 320 * 400, fill);
    for (size_t i = 0; i < frame->dac.size(); ++i) {
        frame->dac[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i >> 6) * 16),
                         static_cast<uint8_t>(63 - (i & 63))};
    }
    return frame;
}

}  // namespace host::testing
