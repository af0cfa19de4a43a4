#pragma once
// The page's one canvas, drawn by the module at the window's fit: where that is a whole-number
// enlargement the canvas has the picture's own size and the browser repeats its pixels;
// otherwise it has the picture's final size in device pixels, drawn with the window's sharp
// interpolation. Each refresh is drawn once, and only the lines that changed are handed over.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/picture/picture_scaler.hpp"
#include "pc/frame.hpp"

namespace host::web {

class PageCanvas {
  public:
    // Draws `frame` where the page's picture area puts it.
    void show(const pc::Frame& frame);
    // Draws the last frame again, placed for the area as it is now (after a resize).
    void show_again();

  private:
    PictureScaler scaler_;
    std::array<uint32_t, 256> colours_{};
    std::vector<uint32_t> pixels_;  // the canvas, RGBA bytes in memory order
    std::unique_ptr<pc::Frame> shown_;
    Placement shown_at_{};  // where the page shows the canvas, in device pixels
    int width_ = 0, height_ = 0;
};

// The canvas of the page the module runs in.
PageCanvas& page_canvas();

}  // namespace host::web
