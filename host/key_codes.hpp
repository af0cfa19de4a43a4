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

// USB HID keyboard usages (page 07h), which are also SDL's scancode numbers.
ScanBytes scan_bytes_for_usage(int usage, bool pressed);
// KeyboardEvent.code names ("KeyA", "ArrowUp", "NumpadEnter", ...).
ScanBytes scan_bytes_for_dom_code(std::string_view code, bool pressed);

}  // namespace host
