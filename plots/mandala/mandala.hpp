#pragma once
// The zooming eight-fold mandala on the 320 x 200 256-colour screen.
#include <cstdint>

#include "common/runtime/real6.hpp"

namespace mandala {

inline constexpr Real6 start_scale = real_integer(200);
inline constexpr Real6 threshold = real_decimal("0.5");
inline constexpr Real6 scale_factor = real_decimal("0.8");

inline constexpr uint8_t inside_colour = 2;   // sine above the threshold
inline constexpr uint8_t outside_colour = 4;  // at or below it

// Passes over the square until Esc was read during a pass; each pass ends with the scale
// update, and only then is the flag tested. Expects mode 13h to be set. Without Esc the
// division of pass 385 overflows and the run-time error ends the program from in here.
void draw_passes();

}  // namespace mandala
