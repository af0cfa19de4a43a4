#pragma once
// One refresh as the VGA sends it to the monitor: a DAC index per pixel plus the DAC itself.
#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/already_zero.hpp"

namespace pc {

struct DacEntry {
    uint8_t red = 0, green = 0, blue = 0;  // 6-bit components, 0..63

    bool operator==(const DacEntry&) const = default;
};

// A 6-bit component as 8 bits over the whole range: c << 2 | c >> 4, so 63 becomes 255. Only the
// low six bits count, as the DAC keeps only those.
constexpr uint8_t widened(uint8_t component) {
    const auto c = static_cast<uint8_t>(component & 0x3F);
    return static_cast<uint8_t>((c << 2) | (c >> 4));
}

// An entry's colour as 0xRRGGBB, its components widened.
constexpr uint32_t rgb888(const DacEntry& entry) {
    return uint32_t{widened(entry.red)} << 16 | uint32_t{widened(entry.green)} << 8 |
           widened(entry.blue);
}

// The DAC's 256 entries as 0xRRGGBB each, or'ed with `alpha` (0xFF000000: opaque ARGB): the
// palette as the window, the terminal and the recordings draw with it.
inline std::array<uint32_t, 256> rgb888_palette(const std::array<DacEntry, 256>& dac,
                                                uint32_t alpha = 0) {
    std::array<uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = alpha | rgb888(dac[i]);
    return colours;
}

struct Frame {
    static constexpr int max_width = 720;
    static constexpr int max_height = 480;

    Frame() : pixels{}, dac{} {}
    explicit Frame(AlreadyZero) {}

    uint16_t width = 0;   // pixels per line after the 256-colour shift (320, 640, 720)
    uint16_t height = 0;  // lines as displayed (400 for 200-line modes, 480 for mode 12h)
    // True when every even line is repeated on the following odd one, so a picture of
    // the mode shows each line pair once (320 x 400 raster -> 320 x 200 picture).
    bool lines_doubled = false;
    bool graphics = false;  // attribute controller graphics enable at scan-out time
    std::array<uint8_t, max_width * max_height> pixels;  // row-major, stride = width
    std::array<DacEntry, 256> dac;

    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Picture size: lines shown once when doubled.
    int picture_height() const { return lines_doubled ? height / 2 : height; }
    uint8_t picture_at(int x, int y) const { return at(x, lines_doubled ? 2 * y : y); }
};

}  // namespace pc
