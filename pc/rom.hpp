#pragma once
// What the system ROM holds: the 8x8 character font for codes 0-127 at F000:FA6E and the
// BIOS's do-nothing interrupt handler; and the power-on interrupt vector table.
#include <cstdint>

#include "pc/system_memory.hpp"

namespace pc {

inline constexpr uint16_t rom_segment = 0xF000;
inline constexpr uint16_t rom_font_offset = 0xFA6E;

void load_rom(SystemMemory& memory);
void load_power_on_vectors(SystemMemory& memory);

}  // namespace pc
