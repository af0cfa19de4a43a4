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

constexpr sinemap::Placement column{real_integer(170), real_integer(300)};
constexpr sinemap::Placement row{real_integer(210), real_integer(210)};
constexpr uint8_t white = 15;

// The low 16 bits of the placed value: a column of -40 reaches the BIOS as 65,496.
int16_t placed(Real6 value, sinemap::Placement placement) {
    return static_cast<int16_t>(sinemap::place(value, placement));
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
        x = placed(a, column);
        y = placed(c, row);
        screen::bios_pixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), white);
        if (probe != nullptr) {
            probe(x, y);
        }
        t = real_add(t, dt);
    } while (screen::read_key_port() != plots::esc_make_code);
}

}  // namespace sinetrail
