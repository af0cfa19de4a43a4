#pragma once
// The same map in double precision: the yardstick for speed and for how soon the trail's
// points come to depend on the last bits of the Real6 arithmetic.
#include <cmath>

namespace sinemap {

struct DoubleSineMap {
    double a = 0, b = 0, c = 0, d = 0, t = 0;

    void step() {
        a = std::sin((d + t) - 7.0) + std::cos(a + c);
        c = std::sin(((b * t) + 3.0) + std::sin(a));
        d = c;
        b = a;
    }
};

}  // namespace sinemap
