#pragma once
// Draws a picture into 32-bit pixels at a placement: a window pixel that lies inside one
// picture pixel shows its colour exactly, and only one that straddles an edge between two is
// blended, by how much of each it covers (sharp interpolation).
// Done on the CPU because it is cheap at this size and costs the same on every display.
#include <array>
#include <cstdint>
#include <vector>

#include "host/picture/picture_fit.hpp"
#include "pc/frame.hpp"

namespace host {

struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // pixels from one line to the next
};

// Lines of the surface that a draw changed.
struct Band {
    int y = 0, height = 0;
};

class PictureScaler {
  public:
    // `colours` maps each DAC index to the surface's pixel value (8 bits per channel, the top
    // byte left as given). Everything outside the placement is painted `background`.
    // Lines whose picture lines are as in the last draw are left alone, so the surface must
    // be the same one, unchanged since; after anything else touched it, call invalidate().
    std::vector<Band> draw(const pc::Frame& frame, const std::array<uint32_t, 256>& colours,
                           const Placement& placement, const Surface& surface, uint32_t background);
    void invalidate() { width_ = -1; }

  private:
    using Colours = std::array<uint32_t, 256>;
    // Where destination column or line i takes its pixels: `first`, blended towards `second`
    // by weight/256, the share of the destination pixel that `second` covers.
    struct Tap {
        int first = 0, second = 0;
        uint32_t weight = 0;
    };
    static std::vector<Tap> taps(int source, int destination);
    // True when the geometry changed, and with it every line.
    bool prepare(int width, int height, const Placement& placement, const Surface& surface);
    void paint_background(const Placement& p, const Surface& surface, uint32_t background);
    // Notes which picture lines differ from the last draw, and keeps the picture for the next.
    void take_picture(const pc::Frame& frame, bool everything);
    // A picture line in surface pixels, scaled across. The last two are kept: consecutive
    // window lines show the same picture line or its neighbour.
    const uint32_t* scaled_line(int line);
    void scale_across(const uint8_t* line, uint32_t* out);

    int width_ = -1, height_ = -1;
    Placement placement_;
    Surface surface_;
    std::vector<Tap> columns_, lines_;
    std::vector<size_t> first_column_;  // columns_[x].first, for the case without blending
    bool blend_across_ = false;
    std::vector<uint32_t> line_colours_;           // one picture line in surface pixels
    std::array<std::vector<uint32_t>, 2> scaled_;  // picture lines scaled across, by line & 1
    std::array<int, 2> scaled_lines_{-1, -1};      // which line each holds; -1: none
    std::vector<uint8_t> drawn_;                   // the picture last drawn, one byte per pixel
    Colours drawn_colours_{};
    std::vector<bool> changed_;  // per picture line, in this draw
};

}  // namespace host
