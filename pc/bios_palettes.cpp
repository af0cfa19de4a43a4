/*
 * Computes both default DAC palettes at compile time and hands out references to the finished
 * tables. The 64-colour table is derived from the bits of each index, while the 256-colour one
 * joins two fixed lists of 16 to hue rings generated from brightness levels. Components are 6-bit,
 * from 0x00 to 0x3F.
 */
#include "pc/bios_palettes.hpp"

#include <cstddef>
#include <cstdint>

namespace pc {

namespace {

constexpr DacEntry rgb(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// Bits 2/1/0 add 2/3 of red/green/blue, bits 5/4/3 one third.
constexpr std::array<DacEntry, 64> make_dac_64() {
    std::array<DacEntry, 64> dac{};
    for (std::size_t i = 0; i < dac.size(); ++i) {
        // Index 0x14 has bits 4 and 2 set: red gets its strong 0x2A, green its weak 0x15 and blue
        // nothing, which is brown. Both bits together give 0x3F, the 6-bit maximum.
        const auto level = [i](int strong, int weak) {
            return static_cast<int>(((i >> strong) & 1) * 0x2A + ((i >> weak) & 1) * 0x15);
        };
        dac[i] = rgb(level(2, 5), level(1, 4), level(0, 3));
    }
    return dac;
}

// These equal the entries of the 64-colour table that the 16-colour modes select through their
// attribute palette; entry 6 has green at 0x15, making it brown rather than dark yellow.
constexpr std::array<DacEntry, 16> ega_colours{
    rgb(0x00, 0x00, 0x00), rgb(0x00, 0x00, 0x2A), rgb(0x00, 0x2A, 0x00), rgb(0x00, 0x2A, 0x2A),
    rgb(0x2A, 0x00, 0x00), rgb(0x2A, 0x00, 0x2A), rgb(0x2A, 0x15, 0x00), rgb(0x2A, 0x2A, 0x2A),
    rgb(0x15, 0x15, 0x15), rgb(0x15, 0x15, 0x3F), rgb(0x15, 0x3F, 0x15), rgb(0x15, 0x3F, 0x3F),
    rgb(0x3F, 0x15, 0x15), rgb(0x3F, 0x15, 0x3F), rgb(0x3F, 0x3F, 0x15), rgb(0x3F, 0x3F, 0x3F)};

constexpr std::array<uint8_t, 16> greys{0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                        0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// Each ring: the low level, three steps and the high level of one intensity and saturation.
constexpr std::array<std::array<uint8_t, 5>, 9> rings{{{0x00, 0x10, 0x1F, 0x2F, 0x3F},
                                                       {0x1F, 0x27, 0x2F, 0x37, 0x3F},
                                                       {0x2D, 0x31, 0x36, 0x3A, 0x3F},
                                                       {0x00, 0x07, 0x0E, 0x15, 0x1C},
                                                       {0x0E, 0x11, 0x15, 0x18, 0x1C},
                                                       {0x14, 0x16, 0x18, 0x1A, 0x1C},
                                                       {0x00, 0x04, 0x08, 0x0C, 0x10},
                                                       {0x08, 0x0A, 0x0C, 0x0E, 0x10},
                                                       {0x0B, 0x0C, 0x0D, 0x0F, 0x10}}};

// A ring goes blue, magenta, red, yellow, green, cyan and back: one component moves per step.
constexpr std::array<DacEntry, 24> make_ring(const std::array<uint8_t, 5>& level) {
    std::array<DacEntry, 24> ring{};
    const uint8_t lo = level[0], hi = level[4];
    for (std::size_t step = 0; step < ring.size(); ++step) {
        // Six phases of four steps make the 24 entries. In the first ring, step 5 is phase 1 with
        // k = 1, giving red 0x3F, green 0x00 and blue level[3] = 0x2F.
        const std::size_t phase = step / 4, k = step % 4;
        // As k stops at 3, a phase never reaches its end level; the next phase opens with it, so
        // no colour appears twice in a row at the joins.
        const uint8_t up = level[k], down = level[4 - k];
        const DacEntry by_phase[6] = {
            rgb(up, lo, hi),    // red rises
            rgb(hi, lo, down),  // blue falls
            rgb(hi, up, lo),    // green rises
            rgb(down, hi, lo),  // red falls
            rgb(lo, hi, up),    // blue rises
            rgb(lo, down, hi),  // green falls
        };
        ring[step] = by_phase[phase];
    }
    return ring;
}

constexpr std::array<DacEntry, 256> make_dac_256() {
    std::array<DacEntry, 256> dac{};
    for (std::size_t i = 0; i < 16; ++i) {
        dac[i] = ega_colours[i];
        dac[16 + i] = rgb(greys[i], greys[i], greys[i]);
    }
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto ring = make_ring(rings[r]);
        // Ring r starts at 32 + 24 * r, so ring 3 starts at 104 and the last ring ends at 247.
        // Entries 248 to 255 keep their initial black.
        for (std::size_t step = 0; step < ring.size(); ++step) dac[32 + 24 * r + step] = ring[step];
    }
    return dac;
}

constexpr std::array<DacEntry, 256> dac_256 = make_dac_256();
constexpr std::array<DacEntry, 64> dac_64 = make_dac_64();

}  // namespace

// The table has static storage, so the reference stays valid for the whole run.
const std::array<DacEntry, 256>& default_dac_256() {
    return dac_256;
}
const std::array<DacEntry, 64>& default_dac_64() {
    return dac_64;
}

}  // namespace pc
