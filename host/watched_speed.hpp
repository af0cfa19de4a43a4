#pragma once
// The machine speed where a person watches (the window, the terminal, the page) and
// DOSVGA_SPEED sets none: counted operations per emulated millisecond, as on a PC of the
// programs' time. At it firead keeps its full 70 refreshes a second (about 2,000 operations a
// refresh), mandala's zoom lasts a minute, xyshade draws for three seconds, sinetrail's trail
// grows by two thousand points a second and sineplot's curve is drawn over 61 refreshes.
#include <cstdint>

namespace host {

inline constexpr uint64_t watched_speed = 200;

}  // namespace host
