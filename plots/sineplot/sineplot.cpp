#include "plots/sineplot/sineplot.hpp"

#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "plots/sinemap/sinemap.hpp"

namespace sineplot {

DOSVGA_GLOBAL Real6 dt;

namespace {

constexpr Real6 colour_factor = real_integer(1500);
constexpr sinemap::Placement column{real_integer(1100), real_integer(110)};
constexpr sinemap::Placement row{real_integer(150), real_integer(100)};
constexpr int32_t row_length = 320;

// Low 8 bits of the rounded value, two's complement.
uint8_t colour_of(Real6 parameter) {
    return static_cast<uint8_t>(
        static_cast<uint32_t>(round_to_long(real_mul(parameter, colour_factor))));
}

// The sum is formed in 32-bit two's complement and wraps; only its low 16 bits address memory.
uint16_t video_offset(int32_t x, int32_t y) {
    const uint32_t sum = static_cast<uint32_t>(long_mul(y, row_length)) + static_cast<uint32_t>(x);
    return static_cast<uint16_t>(sum);
}

}  // namespace

void plot_sine_map(PointProbe probe) {
    using namespace sinemap;
    b = random_real();
    d = random_real();
    t = start_t;
    dt = step_t;
    do {
        sine_map_step();
        Point point{};
        point.colour = colour_of(t);
        point.x = place(a, column);
        point.y = place(c, row);
        point.offset = video_offset(point.x, point.y);
        screen::VideoWindow.write_byte(point.offset, point.colour);
        if (probe != nullptr) {
            probe(point);
        }
        t = real_add(t, dt);
    } while (real_compare(t, end_t) == RealOrder::less);
}

}  // namespace sineplot
