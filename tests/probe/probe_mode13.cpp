// Mode 13h: pixel (x, y) = (x + 2y) mod 256, DAC entry 1 reloaded, then text mode, a console
// line and exit code 7.
#include "common/program.hpp"
#include "common/screen/screen.hpp"
#include "tests/probe/probe_dos.hpp"

void program_main() {
    screen::select_video_mode(0x13);
    for (uint16_t y = 0; y < 200; ++y) {
        for (uint16_t x = 0; x < 320; ++x) {
            screen::VideoWindow.write_byte(static_cast<uint16_t>(y * 320 + x),
                                           static_cast<uint8_t>(x + 2 * y));
        }
    }
    screen::load_dac_entry(1, 63, 32, 1);
    screen::select_video_mode(0x03);
    console_write("probe\r\n");
    dos_exit(7);
}
