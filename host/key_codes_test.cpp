#include "host/key_codes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const host::ScanBytes& s) {
    return {s.bytes.begin(), s.bytes.begin() + s.count};
}

TEST(KeyCodes, DomCodesGiveTheSameBytesAsTheirUsages) {
    struct Case {
        const char* dom_code;
        int usage;
        Bytes make, brk;
    };
    const Case cases[] = {
        {"Escape", 0x29, {0x01}, {0x81}},
        {"KeyA", 0x04, {0x1E}, {0x9E}},
        {"Enter", 0x28, {0x1C}, {0x9C}},
        {"F12", 0x45, {0x58}, {0xD8}},
        {"Backslash", 0x31, {0x2B}, {0xAB}},
        {"IntlBackslash", 0x64, {0x56}, {0xD6}},
        {"Numpad8", 0x60, {0x48}, {0xC8}},
        {"ArrowUp", 0x52, {0xE0, 0x48}, {0xE0, 0xC8}},
        {"NumpadEnter", 0x58, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {"NumpadDivide", 0x54, {0xE0, 0x35}, {0xE0, 0xB5}},
        {"ControlRight", 0xE4, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {"MetaLeft", 0xE3, {0xE0, 0x5B}, {0xE0, 0xDB}},
        {"PrintScreen", 0x46, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {"Pause", 0x48, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
    };
    for (const Case& c : cases) {
        for (const bool pressed : {true, false}) {
            const Bytes& expected = pressed ? c.make : c.brk;
            EXPECT_EQ(bytes(host::scan_bytes_for_dom_code(c.dom_code, pressed)), expected)
                << c.dom_code << (pressed ? " down" : " up");
            EXPECT_EQ(bytes(host::scan_bytes_for_usage(c.usage, pressed)), expected)
                << c.dom_code << (pressed ? " down" : " up");
        }
    }
}

TEST(KeyCodes, KeysThePcKeyboardLacksSendNothing) {
    for (const char* code : {"F13", "AudioVolumeUp", "", "keya", "Escape2"}) {
        EXPECT_EQ(host::scan_bytes_for_dom_code(code, true).count, 0) << code;
    }
    EXPECT_EQ(host::scan_bytes_for_usage(0x68, true).count, 0);  // F13
}

TEST(KeyCodes, EveryCodeOfTheMainBlockIsUsedOnce) {
    // The 83 codes 01h-53h of the original keyboard each belong to exactly one key.
    constexpr int non_us_hash = 0x32;  // shares the backslash position
    int seen[0x54] = {};
    for (int usage = 0; usage < 0x100; ++usage) {
        if (usage == non_us_hash) continue;
        const Bytes b = bytes(host::scan_bytes_for_usage(usage, true));
        if (b.size() == 1 && b[0] < 0x54) ++seen[b[0]];
    }
    for (int code = 1; code < 0x54; ++code) {
        EXPECT_EQ(seen[code], 1) << std::hex << code;
    }
}

}  // namespace
