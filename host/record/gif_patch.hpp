#pragma once
// What a GIF image after the first has to carry: the rectangle around the pixels whose colour
// changed since the picture shown before it, with a colour table of just the colours it uses,
// and the pixels inside it that kept their colour either drawn again or left transparent,
// whichever the encoder packs smaller.
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace host {

using GifColours = std::array<GifColorType, 256>;

// A picture as the GIF shows it: row-major colour indices into its 256 colours.
struct GifPicture {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;
    const GifColours* colours = nullptr;
};

struct GifPatch {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<GifColorType> colours;  // a power of two of them, at least 2
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<uint8_t> pixels;  // row-major indices into `colours`
};

// The image that turns `shown` into `next` (the same size) when drawn over it. Where no colour
// changed, it is one pixel that stays as it is.
GifPatch gif_patch(const GifPicture& shown, const GifPicture& next);

}  // namespace host
