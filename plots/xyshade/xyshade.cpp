#include "plots/xyshade/xyshade.hpp"

#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "plots/keyboard.hpp"

namespace xyshade {

DOSVGA_GLOBAL uint16_t x;
DOSVGA_GLOBAL uint16_t y;
DOSVGA_GLOBAL uint8_t shade;

bool draw_shading() {
    for (y = 0; y < rows; ++y) {
        for (x = 0; x < columns; ++x) {
            shade = shade_of(x, y);
            if (screen::read_key_port() == plots::esc_make_code) {
                return false;
            }
            screen::bios_pixel(x, y, shade);
        }
    }
    return true;
}

void wait_for_esc() {
    while (screen::read_key_port() != plots::esc_make_code) {
    }
}

}  // namespace xyshade
