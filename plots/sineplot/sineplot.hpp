#pragma once
// The sine-map plotter on the 320 x 200 256-colour screen.
#include <cstdint>

#include "common/runtime/real6.hpp"

namespace sineplot {

inline constexpr Real6 start_t = real_decimal("-7.287");
inline constexpr Real6 step_t = real_decimal("0.000008");
inline constexpr Real6 end_t = real_decimal("-7.2739");

// One plotted point, as the iteration computes it.
struct Point {
    int32_t x;
    int32_t y;
    uint16_t offset;  // (y * 320 + x) modulo 65,536
    uint8_t colour;
};

// Sees every point just after its byte went to the screen (tests and tools only).
using PointProbe = void (*)(const Point&);

// The draws into b and d, the start of t, and the iterations up to the end limit of t,
// each writing one byte into the video window. Expects mode 13h to be set.
void plot_sine_map(PointProbe probe = nullptr);

}  // namespace sineplot
