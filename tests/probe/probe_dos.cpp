#include "tests/probe/probe_dos.hpp"

#include <string>

#include "pc/machine.hpp"

void console_write(std::string_view text) {
    for (const char c : text) pc::the_pc().dos_console_out(static_cast<uint8_t>(c));
}

void console_write_number(uint64_t number) {
    console_write(std::to_string(number));
}

void console_write_hex_byte(uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const char text[] = {digits[byte >> 4], digits[byte & 15]};
    console_write(std::string_view(text, 2));
}

void dos_exit(uint8_t code) {
    pc::the_pc().dos_terminate(code);
}
