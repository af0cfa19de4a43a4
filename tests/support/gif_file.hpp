#pragma once
// A recording as giflib reads it, for the tests of what DOSVGA_RECORD writes.
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testgif {

// The GIF at `path` decoded up to its trailer; `file` is null when giflib cannot read it whole.
struct GifFile {
    GifFileType* file = nullptr;

    explicit GifFile(const std::string& path) {
        int error = 0;
        file = DGifOpenFileName(path.c_str(), &error);
        if (file != nullptr && DGifSlurp(file) != GIF_OK) {
            DGifCloseFile(file, &error);
            file = nullptr;
        }
    }
    ~GifFile() {
        int error = 0;
        if (file != nullptr) DGifCloseFile(file, &error);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
};

// The delays of all images of the GIF at `path`, in centiseconds; -1 when it cannot be read.
inline int total_delay_cs(const std::string& path) {
    const GifFile gif(path);
    if (gif.file == nullptr) return -1;
    int total = 0;
    for (int i = 0; i < gif.file->ImageCount; ++i) {
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif.file, i, &control) == GIF_OK) total += control.DelayTime;
    }
    return total;
}

using Rgb = std::array<uint8_t, 3>;

// Draws image `i` over `canvas` (SWidth x SHeight, row by row) as a viewer shows it, its
// transparent pixels leaving what the images before it drew.
inline void draw_image(GifFileType& gif, int i, std::vector<Rgb>& canvas) {
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(&gif, i, &control);
    const SavedImage& image = gif.SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.SColorMap;
    if (map == nullptr) throw std::runtime_error("image " + std::to_string(i) + ": no colour map");
    for (int y = 0; y < desc.Height; ++y) {
        for (int x = 0; x < desc.Width; ++x) {
            const int index = image.RasterBits[y * desc.Width + x];
            if (index == control.TransparentColor) continue;
            if (index >= map->ColorCount) {
                throw std::runtime_error("image " + std::to_string(i) + ": index " +
                                         std::to_string(index) + " past its colour map");
            }
            const GifColorType& c = map->Colors[index];
            canvas[static_cast<size_t>((desc.Top + y) * gif.SWidth + desc.Left + x)] = {
                c.Red, c.Green, c.Blue};
        }
    }
}

}  // namespace testgif
