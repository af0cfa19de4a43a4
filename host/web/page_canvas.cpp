#include "host/web/page_canvas.hpp"

#include <emscripten.h>

#include "host/picture/picture_fit.hpp"
#include "host/web/page_link.hpp"

namespace host::web {
namespace {

// A DAC entry as the canvas keeps it: red, green, blue and an opaque alpha, in memory order.
uint32_t canvas_colour(const pc::DacEntry& entry) {
    return 0xFF000000u | uint32_t{pc::widened(entry.blue)} << 16 |
           uint32_t{pc::widened(entry.green)} << 8 | pc::widened(entry.red);
}

bool same_place(const Placement& a, const Placement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.exact == b.exact;
}

}  // namespace

void PageCanvas::show(const pc::Frame& frame) {
    if (&frame != shown_.get()) {
        if (!shown_) shown_ = std::make_unique<pc::Frame>(pc::already_zero);
        *shown_ = frame;
    }
    const int width = frame.width;
    const int height = frame.picture_height();
    const PageArea area = page_area();
    const Placement fit = fit_picture(width, height, area.width, area.height);
    // Where the fit is whole the browser repeats the picture's pixels, exactly and for nothing.
    Placement drawn = fit;
    drawn.x = drawn.y = 0;
    if (fit.exact) {
        drawn.width = width;
        drawn.height = height;
        drawn.repeat_x = drawn.repeat_y = 1;
    }
    if (drawn.width <= 0 || drawn.height <= 0) return;
    if (drawn.width != width_ || drawn.height != height_ || !same_place(fit, shown_at_)) {
        width_ = drawn.width;
        height_ = drawn.height;
        shown_at_ = fit;
        pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        scaler_.invalidate();  // a canvas placed anew is drawn whole
        page_place_canvas(width_, height_, fit);
    }
    for (size_t i = 0; i < frame.dac.size(); ++i) colours_[i] = canvas_colour(frame.dac[i]);
    const std::vector<Band> bands = scaler_.draw(
        frame, colours_, drawn, Surface{pixels_.data(), width_, height_, width_}, 0xFF000000u);
    page_paint(pixels_.data(), width_, height_, bands);
}

void PageCanvas::show_again() {
    if (shown_) show(*shown_);
}

PageCanvas& page_canvas() {
    static PageCanvas canvas;
    return canvas;
}

}  // namespace host::web

// The page's picture area changed its size: the picture is placed and drawn anew.
extern "C" EMSCRIPTEN_KEEPALIVE void dosvga_show_again() {
    host::web::page_canvas().show_again();
}
