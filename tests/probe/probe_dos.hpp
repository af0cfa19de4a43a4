#pragma once
// The probes report through the DOS console and end through DOS, as the programs do.
#include <cstdint>
#include <string_view>

void console_write(std::string_view text);
void console_write_number(uint64_t number);
void console_write_hex_byte(uint8_t byte);
[[noreturn]] void dos_exit(uint8_t code);
