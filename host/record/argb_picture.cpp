#include "host/record/argb_picture.hpp"

#include <algorithm>
#include <array>

namespace host {

void take_picture(const pc::Frame& frame, Argb& picture) {
    picture.width = frame.width;
    picture.height = frame.picture_height();
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    const std::array<uint32_t, 256> colours = pc::rgb888_palette(frame.dac, 0xFF000000u);
    std::array<bool, 256> used{};
    uint32_t* out = picture.pixels.data();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t index = frame.picture_at(x, y);
            used[index] = true;
            *out++ = colours[index];
        }
    }
    std::vector<uint32_t> shown;
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i]) shown.push_back(colours[i]);
    }
    std::sort(shown.begin(), shown.end());
    picture.colours = static_cast<int>(std::unique(shown.begin(), shown.end()) - shown.begin());
}

}  // namespace host
