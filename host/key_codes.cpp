#include "host/key_codes.hpp"

#include <algorithm>
#include <initializer_list>

namespace host {
namespace {

struct Key {
    const char* dom_code;  // null: the DOM has no name of its own for it
    int usage;
    uint16_t code;
};

constexpr Key keys[] = {
    {"Escape", 0x29, esc_make_code},
    {"Digit1", 0x1E, 0x02},
    {"Digit2", 0x1F, 0x03},
    {"Digit3", 0x20, 0x04},
    {"Digit4", 0x21, 0x05},
    {"Digit5", 0x22, 0x06},
    {"Digit6", 0x23, 0x07},
    {"Digit7", 0x24, 0x08},
    {"Digit8", 0x25, 0x09},
    {"Digit9", 0x26, 0x0A},
    {"Digit0", 0x27, 0x0B},
    {"Minus", 0x2D, 0x0C},
    {"Equal", 0x2E, 0x0D},
    {"Backspace", 0x2A, 0x0E},
    {"Tab", 0x2B, 0x0F},
    {"KeyQ", 0x14, 0x10},
    {"KeyW", 0x1A, 0x11},
    {"KeyE", 0x08, 0x12},
    {"KeyR", 0x15, 0x13},
    {"KeyT", 0x17, 0x14},
    {"KeyY", 0x1C, 0x15},
    {"KeyU", 0x18, 0x16},
    {"KeyI", 0x0C, 0x17},
    {"KeyO", 0x12, 0x18},
    {"KeyP", 0x13, 0x19},
    {"BracketLeft", 0x2F, 0x1A},
    {"BracketRight", 0x30, 0x1B},
    {"Enter", 0x28, 0x1C},
    {"ControlLeft", 0xE0, 0x1D},
    {"KeyA", 0x04, 0x1E},
    {"KeyS", 0x16, 0x1F},
    {"KeyD", 0x07, 0x20},
    {"KeyF", 0x09, 0x21},
    {"KeyG", 0x0A, 0x22},
    {"KeyH", 0x0B, 0x23},
    {"KeyJ", 0x0D, 0x24},
    {"KeyK", 0x0E, 0x25},
    {"KeyL", 0x0F, 0x26},
    {"Semicolon", 0x33, 0x27},
    {"Quote", 0x34, 0x28},
    {"Backquote", 0x35, 0x29},
    {"ShiftLeft", 0xE1, 0x2A},
    {"Backslash", 0x31, 0x2B},
    {nullptr, 0x32, 0x2B},  // the ISO keyboard's key beside Enter, at the backslash position
    {"KeyZ", 0x1D, 0x2C},
    {"KeyX", 0x1B, 0x2D},
    {"KeyC", 0x06, 0x2E},
    {"KeyV", 0x19, 0x2F},
    {"KeyB", 0x05, 0x30},
    {"KeyN", 0x11, 0x31},
    {"KeyM", 0x10, 0x32},
    {"Comma", 0x36, 0x33},
    {"Period", 0x37, 0x34},
    {"Slash", 0x38, 0x35},
    {"ShiftRight", 0xE5, 0x36},
    {"NumpadMultiply", 0x55, 0x37},
    {"AltLeft", 0xE2, 0x38},
    {"Space", 0x2C, 0x39},
    {"CapsLock", 0x39, 0x3A},
    {"F1", 0x3A, 0x3B},
    {"F2", 0x3B, 0x3C},
    {"F3", 0x3C, 0x3D},
    {"F4", 0x3D, 0x3E},
    {"F5", 0x3E, 0x3F},
    {"F6", 0x3F, 0x40},
    {"F7", 0x40, 0x41},
    {"F8", 0x41, 0x42},
    {"F9", 0x42, 0x43},
    {"F10", 0x43, 0x44},
    {"NumLock", 0x53, 0x45},
    {"ScrollLock", 0x47, 0x46},
    {"Numpad7", 0x5F, 0x47},
    {"Numpad8", 0x60, 0x48},
    {"Numpad9", 0x61, 0x49},
    {"NumpadSubtract", 0x56, 0x4A},
    {"Numpad4", 0x5C, 0x4B},
    {"Numpad5", 0x5D, 0x4C},
    {"Numpad6", 0x5E, 0x4D},
    {"NumpadAdd", 0x57, 0x4E},
    {"Numpad1", 0x59, 0x4F},
    {"Numpad2", 0x5A, 0x50},
    {"Numpad3", 0x5B, 0x51},
    {"Numpad0", 0x62, 0x52},
    {"NumpadDecimal", 0x63, 0x53},
    {"IntlBackslash", 0x64, 0x56},
    {"F11", 0x44, 0x57},
    {"F12", 0x45, 0x58},
    {"NumpadEnter", 0x58, extended_key | 0x1C},
    {"ControlRight", 0xE4, extended_key | 0x1D},
    {"NumpadDivide", 0x54, extended_key | 0x35},
    {"AltRight", 0xE6, extended_key | 0x38},
    {"Home", 0x4A, extended_key | 0x47},
    {"ArrowUp", 0x52, extended_key | 0x48},
    {"PageUp", 0x4B, extended_key | 0x49},
    {"ArrowLeft", 0x50, extended_key | 0x4B},
    {"ArrowRight", 0x4F, extended_key | 0x4D},
    {"End", 0x4D, extended_key | 0x4F},
    {"ArrowDown", 0x51, extended_key | 0x50},
    {"PageDown", 0x4E, extended_key | 0x51},
    {"Insert", 0x49, extended_key | 0x52},
    {"Delete", 0x4C, extended_key | 0x53},
    {"MetaLeft", 0xE3, extended_key | 0x5B},
    {"MetaRight", 0xE7, extended_key | 0x5C},
    {"ContextMenu", 0x65, extended_key | 0x5D},
};

constexpr int usage_print_screen = 0x46;
constexpr int usage_pause = 0x48;

ScanBytes sequence(std::initializer_list<uint8_t> bytes) {
    ScanBytes s;
    std::copy(bytes.begin(), bytes.end(), s.bytes.begin());
    s.count = static_cast<int>(bytes.size());
    return s;
}

ScanBytes key_bytes(const Key* key, bool pressed) {
    return key == std::end(keys) ? ScanBytes{} : make_break_bytes(key->code, pressed);
}

// Print Screen sends a fake shift around its code; Pause sends its whole sequence on the way
// down and nothing on the way up.
ScanBytes print_screen_bytes(bool pressed) {
    return pressed ? sequence({0xE0, 0x2A, 0xE0, 0x37}) : sequence({0xE0, 0xB7, 0xE0, 0xAA});
}

ScanBytes pause_bytes(bool pressed) {
    return pressed ? sequence({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) : ScanBytes{};
}

}  // namespace

ScanBytes make_break_bytes(uint16_t code, bool pressed) {
    const auto byte = static_cast<uint8_t>((code & 0x7F) | (pressed ? 0x00 : 0x80));
    return (code & extended_key) != 0 ? sequence({0xE0, byte}) : sequence({byte});
}

ScanBytes scan_bytes_for_usage(int usage, bool pressed) {
    if (usage == usage_print_screen) return print_screen_bytes(pressed);
    if (usage == usage_pause) return pause_bytes(pressed);
    return key_bytes(std::find_if(std::begin(keys), std::end(keys),
                                  [usage](const Key& k) { return k.usage == usage; }),
                     pressed);
}

ScanBytes scan_bytes_for_dom_code(std::string_view code, bool pressed) {
    if (code == "PrintScreen") return print_screen_bytes(pressed);
    if (code == "Pause") return pause_bytes(pressed);
    return key_bytes(
        std::find_if(std::begin(keys), std::end(keys),
                     [code](const Key& k) { return k.dom_code != nullptr && k.dom_code == code; }),
        pressed);
}

}  // namespace host
