#include "plots/sinemap/sinemap.hpp"

#include "common/runtime/runtime.hpp"

namespace sinemap {

DOSVGA_GLOBAL Real6 a;
DOSVGA_GLOBAL Real6 b;
DOSVGA_GLOBAL Real6 c;
DOSVGA_GLOBAL Real6 d;
DOSVGA_GLOBAL Real6 t;

namespace {
constexpr Real6 seven = real_integer(7);
constexpr Real6 three = real_integer(3);
}  // namespace

void sine_map_step() {
    const Real6 p1 = real_add(a, c);
    const Real6 p2 = real_cos(p1);
    const Real6 p3 = real_add(d, t);
    const Real6 p4 = real_sub(p3, seven);
    const Real6 p5 = real_sin(p4);
    a = real_add(p5, p2);
    const Real6 p6 = real_sin(a);
    const Real6 p7 = real_mul(b, t);
    const Real6 p8 = real_add(p7, three);
    const Real6 p9 = real_add(p8, p6);
    c = real_sin(p9);
    d = c;
    b = a;
}

}  // namespace sinemap
