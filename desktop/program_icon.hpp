#pragma once
// A program's menu icon made from its own picture: the picture at 4:3, as a VGA monitor showed
// it, across a square icon, with transparent bands above and below; a sparse picture cropped
// to where it is lit and brightened, so that it still shows at 32 px.
#include <cstdint>
#include <vector>

#include "host/picture/indexed_png.hpp"

namespace desktop {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row-major R, G, B, A
};

// A sparse picture's icon is brightened by at most this much.
constexpr double max_gain = 8;
// A picture whose lit pixels fill at most this share of its width and of its height (or of
// one of them, whichever is larger) is cropped to them.
constexpr double max_crop_share = 0.75;

// A part of a picture, in its pixels; the same share of its width and height keeps it 4:3.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the icon shows: the whole picture, or, where its lit (not black) pixels gather in a
// small part of it, that part with a little black around it.
Area shown_area(const host::IndexedImage& picture);

// `size` × `size`; each icon pixel is the area-weighted mean of the pixels of the shown area
// it covers. A dark result (the brightest channels under a quarter of full on average) is
// brightened by one gain (at most max_gain) until all but its brightest 2 % fit.
RgbaImage program_icon(const host::IndexedImage& picture, int size);

// Throws std::runtime_error naming `path`.
void write_rgba_png(const RgbaImage& image, const std::string& path);

}  // namespace desktop
