/*
 * Checks the bytes a key sends on press and release, first against a table of expected sequences,
 * then by sweeping the whole SDL scancode range and tallying the single-byte codes. Both tests
 * compare vectors cut to the count of valid bytes.
 */
#include "host/window/scan_codes.hpp"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> bytes(SDL_Scancode key, bool pressed) {
    const host::ScanBytes s = host::scan_code_bytes(key, pressed);
    return {s.bytes.begin(), s.bytes.begin() + s.count};
}

using Bytes = std::vector<uint8_t>;

TEST(ScanCodes, MakeAndBreakOfOrdinaryAndExtendedKeys) {
    struct Case {
        SDL_Scancode key;
        Bytes make, brk;
    };
    // A break code is the make code with bit 7 set, 1Eh becoming 9Eh, while an E0h prefix stays
    // unchanged. Pause sends everything on the press and nothing on release.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
        {SDL_SCANCODE_F13, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytes(c.key, true), c.make) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(bytes(c.key, false), c.brk) << SDL_GetScancodeName(c.key);
    }
}

TEST(ScanCodes, EveryCodeOfTheMainBlockIsUsedOnce) {
    // The 83 codes 01h-53h of the original keyboard each belong to exactly one key.
    int seen[0x54] = {};
    for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
        if (k == SDL_SCANCODE_NONUSHASH) continue;  // shares the backslash position
        const Bytes b = bytes(static_cast<SDL_Scancode>(k), true);
        // The size test keeps prefixed keys out, so Up (E0h 48h) does not count against keypad 8
        // (48h); the bound keeps F12 (58h) from indexing past the array.
        if (b.size() == 1 && b[0] < 0x54) ++seen[b[0]];
    }
    for (int code = 1; code < 0x54; ++code) {
        EXPECT_EQ(seen[code], 1) << std::hex << code;
    }
}

}  // namespace
