#pragma once
// Frames the terminal's unit tests draw.
#include <memory>

#include "pc/frame.hpp"

namespace testframes {

// 320 x 200 shown as 80 x 50 blocks of 4 x 4, each block's colour (x + y) % 256, with
// DAC entry i = (i % 64, 63 - i % 64, i / 4).
inline std::unique_ptr<pc::Frame> block_frame() {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    frame->graphics = true;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 320; ++x) {
            frame->pixels[static_cast<size_t>(y * 320 + x)] =
                static_cast<uint8_t>((x / 4 + y / 8) % 256);
        }
    }
    for (int i = 0; i < 256; ++i) {
        frame->dac[static_cast<size_t>(i)] = {static_cast<uint8_t>(i % 64),
                                              static_cast<uint8_t>(63 - i % 64),
                                              static_cast<uint8_t>(i / 4)};
    }
    return frame;
}

}  // namespace testframes
