#pragma once
// The VGA's register files as the ports see them, and what their bits mean. The bytes are plain
// state; every register the chip acts on has a decoded view beside its index, one accessor per
// field, so that the memory path, timing, scan-out and BIOS read fields by name. A view is a
// byte passed by value: inlined, it costs what the mask it names did.
#include <array>
#include <cstdint>

namespace pc {

// Bits 0-3, one per plane (map mask, set/reset, enable set/reset, colour compare, colour don't
// care, colour plane enable).
struct PlaneBits {
    uint8_t bits;
    constexpr uint8_t planes() const { return bits & 0x0F; }
};

// Misc output, written at 3C2h and read at 3CCh.
struct MiscOutput {
    uint8_t bits;
    // Bit 0: the CRTC and input status 1 sit at 3Dxh, else at 3Bxh.
    constexpr bool colour_ports() const { return (bits & 0x01) != 0; }
    // Bit 1: the processor reaches video memory.
    constexpr bool ram_enabled() const { return (bits & 0x02) != 0; }
    // Clock select bit 2: the 28.322 MHz dot clock, else 25.175 MHz (no external clock on bit 3).
    constexpr bool clock_28mhz() const { return (bits & 0x04) != 0; }
};

namespace seq {
inline constexpr uint8_t reset = 0x00, clocking_mode = 0x01, map_mask = 0x02, character_map = 0x03,
                         memory_mode = 0x04;
inline constexpr int count = 5;
inline constexpr uint8_t index_bits = 0x07;

// 01h clocking mode.
struct ClockingMode {
    uint8_t bits;
    // Bit 0: character cells 8 dots wide, else 9.
    constexpr int dots_per_char() const { return (bits & 0x01) ? 8 : 9; }
    // Bit 3: the dot clock divided by 2, every dot shown twice as wide.
    constexpr bool half_dot_clock() const { return (bits & 0x08) != 0; }
};

// 03h character map select: the font in plane 2 for attribute bit 3 set (map A, bits 5 and
// 3-2) and clear (map B, bits 4 and 1-0), each a map number 0-7.
struct CharacterMap {
    uint8_t bits;
    constexpr int map_a() const { return ((bits >> 3) & 4) | ((bits >> 2) & 3); }
    constexpr int map_b() const { return ((bits >> 2) & 4) | (bits & 3); }
};

// 04h memory mode.
struct MemoryMode {
    uint8_t bits;
    // Bit 2 clear: odd/even writes, address bit 0 picking planes 0 and 2 or 1 and 3.
    constexpr bool odd_even_writes() const { return (bits & 0x04) == 0; }
    // Bit 3: chain-4, address bits 0-1 picking the plane.
    constexpr bool chain4() const { return (bits & 0x08) != 0; }
};
}  // namespace seq

namespace crtc {
inline constexpr uint8_t horizontal_total = 0x00, horizontal_display_end = 0x01,
                         vertical_total = 0x06, overflow = 0x07, preset_row_scan = 0x08,
                         max_scan_line = 0x09, cursor_start = 0x0A, cursor_end = 0x0B,
                         start_high = 0x0C, start_low = 0x0D, cursor_high = 0x0E, cursor_low = 0x0F,
                         retrace_start = 0x10, retrace_end = 0x11, display_end = 0x12,
                         offset = 0x13, underline = 0x14, mode_control = 0x17, line_compare = 0x18;
inline constexpr int count = 25;
inline constexpr uint8_t index_bits = 0x3F;

// 07h overflow: bit 8 of the vertical total (bit 0), display end (1), retrace start (2) and
// line compare (4); bit 9 of the first three (5, 6, 7).
struct Overflow {
    uint8_t bits;
    // With registers 0-7 protected, a write changes only the line compare bit.
    constexpr uint8_t protected_write(uint8_t value) const {
        return static_cast<uint8_t>((bits & ~0x10) | (value & 0x10));
    }
};

// 08h preset row scan.
struct PresetRowScan {
    uint8_t bits;
    // Bits 0-4: the row scan the frame starts on.
    constexpr uint32_t row_scan() const { return bits & 0x1Fu; }
    // Bits 5-6: characters the start address moves on by.
    constexpr uint32_t byte_pan() const { return (bits >> 5) & 3u; }
};

// 09h maximum scan line.
struct MaxScanLine {
    uint8_t bits;
    // Bits 0-4: a memory row's last row scan.
    constexpr uint32_t last_row_scan() const { return bits & 0x1Fu; }
    // Bit 7: every scan line shown twice.
    constexpr bool scan_doubling() const { return (bits & 0x80) != 0; }
};

// 0Ah cursor start.
struct CursorStart {
    uint8_t bits;
    // Bits 0-4: the cursor's first row scan.
    constexpr uint32_t first_row() const { return bits & 0x1Fu; }
    // Bit 5: no cursor.
    constexpr bool cursor_off() const { return (bits & 0x20) != 0; }
};

// 0Bh cursor end, bits 0-4: the cursor's last row scan.
struct CursorEnd {
    uint8_t bits;
    constexpr uint32_t last_row() const { return bits & 0x1Fu; }
};

// 11h vertical retrace end.
struct RetraceEnd {
    uint8_t bits;
    // Bits 0-3: the retrace ends when the line counter's low four bits match these.
    constexpr uint32_t end_low_bits() const { return bits & 0x0Fu; }
    // Bit 7: registers 0-7 refuse writes (but the overflow's line compare bit).
    constexpr bool protects_timing() const { return (bits & 0x80) != 0; }
    constexpr uint8_t unprotected() const { return bits & 0x7F; }
};

// 14h underline location.
struct Underline {
    uint8_t bits;
    // Bits 0-4: the row scan the underline attribute lights.
    constexpr uint32_t row() const { return bits & 0x1Fu; }
    // Bit 5: the character counter advances every fourth character.
    constexpr bool count_by_4() const { return (bits & 0x20) != 0; }
    // Bit 6: doubleword addressing.
    constexpr bool doubleword() const { return (bits & 0x40) != 0; }
};

// 17h CRTC mode control.
struct ModeControl {
    uint8_t bits;
    // Bits 0 and 1 clear: row scan bits 0 and 1 stand in for address bits 13 and 14 (the
    // CGA-style interleave). The address bits replaced.
    constexpr uint32_t row_scan_address_bits() const {
        return ((bits & 0x01) ? 0u : 0x2000u) | ((bits & 0x02) ? 0u : 0x4000u);
    }
    // Bit 2: the vertical counter counts every second scan line.
    constexpr bool line_divide_by_2() const { return (bits & 0x04) != 0; }
    // Bit 3: the character counter advances every second character.
    constexpr bool count_by_2() const { return (bits & 0x08) != 0; }
    // Bit 5: word addressing wraps counter bit 15 into address bit 0, else bit 13.
    constexpr uint32_t word_wrap_bit() const { return (bits & 0x20) ? 15u : 13u; }
    // Bit 6: byte addressing, else word addressing.
    constexpr bool byte_mode() const { return (bits & 0x40) != 0; }
};
}  // namespace crtc

namespace gc {
inline constexpr uint8_t set_reset = 0x00, enable_set_reset = 0x01, colour_compare = 0x02,
                         rotate = 0x03, read_map = 0x04, mode = 0x05, misc = 0x06,
                         colour_dont_care = 0x07, bit_mask = 0x08;
inline constexpr int count = 9;
inline constexpr uint8_t index_bits = 0x0F;

// How written data meets the latches.
enum class Function : uint8_t { copy, and_latches, or_latches, xor_latches };

// 03h data rotate.
struct Rotate {
    uint8_t bits;
    // Bits 0-2: how far a processor byte rotates right before use.
    constexpr uint8_t count() const { return bits & 7; }
    // Bits 3-4: the logical function.
    constexpr Function function() const { return static_cast<Function>((bits >> 3) & 3); }
    static constexpr uint8_t of(Function function) {
        return static_cast<uint8_t>(static_cast<uint8_t>(function) << 3);
    }
};

// 04h read map select, bits 0-1: the plane read mode 0 reads.
struct ReadMap {
    uint8_t bits;
    constexpr uint8_t plane() const { return bits & 3; }
};

// How the serializer turns a cell's four plane bytes into dots.
enum class Shift : uint8_t { planar, interleaved, colour256 };

// 05h graphics mode.
struct Mode {
    uint8_t bits;
    // Bits 0-1: write mode 0-3.
    constexpr uint8_t write_mode() const { return bits & 3; }
    constexpr uint8_t with_write_mode(uint8_t write_mode) const {
        return static_cast<uint8_t>((bits & ~3) | (write_mode & 3));
    }
    // Bit 3: read mode 1, colour compare.
    constexpr bool compare_reads() const { return (bits & 0x08) != 0; }
    // Bit 4: odd/even reads.
    constexpr bool odd_even_reads() const { return (bits & 0x10) != 0; }
    // Bit 6: 256-colour shift, the nibbles in turn; else bit 5: interleaved 2-bit pixels;
    // else a bit of each plane per dot.
    constexpr Shift shift() const {
        return (bits & 0x40)   ? Shift::colour256
               : (bits & 0x20) ? Shift::interleaved
                               : Shift::planar;
    }
};

// 06h miscellaneous, bits 2-3: the memory map (A0000h 128 KB, A0000h, B0000h, B8000h).
struct Misc {
    uint8_t bits;
    constexpr int memory_map() const { return (bits >> 2) & 3; }
};
}  // namespace gc

namespace ac {
inline constexpr uint8_t mode_control = 0x10, overscan = 0x11, plane_enable = 0x12, panning = 0x13,
                         colour_select = 0x14;
inline constexpr int count = 21;
inline constexpr uint8_t index_bits = 0x3F;
inline constexpr uint8_t palette_source = 0x20;

// The index written at 3C0h.
struct Index {
    uint8_t bits;
    // Bits 0-4: the register 3C0h and 3C1h reach.
    constexpr uint8_t index() const { return bits & 0x1F; }
    // Bit 5: the palette is in use; clear, the display shows the overscan colour.
    constexpr bool palette_source() const { return (bits & ac::palette_source) != 0; }
};

// 00h-0Fh palette.
struct PaletteEntry {
    uint8_t bits;
    // Bits 0-5: the DAC index of an attribute colour.
    constexpr uint8_t colour() const { return bits & 0x3F; }
    // Bits 0-3: a 256-colour pixel's half.
    constexpr uint8_t low_nibble() const { return bits & 0x0F; }
};

// 10h attribute mode control.
struct ModeControl {
    uint8_t bits;
    // Bit 0: graphics, else text.
    constexpr bool graphics() const { return (bits & 0x01) != 0; }
    // Bit 2: line graphics characters C0h-DFh repeat their eighth column in the ninth.
    constexpr bool line_graphics() const { return (bits & 0x04) != 0; }
    // Bit 3: attribute bit 7 blinks the character rather than brightening the background.
    constexpr bool blink() const { return (bits & 0x08) != 0; }
    // Bit 6: 8-bit pixels of two dots.
    constexpr bool eight_bit_pixels() const { return (bits & 0x40) != 0; }
    // Bit 7: colour bits 5-4 come from the colour select register, not the palette.
    constexpr bool select_bits_54() const { return (bits & 0x80) != 0; }
};

// 11h overscan: the DAC index of the border, and of the whole display with the palette off.

// 13h horizontal panning, bits 0-3.
struct Panning {
    uint8_t bits;
    constexpr int pan() const { return bits & 0x0F; }
};

// 14h colour select: colour bits 5-4 (bits 1-0) and 7-6 (bits 3-2), each in place.
struct ColourSelect {
    uint8_t bits;
    constexpr uint8_t bits_54() const { return static_cast<uint8_t>((bits & 0x03) << 4); }
    constexpr uint8_t bits_76() const { return static_cast<uint8_t>((bits & 0x0C) << 4); }
};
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
    uint8_t ac_index = 0;
    bool ac_expects_data = false;  // the 3C0h flip-flop
    std::array<uint8_t, ac::count> ac{};

    constexpr MiscOutput misc() const { return {misc_output}; }

    constexpr seq::ClockingMode seq_clocking_mode() const { return {seq[seq::clocking_mode]}; }
    constexpr PlaneBits seq_map_mask() const { return {seq[seq::map_mask]}; }
    constexpr seq::CharacterMap seq_character_map() const { return {seq[seq::character_map]}; }
    constexpr seq::MemoryMode seq_memory_mode() const { return {seq[seq::memory_mode]}; }

    constexpr crtc::Overflow crtc_overflow() const { return {crtc[crtc::overflow]}; }
    constexpr crtc::PresetRowScan crtc_preset_row_scan() const {
        return {crtc[crtc::preset_row_scan]};
    }
    constexpr crtc::MaxScanLine crtc_max_scan_line() const { return {crtc[crtc::max_scan_line]}; }
    constexpr crtc::CursorStart crtc_cursor_start() const { return {crtc[crtc::cursor_start]}; }
    constexpr crtc::CursorEnd crtc_cursor_end() const { return {crtc[crtc::cursor_end]}; }
    constexpr crtc::RetraceEnd crtc_retrace_end() const { return {crtc[crtc::retrace_end]}; }
    constexpr crtc::Underline crtc_underline() const { return {crtc[crtc::underline]}; }
    constexpr crtc::ModeControl crtc_mode_control() const { return {crtc[crtc::mode_control]}; }
    // Values wider than a register: a high and a low byte, or eight bits and overflow bits.
    constexpr uint32_t start_address() const { return wide(crtc::start_high, crtc::start_low); }
    constexpr uint32_t cursor_location() const { return wide(crtc::cursor_high, crtc::cursor_low); }
    constexpr uint32_t vertical_total() const { return ten_bits(crtc::vertical_total, 0, 5); }
    constexpr uint32_t vertical_display_end() const { return ten_bits(crtc::display_end, 1, 6); }
    constexpr uint32_t vertical_retrace_start() const {
        return ten_bits(crtc::retrace_start, 2, 7);
    }
    // Bit 8 in overflow bit 4, bit 9 in maximum scan line bit 6.
    constexpr uint32_t line_compare() const {
        return crtc[crtc::line_compare] | ((crtc[crtc::overflow] & 0x10u) << 4) |
               ((crtc[crtc::max_scan_line] & 0x40u) << 3);
    }

    constexpr PlaneBits gc_set_reset() const { return {gc[gc::set_reset]}; }
    constexpr PlaneBits gc_enable_set_reset() const { return {gc[gc::enable_set_reset]}; }
    constexpr PlaneBits gc_colour_compare() const { return {gc[gc::colour_compare]}; }
    constexpr gc::Rotate gc_rotate() const { return {gc[gc::rotate]}; }
    constexpr gc::ReadMap gc_read_map() const { return {gc[gc::read_map]}; }
    constexpr gc::Mode gc_mode() const { return {gc[gc::mode]}; }
    constexpr gc::Misc gc_misc() const { return {gc[gc::misc]}; }
    constexpr PlaneBits gc_colour_dont_care() const { return {gc[gc::colour_dont_care]}; }

    constexpr ac::Index attribute_index() const { return {ac_index}; }
    constexpr ac::PaletteEntry ac_palette(std::size_t colour) const { return {ac[colour]}; }
    constexpr ac::ModeControl ac_mode_control() const { return {ac[ac::mode_control]}; }
    constexpr uint8_t ac_overscan() const { return ac[ac::overscan]; }
    constexpr PlaneBits ac_plane_enable() const { return {ac[ac::plane_enable]}; }
    constexpr ac::Panning ac_panning() const { return {ac[ac::panning]}; }
    constexpr ac::ColourSelect ac_colour_select() const { return {ac[ac::colour_select]}; }

  private:
    constexpr uint32_t wide(uint8_t high, uint8_t low) const {
        return (uint32_t{crtc[high]} << 8) | crtc[low];
    }
    constexpr uint32_t ten_bits(uint8_t low, int bit8, int bit9) const {
        const uint8_t overflow = crtc[crtc::overflow];
        return crtc[low] | (((overflow >> bit8) & 1u) << 8) | (((overflow >> bit9) & 1u) << 9);
    }
};

}  // namespace pc
