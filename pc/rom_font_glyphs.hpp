#pragma once
// The character shapes of the machine's 8 x 8 ROM font, drawn for this machine.
#include <array>
#include <cstdint>

namespace pc {

extern const std::array<std::array<uint8_t, 8>, 128> rom_font_glyphs;  // [code][row], bit 7 left

}  // namespace pc
