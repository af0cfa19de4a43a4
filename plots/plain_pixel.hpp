#pragma once
// The twins' screen: what a program of today does to set a pixel of a 640 x 480 16-colour
// picture kept as four bit planes, called once a pixel as the BIOS is, without any emulation.
#include <array>
#include <cstddef>
#include <cstdint>

namespace plots {

struct PlainPlanes {
    static constexpr size_t plane_size = 640 / 8 * 480;
    std::array<uint8_t, 4 * plane_size> bytes{};

    [[gnu::noinline]] void set_pixel(uint16_t x, uint16_t y, uint8_t colour) {
        if (x >= 640 || y >= 480) return;
        const size_t offset = size_t{y} * (640 / 8) + x / 8u;
        const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
        for (size_t plane = 0; plane < 4; ++plane) {
            uint8_t& byte = bytes[plane * plane_size + offset];
            byte = ((colour >> plane) & 1) ? (byte | bit) : static_cast<uint8_t>(byte & ~bit);
        }
    }
};

// The key port of the twins: read before every point, as the programs do, and never Esc.
inline volatile uint8_t plain_key_port = 0;

}  // namespace plots
