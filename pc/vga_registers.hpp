#pragma once
// The VGA's register files as the ports see them. Plain state: the parts that act on it
// (memory path, timing, scan-out) read the fields they need.
#include <array>
#include <cstdint>

namespace pc {

namespace seq {
inline constexpr uint8_t reset = 0x00, clocking_mode = 0x01, map_mask = 0x02, character_map = 0x03,
                         memory_mode = 0x04;
inline constexpr int count = 5;
}  // namespace seq

namespace crtc {
inline constexpr uint8_t horizontal_total = 0x00, horizontal_display_end = 0x01,
                         vertical_total = 0x06, overflow = 0x07, preset_row_scan = 0x08,
                         max_scan_line = 0x09, cursor_start = 0x0A, cursor_end = 0x0B,
                         start_high = 0x0C, start_low = 0x0D, cursor_high = 0x0E, cursor_low = 0x0F,
                         retrace_start = 0x10, retrace_end = 0x11, display_end = 0x12,
                         offset = 0x13, underline = 0x14, mode_control = 0x17, line_compare = 0x18;
inline constexpr int count = 25;
}  // namespace crtc

namespace gc {
inline constexpr uint8_t set_reset = 0x00, enable_set_reset = 0x01, colour_compare = 0x02,
                         rotate = 0x03, read_map = 0x04, mode = 0x05, misc = 0x06,
                         colour_dont_care = 0x07, bit_mask = 0x08;
inline constexpr int count = 9;
}  // namespace gc

namespace ac {
inline constexpr uint8_t mode_control = 0x10, overscan = 0x11, plane_enable = 0x12, panning = 0x13,
                         colour_select = 0x14;
inline constexpr int count = 21;
inline constexpr uint8_t palette_source = 0x20;  // index port bit: 0 blanks the display
}  // namespace ac

struct VgaRegisters {
    uint8_t misc_output = 0;
    uint8_t feature_control = 0;
    uint8_t seq_index = 0;
    std::array<uint8_t, seq::count> seq{};
    uint8_t crtc_index = 0;
    std::array<uint8_t, crtc::count> crtc{};
    uint8_t gc_index = 0;
    std::array<uint8_t, gc::count> gc{};
    uint8_t ac_index = 0;          // bits 0-4 index, bit 5 palette source
    bool ac_expects_data = false;  // the 3C0h flip-flop
    std::array<uint8_t, ac::count> ac{};

    bool graphics() const { return (ac[ac::mode_control] & 0x01) != 0; }
    // CRTC registers that take bits 8 and 9 from the overflow and max scan line registers.
    uint16_t crtc_10bit(uint8_t low, int bit8, int bit9) const {
        const uint8_t overflow = crtc[crtc::overflow];
        return static_cast<uint16_t>(crtc[low] | (((overflow >> bit8) & 1) << 8) |
                                     (((overflow >> bit9) & 1) << 9));
    }
};

}  // namespace pc
