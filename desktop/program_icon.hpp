#pragma once
// A program's menu icon made from its own picture: the picture at 4:3, as a VGA monitor showed
// it, across a square icon, with transparent bands above and below.
#include <cstdint>
#include <vector>

#include "host/indexed_png.hpp"

namespace desktop {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row-major R, G, B, A
};

// `size` × `size`; each icon pixel is the area-weighted mean of the picture pixels it covers.
RgbaImage program_icon(const host::IndexedImage& picture, int size);

// Throws std::runtime_error naming `path`.
void write_rgba_png(const RgbaImage& image, const std::string& path);

}  // namespace desktop
