#pragma once
// A recording stand-in for the screen operations, linked into the in-process tests instead of
// the emulated PC: it logs port, mode and interrupt calls, keeps the DAC and video memory, and
// serves a key script and a font chosen by the test.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fake_screen {

using FontRow = uint8_t (*)(int16_t code, uint16_t row);

struct State {
    // Every call in order: "cli", "mode 13", "outw 3C4 0604", "in 3D5", "dac", "font", "key",
    // "retrace", "word", ...
    std::vector<std::string> log;
    std::array<std::array<uint8_t, 3>, 256> dac{};
    std::vector<uint8_t> dac_order;  // indices in load order
    std::array<uint8_t, 65536> video{};
    uint8_t crtc_max_scan_line = 0x41;  // mode 13h's value
    // Port 60h: the n-th read returns keys[n - 1]; the last entry repeats.
    std::vector<uint8_t> keys{0x00};
    uint64_t key_reads = 0;
    FontRow font = nullptr;  // nullptr: every row blank
    std::vector<int16_t> font_codes;
};

State& state();
void reset();  // a fresh State

}  // namespace fake_screen
