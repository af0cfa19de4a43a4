#pragma once
// The sine-map trail on the 640 x 480 16-colour screen.
#include <cstdint>

#include "common/runtime/real6.hpp"

namespace sinetrail {

inline constexpr Real6 start_b = real_integer(12);
inline constexpr Real6 start_d = real_integer(42);
inline constexpr Real6 start_t = real_decimal("-7.287");
inline constexpr Real6 step_t = real_decimal("0.0002");

// Sees the column and row of every point just after bios_pixel got them (tests and tools only).
using PointProbe = void (*)(int16_t x, int16_t y);

// The start values and the iterations, one white pixel each, until the key port reads Esc
// after an iteration. Expects mode 12h to be set.
void plot_trail(PointProbe probe = nullptr);

}  // namespace sinetrail
