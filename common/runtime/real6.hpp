#pragma once
// Real6 arithmetic of the plot programs. Every operation rounds its own result by the working
// mantissa's guard byte; faults end the program through run_time_error (200 division by zero,
// 205 result too large, 207 rounding outside 32 bits), which names the place of the call in the
// program's source: the operations that can fault take it as their last argument. Each operation
// counts once for the machine's speed, the steps inside sine and cosine included.
#include <cstdint>

#include "common/runtime/real6_core.hpp"
#include "common/runtime/real6_type.hpp"
#include "common/runtime/real_decimal.hpp"
#include "common/runtime/run_time_error.hpp"
#include "pc/op_count.hpp"

enum class RealOrder { less, equal, greater };  // in this order: -1, 0, 1 plus 1

inline constexpr uint8_t fault_division_by_zero = 200;
inline constexpr uint8_t fault_too_large = 205;
inline constexpr uint8_t fault_outside_long = 207;

constexpr Real6 real_integer(int32_t n) {
    const uint32_t magnitude = n < 0 ? 0U - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return real6_core::pack(real6_core::from_magnitude(n < 0, magnitude, 0));
}

namespace real6_core {

inline Real6 checked(const Unpacked& result, CallSite site) {
    if (result.exponent > largest_exponent) [[unlikely]] {
        run_time_error(fault_too_large, site);
    }
    return pack(result);
}

}  // namespace real6_core

inline Real6 real_add(Real6 a, Real6 b, CallSite site = CallSite::here()) {
    pc::count_operations();
    return real6_core::checked(
        real6_core::sum_of_bits(real6_core::stored_word(a), real6_core::stored_word(b)), site);
}

inline Real6 real_sub(Real6 a, Real6 b, CallSite site = CallSite::here()) {
    pc::count_operations();
    return real6_core::checked(
        real6_core::sum_of_bits(real6_core::stored_word(a),
                                real6_core::stored_word(b) ^ real6_core::sign_bit),
        site);
}

inline Real6 real_mul(Real6 a, Real6 b, CallSite site = CallSite::here()) {
    pc::count_operations();
    return real6_core::checked(real6_core::multiply(real6_core::unpack(a), real6_core::unpack(b)),
                               site);
}

inline Real6 real_div(Real6 a, Real6 b, CallSite site = CallSite::here()) {
    pc::count_operations();
    const real6_core::Unpacked divisor = real6_core::unpack(b);
    if (divisor.exponent == 0) [[unlikely]] {
        run_time_error(fault_division_by_zero, site);
    }
    return real6_core::checked(real6_core::divide(real6_core::unpack(a), divisor), site);
}

inline RealOrder real_compare(Real6 a, Real6 b) {
    pc::count_operations();
    return static_cast<RealOrder>(
        real6_core::compare(real6_core::unpack(a), real6_core::unpack(b)) + 1);
}

inline Real6 real_from_long(int32_t n) {
    pc::count_operations();
    return real_integer(n);
}

// The integer part of |a| + 1/2, with the sign of a.
inline int32_t round_to_long(Real6 a, CallSite site = CallSite::here()) {
    pc::count_operations();
    const real6_core::Unpacked value = real6_core::unpack(a);
    if (value.exponent < 128) {
        return 0;
    }
    if (value.exponent >= 161) [[unlikely]] {  // |a| >= 2^32
        run_time_error(fault_outside_long, site);
    }
    const uint64_t magnitude = ((value.working >> (175 - value.exponent)) + 1) >> 1;
    const bool negative = value.sign != 0;
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit) [[unlikely]] {
        run_time_error(fault_outside_long, site);
    }
    const auto signed_magnitude = static_cast<int64_t>(magnitude);
    return static_cast<int32_t>(negative ? -signed_magnitude : signed_magnitude);
}

// The low 32 bits of the product.
inline int32_t long_mul(int32_t a, int32_t b) {
    pc::count_operations();
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline Real6 real_int(Real6 y) {
    pc::count_operations();
    return real6_core::pack(real6_core::integer_part(real6_core::unpack(y)));
}

inline Real6 real_frac(Real6 y, CallSite site = CallSite::here()) {
    return real_sub(y, real_int(y), site);
}

Real6 real_sin(Real6 x);
Real6 real_cos(Real6 x);

// The generator's state; it lives among the program's globals, so it is 0 at the start.
extern uint32_t rand_seed;

inline Real6 random_real() {
    pc::count_operations();
    rand_seed = rand_seed * 134775813U + 1U;
    return real6_core::pack(real6_core::from_magnitude(false, rand_seed, -32));
}
