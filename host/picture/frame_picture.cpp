#include "host/picture/frame_picture.hpp"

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

// A pixel phys_x : phys_y per unit across : down is phys_y / phys_x as wide as tall: phys_y
// copies across and phys_x down make it square. A raster whose blocks would be larger than
// this is left at its own size with its pHYs (none of the programs' modes is).
constexpr uint32_t largest_block = 8;

IndexedImage picture_to_share(const pc::Frame& frame) {
    IndexedImage picture = frame_picture(frame);
    const uint32_t across = picture.phys_y, down = picture.phys_x;
    if ((across == 1 && down == 1) || across > largest_block || down > largest_block) {
        return picture;
    }
    IndexedImage shared = picture;
    shared.width = picture.width * static_cast<int>(across);
    shared.height = picture.height * static_cast<int>(down);
    shared.phys_x = shared.phys_y = 1;
    const auto width = static_cast<size_t>(shared.width);
    shared.pixels.resize(width * static_cast<size_t>(shared.height));
    auto out = shared.pixels.begin();
    for (int y = 0; y < picture.height; ++y) {
        const auto line = out;
        const auto source = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) out = std::fill_n(out, across, source[x]);
        for (uint32_t copy = 1; copy < down; ++copy) {
            out = std::copy(line, line + static_cast<std::ptrdiff_t>(width), out);
        }
    }
    return shared;
}

}  // namespace host
