#pragma once
// What a PC keyboard sends to the controller (scan-code set 1) for the keys SDL reports.
#include <SDL_scancode.h>

#include "host/key_codes.hpp"

namespace host {

// The bytes for `key` going down (`pressed`) or up, in the order the keyboard sends them.
inline ScanBytes scan_code_bytes(SDL_Scancode key, bool pressed) {
    // SDL numbers its scancodes by the USB usages the key table is keyed by.
    return scan_bytes_for_usage(static_cast<int>(key), pressed);
}

}  // namespace host
