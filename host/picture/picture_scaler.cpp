#include "host/picture/picture_scaler.hpp"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0 || a == b) return a;
    const uint32_t keep = 256 - weight;
    const uint32_t red_blue =
        (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
    return (a & 0xFF000000u) | red_blue | green;
}

// Channel by channel in 16 bits, so that the compiler can do many pixels at once.
void blend_line(const uint32_t* first, const uint32_t* second, uint32_t weight, uint32_t* out,
                size_t pixels) {
    const auto* a = reinterpret_cast<const uint8_t*>(first);
    const auto* b = reinterpret_cast<const uint8_t*>(second);
    auto* o = reinterpret_cast<uint8_t*>(out);
    const auto w = static_cast<uint16_t>(weight);
    const auto keep = static_cast<uint16_t>(256 - weight);
    for (size_t i = 0; i < 4 * pixels; ++i) {
        o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * keep + b[i] * w) >> 8);
    }
}

// Each pixel's colour written `repeat` times; with the count fixed at compile time the
// writes come out as a few wide stores instead of a loop per pixel.
template <size_t fixed>
void repeat_across(const uint8_t* line, size_t width, size_t repeat,
                   const std::array<uint32_t, 256>& colours, uint32_t* out) {
    const size_t times = fixed != 0 ? fixed : repeat;
    for (size_t x = 0; x < width; ++x) std::fill_n(out + x * times, times, colours[line[x]]);
}

using RepeatAcross = void (*)(const uint8_t*, size_t, size_t, const std::array<uint32_t, 256>&,
                              uint32_t*);

// The counts a window shows most: 320 wide at 960 to 1920, 640 wide at 1280 to 1920.
RepeatAcross repeat_across_for(int repeat) {
    switch (repeat) {
        case 1:
            return repeat_across<1>;
        case 2:
            return repeat_across<2>;
        case 3:
            return repeat_across<3>;
        case 4:
            return repeat_across<4>;
        case 5:
            return repeat_across<5>;
        case 6:
            return repeat_across<6>;
        default:
            return repeat_across<0>;
    }
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::taps(int source, int destination) {
    // Destination pixel i covers [i * source, (i + 1) * source) in units of 1/destination of a
    // source pixel. Inside one source pixel it takes that pixel's colour unchanged; across an
    // edge it is blended by the share of it that lies beyond the edge. (Shrinking, that share
    // may span several pixels; it is all given to the next one.)
    std::vector<Tap> result(static_cast<size_t>(std::max(destination, 0)));
    const int64_t span = source;
    const int64_t unit = destination;
    for (int i = 0; i < destination; ++i) {
        const int64_t start = i * span;
        const int64_t end = start + span;
        const auto first = static_cast<int>(start / unit);
        const int64_t edge = (first + 1) * unit;
        Tap& tap = result[static_cast<size_t>(i)];
        tap = {first, first, 0};
        if (end <= edge || first + 1 >= source) continue;
        const auto weight = static_cast<uint32_t>(((end - edge) * 256 + span / 2) / span);
        if (weight >= 256) {
            tap = {first + 1, first + 1, 0};
        } else if (weight != 0) {
            tap = {first, first + 1, weight};
        }
    }
    return result;
}

bool PictureScaler::prepare(int width, int height, const Placement& placement,
                            const Surface& surface) {
    const Placement& q = placement_;
    if (width == width_ && height == height_ && placement.x == q.x && placement.y == q.y &&
        placement.width == q.width && placement.height == q.height &&
        placement.repeat_x == q.repeat_x && placement.repeat_y == q.repeat_y &&
        surface.pixels == surface_.pixels && surface.width == surface_.width &&
        surface.height == surface_.height && surface.pitch == surface_.pitch) {
        return false;
    }
    width_ = width;
    height_ = height;
    placement_ = placement;
    surface_ = surface;
    columns_ = taps(width, placement.width);
    first_column_.clear();
    blend_across_ = false;
    for (const Tap& tap : columns_) {
        first_column_.push_back(static_cast<size_t>(tap.first));
        blend_across_ = blend_across_ || tap.weight != 0;
    }
    line_colours_.assign(static_cast<size_t>(width), 0);
    lines_ = taps(height, placement.height);
    for (std::vector<uint32_t>& scaled : scaled_)
        scaled.assign(static_cast<size_t>(placement.width), 0);
    drawn_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return true;
}

void PictureScaler::paint_background(const Placement& p, const Surface& surface,
                                     uint32_t background) {
    for (int y = 0; y < surface.height; ++y) {
        uint32_t* line = surface.pixels + static_cast<ptrdiff_t>(y) * surface.pitch;
        if (y < p.y || y >= p.y + p.height) {
            std::fill(line, line + surface.width, background);
        } else {
            std::fill(line, line + p.x, background);
            std::fill(line + p.x + p.width, line + surface.width, background);
        }
    }
}

void PictureScaler::take_picture(const pc::Frame& frame, bool everything) {
    const auto width = static_cast<size_t>(width_);
    changed_.assign(static_cast<size_t>(height_), everything);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* line =
            &frame.pixels[static_cast<size_t>(frame.lines_doubled ? 2 * y : y) * width];
        uint8_t* drawn = &drawn_[static_cast<size_t>(y) * width];
        if (!everything && std::memcmp(line, drawn, width) == 0) continue;
        changed_[static_cast<size_t>(y)] = true;
        std::memcpy(drawn, line, width);
    }
}

const uint32_t* PictureScaler::scaled_line(int line) {
    const auto slot = static_cast<size_t>(line & 1);
    std::vector<uint32_t>& scaled = scaled_[slot];
    if (scaled_lines_[slot] != line) {
        scale_across(&drawn_[static_cast<size_t>(line) * static_cast<size_t>(width_)],
                     scaled.data());
        scaled_lines_[slot] = line;
    }
    return scaled.data();
}

void PictureScaler::scale_across(const uint8_t* line, uint32_t* out) {
    const auto width = static_cast<size_t>(width_);
    const auto across = static_cast<size_t>(placement_.width);
    const auto repeat = static_cast<size_t>(placement_.repeat_x);
    if (!blend_across_ && across == width * repeat) {
        repeat_across_for(placement_.repeat_x)(line, width, repeat, drawn_colours_, out);
        return;
    }
    for (size_t x = 0; x < width; ++x) line_colours_[x] = drawn_colours_[line[x]];
    if (!blend_across_) {
        for (size_t x = 0; x < across; ++x) out[x] = line_colours_[first_column_[x]];
        return;
    }
    for (size_t x = 0; x < across; ++x) {
        const Tap& tap = columns_[x];
        out[x] = blend(line_colours_[static_cast<size_t>(tap.first)],
                       line_colours_[static_cast<size_t>(tap.second)], tap.weight);
    }
}

std::vector<Band> PictureScaler::draw(const pc::Frame& frame,
                                      const std::array<uint32_t, 256>& colours,
                                      const Placement& placement, const Surface& surface,
                                      uint32_t background) {
    const int width = frame.width;
    const int height = frame.picture_height();
    // Clipped to the surface, which a placement for it never exceeds.
    Placement p = placement;
    p.x = std::clamp(p.x, 0, surface.width);
    p.y = std::clamp(p.y, 0, surface.height);
    p.width = std::clamp(p.width, 0, surface.width - p.x);
    p.height = std::clamp(p.height, 0, surface.height - p.y);
    if (width == 0 || height == 0 || p.width == 0 || p.height == 0) {
        p.width = p.height = 0;
        paint_background(p, surface, background);
        invalidate();
        return {{0, surface.height}};
    }
    const bool everything = prepare(width, height, p, surface) || colours != drawn_colours_;
    if (everything) paint_background(p, surface, background);
    drawn_colours_ = colours;
    take_picture(frame, everything);

    // Window lines in order, each scaled line made once and copied for its repeats.
    scaled_lines_ = {-1, -1};
    const auto across = static_cast<size_t>(p.width);
    std::vector<Band> bands;
    for (int y = 0; y < p.height; ++y) {
        const Tap& tap = lines_[static_cast<size_t>(y)];
        if (!changed_[static_cast<size_t>(tap.first)] &&
            !changed_[static_cast<size_t>(tap.second)]) {
            continue;
        }
        if (!bands.empty() && bands.back().y + bands.back().height == p.y + y) {
            ++bands.back().height;
        } else {
            bands.push_back({p.y + y, 1});
        }
        uint32_t* out = surface.pixels + static_cast<ptrdiff_t>(p.y + y) * surface.pitch + p.x;
        const uint32_t* first = scaled_line(tap.first);
        if (tap.weight == 0) {
            std::memcpy(out, first, across * sizeof(uint32_t));
            continue;
        }
        blend_line(first, scaled_line(tap.second), tap.weight, out, across);
    }
    if (everything) return {{0, surface.height}};
    return bands;
}

}  // namespace host
