#pragma once
// A Real6 read as a double, exactly: 40 significant bits fit in 53 (tests and benchmarks).
#include <cmath>
#include <cstdint>

#include "common/runtime/real6.hpp"

namespace plots {

inline double value_of(Real6 r) {
    if (r.bytes[0] == 0) return 0.0;
    uint64_t fraction = r.bytes[5] & 0x7Fu;
    for (size_t k = 4; k >= 1; --k) fraction = fraction << 8 | r.bytes[k];
    const double magnitude =
        std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), r.bytes[0] - 129);
    return (r.bytes[5] & 0x80u) != 0 ? -magnitude : magnitude;
}

}  // namespace plots
