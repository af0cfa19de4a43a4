// Sine and cosine from the stored 2*pi and the stored Taylor coefficients, every step rounded
// as a Real6 operation of its own. The values stay unpacked throughout.
#include <iterator>

#include "common/runtime/real6.hpp"

namespace {

using real6_core::Unpacked;

constexpr Unpacked stored(uint8_t e, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5) {
    return real6_core::unpack(Real6{{e, b1, b2, b3, b4, b5}});
}

// 2*pi as stored; pi and pi/2 are its exact halvings.
constexpr Unpacked two_pi = stored(0x83, 0x21, 0xA2, 0xDA, 0x0F, 0x49);
constexpr Unpacked pi = stored(0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49);
constexpr Unpacked half_pi = stored(0x81, 0x21, 0xA2, 0xDA, 0x0F, 0x49);
constexpr Unpacked one = stored(0x81, 0, 0, 0, 0, 0);
// The division by 2*pi, the longest step of the reduction, done by its reciprocal.
constexpr real6_core::FixedDivisor two_pi_divisor{two_pi.working};

// The coefficients of z^7 down to z: the stored bytes, three of them not the nearest +-1/n!.
constexpr Unpacked k15 = stored(0x58, 0x9D, 0x39, 0x9F, 0x3F, 0xD7);
constexpr Unpacked horner_coefficients[] = {
    stored(0x60, 0x43, 0x9D, 0x30, 0x92, 0x30),  // k13
    stored(0x67, 0xAA, 0x3F, 0x28, 0x32, 0xD7),  // k11
    stored(0x6E, 0xB6, 0x2A, 0x1D, 0xEF, 0x38),  // k9
    stored(0x74, 0x0D, 0xD0, 0x00, 0x0D, 0xD0),  // k7
    stored(0x7A, 0x88, 0x88, 0x88, 0x88, 0x08),  // k5
    stored(0x7E, 0xAB, 0xAA, 0xAA, 0xAA, 0xAA),  // k3
};

// Below 2^-21 the sine is the argument itself.
constexpr int smallest_series_exponent = 108;

[[gnu::always_inline]] inline Unpacked sine(Unpacked x, uint64_t& operations) {
    using namespace real6_core;
    if (x.exponent < smallest_series_exponent) {
        if (x.exponent == 0) {
            return zero;
        }
        return x;
    }
    ++operations;
    if (magnitude_key(x) >= magnitude_key(two_pi)) {
        const Unpacked turns = real6_core::rounded_quotient(
            x, two_pi, real6_core::quotient_42(x.working, two_pi_divisor));
        x = multiply(fraction_part(turns), two_pi);
        operations += 4;
    }
    if (x.sign != 0) {
        x = add_by_cases(x, two_pi);
        ++operations;
    }
    // From here on x is not negative, so its order is that of its magnitude.
    bool flip = false;
    operations += 2;
    if (magnitude_key(x) >= magnitude_key(pi)) {
        x = add_by_cases(x, negated(pi));
        flip = true;
        ++operations;
    }
    if (magnitude_key(x) >= magnitude_key(half_pi)) {
        x = add_by_cases(pi, negated(x));
        ++operations;
    }
    if (x.exponent >= smallest_series_exponent) {
        const Unpacked z = multiply(x, x);
        Unpacked s = k15;
        // Written out, so that each step's branches are guessed for that step's coefficient.
#pragma GCC unroll 6
        for (const Unpacked& k : horner_coefficients) {
            s = add_by_cases(multiply(s, z), k);
        }
        s = add_by_cases(multiply(s, z), one);
        x = multiply(s, x);
        operations += 4 + 2 * std::size(horner_coefficients);
    }
    if (flip && x.exponent != 0) {
        x = negated(x);
    }
    return x;
}

[[gnu::always_inline]] inline Real6 counted_sine(Unpacked x, uint64_t operations) {
    const Real6 result = real6_core::pack(sine(x, operations));
    pc::count_operations(operations);
    return result;
}

}  // namespace

Real6 real_sin(Real6 x) {
    return counted_sine(real6_core::unpack(x), 0);
}

// sin(pi/2 - x), with pi/2 - x formed as -(x + (-pi/2)). The sum's rules treat both signs
// alike and either order alike, so (-x) + pi/2 is the same value, without the negation step.
Real6 real_cos(Real6 x) {
    return counted_sine(
        real6_core::add_by_cases(real6_core::negated(real6_core::unpack(x)), half_pi), 1);
}
