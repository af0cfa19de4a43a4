#pragma once
// The BIOS keyboard interrupt handler: a make code from the controller becomes a scan code /
// character word in the type-ahead buffer of the BIOS data area.
#include <cstdint>

#include "pc/system_memory.hpp"

namespace pc {

void bios_keyboard_reset(SystemMemory& memory);
void bios_keyboard_interrupt(SystemMemory& memory, uint8_t scan_code);

}  // namespace pc
