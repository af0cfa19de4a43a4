#pragma once
// A second, deliberately slow Real6 arithmetic for the tests: each algorithm done as written,
// a bit at a time (shift loops, shift-and-add product, restoring division), on plain fields
// read from the bytes. The fast arithmetic must agree with it on every operand.
#include <cstdint>

#include "common/runtime/real6_type.hpp"

namespace real6_model {

struct Outcome {
    Real6 value{};
    int fault = 0;  // the run-time error code, 0 for none
};

struct LongOutcome {
    int32_t value = 0;
    int fault = 0;
};

Outcome add(Real6 a, Real6 b);
Outcome sub(Real6 a, Real6 b);
Outcome mul(Real6 a, Real6 b);
Outcome div(Real6 a, Real6 b);
int compare(Real6 a, Real6 b);  // -1, 0, 1
Real6 from_long(int32_t n);
LongOutcome round_to_long(Real6 a);
Real6 int_part(Real6 y);
Real6 sin(Real6 x);
Real6 cos(Real6 x);
Real6 random_value(uint32_t seed);  // seed / 2^32

double to_double(Real6 value);  // exact: 40 bits fit a double

}  // namespace real6_model
