#include "plots/mandala/mandala.hpp"

#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "plots/keyboard.hpp"

namespace mandala {

DOSVGA_GLOBAL int16_t i;
DOSVGA_GLOBAL int16_t j;
DOSVGA_GLOBAL uint16_t colour;
DOSVGA_GLOBAL uint16_t quit_flag;
DOSVGA_GLOBAL Real6 scale;

namespace {

constexpr int16_t centre_x = 150;
constexpr int16_t centre_y = 100;
constexpr uint16_t row_length = 320;

void write_pixel(int x, int y, uint16_t value) {
    const auto row_start = static_cast<uint16_t>(static_cast<uint16_t>(y) * row_length);
    const auto offset = static_cast<uint16_t>(row_start + static_cast<uint16_t>(x));
    screen::VideoWindow.write_byte(offset, static_cast<uint8_t>(value));
}

void step() {
    const int32_t p = static_cast<int16_t>(i * j);  // the low 16 bits, signed
    const Real6 v = real_div(real_from_long(p), scale);
    const Real6 w = real_sin(v);
    colour = real_compare(w, threshold) == RealOrder::greater ? inside_colour : outside_colour;
    if (screen::read_key_port() == plots::esc_make_code) {
        quit_flag = 1;
    }
    write_pixel(centre_x + i, centre_y + j, colour);
    write_pixel(centre_x + i, centre_y - j, colour);
    write_pixel(centre_x - i, centre_y + j, colour);
    write_pixel(centre_x - i, centre_y - j, colour);
    write_pixel(centre_x + j, centre_y + i, colour);
    write_pixel(centre_x + j, centre_y - i, colour);
    write_pixel(centre_x - j, centre_y + i, colour);
    write_pixel(centre_x - j, centre_y - i, colour);
}

}  // namespace

void draw_passes() {
    quit_flag = 0;
    scale = start_scale;
    for (;;) {
        for (i = -50; i <= 0; ++i) {
            for (j = i; j <= 0; ++j) {
                step();
            }
        }
        scale = real_mul(scale, scale_factor);
        if (quit_flag == 1) {
            return;
        }
    }
}

}  // namespace mandala
