#pragma once
// A refresh's picture as the recorders that live in plugins compare and encode it: one
// 0xAARRGGBB word per pixel, its colours through the DAC, double-scanned lines shown once.
#include <cstdint>
#include <vector>

#include "pc/frame.hpp"

namespace host {

struct Argb {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int colours = 0;  // how many different ones it shows

    bool operator==(const Argb&) const = default;
};

// `frame`'s picture into `picture`, whose memory is reused.
void take_picture(const pc::Frame& frame, Argb& picture);

}  // namespace host
