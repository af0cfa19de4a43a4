#pragma once
// What a PC keyboard sends to the controller (scan-code set 1) for the keys SDL reports.
#include <SDL_scancode.h>

#include "host/key_codes.hpp"

namespace host {

// SDL numbers its scancodes by the USB usages the key table is keyed by.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 && SDL_SCANCODE_F12 == 0x45 &&
              SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_RCTRL == 0xE4);

// The bytes for `key` going down (`pressed`) or up, in the order the keyboard sends them.
inline ScanBytes scan_code_bytes(SDL_Scancode key, bool pressed) {
    return scan_bytes_for_usage(static_cast<int>(key), pressed);
}

}  // namespace host
