#pragma once
// Recordings and shots as the colours they show, 0xRRGGBB a pixel, row by row: for comparing
// a recording's frames with the shots of the same moments.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/gif_file.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/webp_file.hpp"

namespace testrecording {

using Colours = std::vector<uint32_t>;

inline Colours shot_colours(const std::string& png) {
    const testsupport::Picture shot = testsupport::read_png(png);
    Colours colours;
    for (const uint8_t index : shot.pixels) {
        const auto& [red, green, blue] = shot.palette[index];
        colours.push_back(uint32_t{red} << 16 | uint32_t{green} << 8 | blue);
    }
    return colours;
}

// What a viewer sees once the recording at `path` (a .gif or a .webp) has played to its end;
// empty when it cannot be read.
inline Colours last_picture(const std::string& path) {
    if (path.ends_with(".webp")) {
        const testwebp::Animation animation = testwebp::decode(path);
        return animation.pictures.empty() ? Colours{} : animation.pictures.back();
    }
    const testgif::GifFile gif(path);
    if (gif.file == nullptr) return {};
    std::vector<testgif::Rgb> canvas(static_cast<size_t>(gif.file->SWidth) *
                                     static_cast<size_t>(gif.file->SHeight));
    for (int i = 0; i < gif.file->ImageCount; ++i) testgif::draw_image(*gif.file, i, canvas);
    Colours colours;
    for (const auto& [red, green, blue] : canvas) {
        colours.push_back(uint32_t{red} << 16 | uint32_t{green} << 8 | blue);
    }
    return colours;
}

}  // namespace testrecording
