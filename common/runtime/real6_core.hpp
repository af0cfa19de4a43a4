#pragma once
// Real6 values taken apart for computing, and the rounding arithmetic on them. Values stay
// unpacked through a chain of operations (the sine's Horner loop) and are packed only to be
// stored. Fault checks are left to the callers: an exponent above 255 means "too large".
#include <bit>
#include <cstdint>

#include "common/runtime/real6_type.hpp"

namespace real6_core {

__extension__ using uint128 = unsigned __int128;

inline constexpr int largest_exponent = 255;
inline constexpr uint64_t leading_one = uint64_t{1} << 39;
inline constexpr uint64_t fraction_mask = leading_one - 1;
// Working mantissas are 48 bits: the 40-bit mantissa above a guard byte.
inline constexpr int guard_bits = 8;
inline constexpr int working_bits = 48;

struct Unpacked {
    int exponent;  // biased; 0 is zero, above 255 too large to store
    bool negative;
    uint64_t mantissa;  // 40 bits, the leading one at bit 39
};

inline constexpr Unpacked zero{0, false, 0};

constexpr Unpacked unpack(const Real6& value) {
    const uint64_t bits = bits48(value);
    return {static_cast<int>(bits & 0xFF), (bits >> 47) != 0,
            ((bits >> 8) & fraction_mask) | leading_one};
}

constexpr Real6 pack(const Unpacked& value) {
    return from_bits48(static_cast<uint64_t>(value.exponent) |
                       (value.mantissa & fraction_mask) << 8 |
                       static_cast<uint64_t>(value.negative) << 47);
}

constexpr Unpacked negated(Unpacked value) {
    value.negative = !value.negative;
    return value;
}

// Half a unit of the last mantissa bit is added; a carry out of bit 47 leaves the leading one
// alone (the working value is then exactly 2^48 + guard, so one more shift gives 2^39).
constexpr Unpacked round_working(bool negative, int exponent, uint64_t working) {
    working += 1U << (guard_bits - 1);
    const int carry = static_cast<int>(working >> working_bits);
    return {exponent + carry, negative, working >> (guard_bits + carry)};
}

constexpr Unpacked add(const Unpacked& a, const Unpacked& b) {
    if (b.exponent == 0) {
        return a.exponent == 0 ? zero : a;
    }
    if (a.exponent == 0) {
        return b;
    }
    const bool b_is_large = b.exponent >= a.exponent;
    const Unpacked& large = b_is_large ? b : a;
    const Unpacked& small = b_is_large ? a : b;
    const int distance = large.exponent - small.exponent;
    if (distance >= 41) {
        return large;
    }
    const uint64_t large_working = large.mantissa << guard_bits;
    const uint64_t small_working = (small.mantissa << guard_bits) >> distance;
    if (large.negative == small.negative) {
        const uint64_t sum = large_working + small_working;
        const int carry = static_cast<int>(sum >> working_bits);
        return round_working(large.negative, large.exponent + carry, sum >> carry);
    }
    if (large_working == small_working) {
        return zero;
    }
    const bool small_wins = small_working > large_working;
    const uint64_t difference =
        small_wins ? small_working - large_working : large_working - small_working;
    const int shift = std::countl_zero(difference) - (64 - working_bits);
    const int exponent = large.exponent - shift;
    if (exponent <= 0) {
        return zero;
    }
    return round_working(small_wins ? small.negative : large.negative, exponent,
                         difference << shift);
}

// The integer part of the 80-bit product / 2^32, normalised to bit 47 by at most one shift.
constexpr Unpacked multiply(const Unpacked& a, const Unpacked& b) {
    if (a.exponent == 0 || b.exponent == 0) {
        return zero;
    }
    const auto working = static_cast<uint64_t>((uint128{a.mantissa} * b.mantissa) >> 32);
    const int shift = static_cast<int>(working >> (working_bits - 1)) ^ 1;
    const Unpacked product = round_working(a.negative != b.negative,
                                           a.exponent + b.exponent - 128 - shift, working << shift);
    return product.exponent < 1 ? zero : product;
}

// floor(a * 2^41 / b) for 40-bit mantissas: between 2^40 and 2^42.
inline uint64_t quotient_42(uint64_t a, uint64_t b) {
#if defined(__x86_64__)
    // One 128-by-64-bit division; the quotient fits in 64 bits, so it cannot trap.
    uint64_t quotient = 0;
    uint64_t remainder = 0;
    asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(a << 41), "d"(a >> 23), "rm"(b));
    return quotient;
#else
    return static_cast<uint64_t>((uint128{a} << 41) / b);
#endif
}

// b must not be zero. Rounded by the one quotient bit after the 40 kept ones.
inline Unpacked divide(const Unpacked& a, const Unpacked& b) {
    if (a.exponent == 0) {
        return zero;
    }
    const uint64_t quotient = quotient_42(a.mantissa, b.mantissa);
    const int wide = static_cast<int>(quotient >> 41);
    uint64_t mantissa = (quotient >> (1 + wide)) + ((quotient >> wide) & 1);
    const int carry = static_cast<int>(mantissa >> 40);
    mantissa >>= carry;
    const int exponent = a.exponent - b.exponent + 128 + wide + carry;
    if (exponent < 1) {
        return zero;
    }
    return {exponent, a.negative != b.negative, mantissa};
}

// A signed number in the order of the values: exponent and fraction side by side.
constexpr int64_t order_key(const Unpacked& value) {
    if (value.exponent == 0) {
        return 0;
    }
    const auto magnitude = static_cast<int64_t>(static_cast<uint64_t>(value.exponent) << 39 |
                                                (value.mantissa & fraction_mask));
    return value.negative ? -magnitude : magnitude;
}

// -1, 0 or 1 as a is below, equal to or above b.
constexpr int compare(const Unpacked& a, const Unpacked& b) {
    const int64_t key_a = order_key(a);
    const int64_t key_b = order_key(b);
    return (key_a > key_b) - (key_a < key_b);
}

// Clears the mantissa bits worth less than 1.
constexpr Unpacked integer_part(Unpacked value) {
    if (value.exponent <= 128) {
        return zero;
    }
    if (value.exponent < 168) {
        value.mantissa &= ~((uint64_t{1} << (168 - value.exponent)) - 1);
    }
    return value;
}

// magnitude * 2^power, exact.
constexpr Unpacked from_magnitude(bool negative, uint32_t magnitude, int power) {
    if (magnitude == 0) {
        return zero;
    }
    const int top = 31 - std::countl_zero(magnitude);
    return {129 + top + power, negative, uint64_t{magnitude} << (39 - top)};
}

}  // namespace real6_core
