// Spins on the key port in text mode; each change after the first read prints "READ:BYTE",
// and Esc (01h) ends it.
#include "common/program.hpp"
#include "common/screen/screen.hpp"
#include "tests/probe/probe_dos.hpp"

void program_main() {
    uint8_t last = screen::read_key_port();
    for (uint64_t read = 2; last != 0x01; ++read) {
        const uint8_t key = screen::read_key_port();
        if (key != last) {
            console_write_number(read);
            console_write(":");
            console_write_hex_byte(key);
            console_write("\r\n");
            last = key;
        }
    }
}
