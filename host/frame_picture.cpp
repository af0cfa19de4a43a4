#include "host/frame_picture.hpp"

#include <algorithm>
#include <numeric>

namespace host {

IndexedImage frame_picture(const pc::Frame& frame) {
    IndexedImage picture;
    picture.width = frame.width;
    picture.height = frame.picture_height();
    const auto width = static_cast<size_t>(picture.width);
    picture.pixels.resize(width * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const auto line =
            frame.pixels.begin() +
            static_cast<std::ptrdiff_t>((frame.lines_doubled ? 2 * y : y) * frame.width);
        std::copy(
            line, line + static_cast<std::ptrdiff_t>(width),
            picture.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * width));
    }
    picture.palette_size = static_cast<int>(frame.dac.size());
    for (size_t i = 0; i < frame.dac.size(); ++i) {
        picture.palette[i] = {pc::widened(frame.dac[i].red), pc::widened(frame.dac[i].green),
                              pc::widened(frame.dac[i].blue)};
    }
    // A 4:3 screen shows W x H pixels each (4 / W) / (3 / H) as wide as tall, so there are
    // 3W : 4H pixels per unit across : down (6 : 5 for 320 x 200, 1 : 1 for 640 x 480).
    const auto across = static_cast<uint32_t>(3 * picture.width);
    const auto down = static_cast<uint32_t>(4 * picture.height);
    const uint32_t common = std::gcd(across, down);
    if (common != 0) {
        picture.phys_x = across / common;
        picture.phys_y = down / common;
    }
    return picture;
}

}  // namespace host
