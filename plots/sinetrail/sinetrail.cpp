#include "plots/sinetrail/sinetrail.hpp"

#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "plots/keyboard.hpp"
#include "plots/sinemap/sinemap.hpp"

namespace sinetrail {

DOSVGA_GLOBAL int16_t x;
DOSVGA_GLOBAL int16_t y;
DOSVGA_GLOBAL Real6 dt;

namespace {

constexpr Real6 column_scale = real_integer(170);
constexpr Real6 column_shift = real_integer(300);
constexpr Real6 row_scale = real_integer(210);
constexpr Real6 row_shift = real_integer(210);
constexpr uint8_t white = 15;

// Low 16 bits of the rounded value: a column of -40 reaches the BIOS as 65,496.
int16_t scaled(Real6 value, Real6 scale, Real6 shift) {
    return static_cast<int16_t>(round_to_long(real_add(real_mul(value, scale), shift)));
}

}  // namespace

void plot_trail(PointProbe probe) {
    using namespace sinemap;
    b = start_b;
    d = start_d;
    t = start_t;
    dt = step_t;
    do {
        sine_map_step();
        x = scaled(a, column_scale, column_shift);
        y = scaled(c, row_scale, row_shift);
        screen::bios_pixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), white);
        if (probe != nullptr) {
            probe(x, y);
        }
        t = real_add(t, dt);
    } while (screen::read_key_port() != plots::esc_make_code);
}

}  // namespace sinetrail
