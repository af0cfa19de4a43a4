#pragma once
// The two-variable sine map shared by sineplot and sinetrail.
#include <cstdint>

#include "common/runtime/real6.hpp"

namespace sinemap {

// The map's state and parameter: globals of whichever program links the map.
extern Real6 a, b, c, d, t;

// a' = sin((d + t) - 7) + cos(a + c), c' = sin(((b * t) + 3) + sin a'), b' = a', d' = c'.
// Every line is one rounded Real6 operation; the pictures depend on their order.
void sine_map_step();

// How an output of the map is placed on the screen: value * scale + shift, rounded.
struct Placement {
    Real6 scale;
    Real6 shift;
};

inline int32_t place(Real6 value, Placement placement) {
    return round_to_long(real_add(real_mul(value, placement.scale), placement.shift));
}

}  // namespace sinemap
