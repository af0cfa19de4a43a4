#pragma once
// What a PC keyboard sends to the controller (scan-code set 1) for the keys SDL reports.
#include <SDL_scancode.h>

#include <array>
#include <cstdint>

namespace host {

struct ScanBytes {
    std::array<uint8_t, 6> bytes{};
    int count = 0;  // 0: the 101-key keyboard has no such key, or it sends nothing here
};

// The bytes for `key` going down (`pressed`) or up, in the order the keyboard sends them.
ScanBytes scan_code_bytes(SDL_Scancode key, bool pressed);

}  // namespace host
