#pragma once
// The one table of keys a 101/102-key PC keyboard has, each with the scan-code set 1 bytes it
// sends and the names the hosts know it by: the USB usage that SDL's scancodes are numbered
// by (the window) and the DOM KeyboardEvent.code (the web page).
#include <array>
#include <cstdint>
#include <string_view>

namespace host {

struct ScanBytes {
    std::array<uint8_t, 6> bytes{};
    int count = 0;  // 0: the 101-key keyboard has no such key, or it sends nothing here
};

// A key's set 1 make code; an extended key's carries this bit and goes behind an E0h prefix.
inline constexpr uint16_t extended_key = 0x100;
inline constexpr uint8_t esc_make_code = 0x01;
// The left-hand modifiers, which a terminal's Ctrl, Alt and Shift are sent as.
inline constexpr uint8_t left_ctrl_make_code = 0x1D;
inline constexpr uint8_t left_alt_make_code = 0x38;
inline constexpr uint8_t left_shift_make_code = 0x2A;

// What the key with make code `code` sends going down (`pressed`) or up: the make code, or
// the break code (bit 7 set), each behind E0h for an extended key.
ScanBytes make_break_bytes(uint16_t code, bool pressed);

// USB HID keyboard usages (page 07h), which are also SDL's scancode numbers.
ScanBytes scan_bytes_for_usage(int usage, bool pressed);
// KeyboardEvent.code names ("KeyA", "ArrowUp", "NumpadEnter", ...).
ScanBytes scan_bytes_for_dom_code(std::string_view code, bool pressed);

}  // namespace host
