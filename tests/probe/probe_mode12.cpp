// Mode 12h through the BIOS: colour (x / 40 + y / 30) mod 16, left in graphics mode.
#include "common/program.hpp"
#include "common/screen/screen.hpp"

void program_main() {
    screen::select_video_mode(0x12);
    for (uint16_t y = 0; y < 480; ++y) {
        for (uint16_t x = 0; x < 640; ++x) {
            screen::bios_pixel(x, y, static_cast<uint8_t>((x / 40 + y / 30) & 15));
        }
    }
}
