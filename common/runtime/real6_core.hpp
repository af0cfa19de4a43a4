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
// The leading one of a value of exponent e is worth 2^(e - 129): 1 has exponent 129, and the
// values of exponent 128 lie in [1/2, 1).
inline constexpr int one_exponent = 129;
inline constexpr int half_exponent = one_exponent - 1;
// The mantissa: its leading one, implied in the stored bytes, and 39 stored fraction bits.
inline constexpr int mantissa_bits = 40;
inline constexpr int fraction_bits = mantissa_bits - 1;
// From this exponent on every mantissa bit is worth 1 or more: the value is a whole number.
inline constexpr int whole_exponent = one_exponent + fraction_bits;
// Exponents this far apart, or farther, leave the larger operand of a sum as it is.
inline constexpr int unreachable_distance = mantissa_bits + 1;
// Working mantissas are 48 bits: the 40-bit mantissa, its leading one at bit 47, above a guard
// byte. Bit 47 of the stored bytes is the sign, so the two share a mask.
inline constexpr int guard_bits = 8;
inline constexpr int working_bits = 48;
inline constexpr uint64_t leading_one = uint64_t{1} << 47;
inline constexpr uint64_t sign_bit = uint64_t{1} << 47;
inline constexpr uint64_t guard_mask = 0xFF;

struct Unpacked {
    int exponent;      // biased; 0 is zero, above 255 too large to store
    uint64_t sign;     // 0 or sign_bit
    uint64_t working;  // the working mantissa, its guard byte zero
};

inline constexpr Unpacked zero{0, 0, 0};

constexpr Unpacked unpack(const Real6& value) {
    const uint64_t bits = bits48(value);
    return {static_cast<int>(bits & guard_mask), bits & sign_bit,
            (bits | leading_one) & ~guard_mask};
}

// The stored bits of an unpacked value.
constexpr uint64_t packed_bits(const Unpacked& value) {
    return (value.working & ~leading_one) | value.sign | static_cast<uint32_t>(value.exponent);
}

constexpr Real6 pack(const Unpacked& value) {
    return from_bits48(packed_bits(value));
}

constexpr Unpacked negated(Unpacked value) {
    value.sign ^= sign_bit;
    return value;
}

// Half a unit of the last mantissa bit is added and the guard byte dropped; a carry out of
// bit 47 leaves the leading one alone (2^48, shifted once, is 2^47).
constexpr Unpacked round_working(uint64_t sign, int exponent, uint64_t working) {
    working = (working + (uint64_t{1} << (guard_bits - 1))) & ~guard_mask;
    if (working >> working_bits) [[unlikely]] {
        return {exponent + 1, sign, working >> 1};
    }
    return {exponent, sign, working};
}

// A value's magnitude as one number in the order of magnitudes: the exponent in the top byte
// above the mantissa with its leading one (bit 39). Zero is below every other value whatever
// its other bytes. Shifted left by a byte, it is the working mantissa.
constexpr uint64_t magnitude_key(const Unpacked& value) {
    return static_cast<uint64_t>(value.exponent) << 56 | value.working >> guard_bits;
}

// Two stored values, the one with the larger exponent first (b when the exponents are equal).
struct ByExponent {
    uint64_t large;
    uint64_t small;
};

constexpr ByExponent by_exponent(uint64_t a, uint64_t b) {
#if defined(__x86_64__)
    // Conditional moves, written out: compilers make a branch of the plain form below, which
    // the processor would guess wrong for half of all operands.
    if (!std::is_constant_evaluated()) {
        ByExponent order{b, a};
        asm("cmpb %b[a], %b[b]\n\tcmovb %[a], %[large]\n\tcmovb %[b], %[small]"
            : [large] "+&r"(order.large), [small] "+&r"(order.small)
            : [a] "r"(a), [b] "r"(b)
            : "cc");
        return order;
    }
#endif
    if ((a & guard_mask) > (b & guard_mask)) {
        return {a, b};
    }
    return {b, a};
}

// The sum of two values given as their stored bits (bits 0-47; those above are ignored), for
// the program's additions and subtractions and for the sine's steps alike. The operand with the
// larger exponent keeps its mantissa; the other, shifted to that exponent, is added or taken
// away. Only with equal exponents, where nothing is shifted out, can the difference turn
// negative; the result then takes the other operand's sign.
constexpr Unpacked sum_of_bits(uint64_t a, uint64_t b) {
    const auto [large, small] = by_exponent(a, b);
    const auto large_exponent = static_cast<int>(large & guard_mask);
    const auto small_exponent = static_cast<int>(small & guard_mask);
    const int distance = large_exponent - small_exponent;
    constexpr uint64_t working_mask = (uint64_t{1} << working_bits) - 1 - guard_mask;
    const uint64_t large_working = (large | leading_one) & working_mask;
    // A zero operand is the smaller one, and the larger one is the sum; so is a larger one that
    // the smaller cannot reach.
    if (small_exponent == 0 || distance >= unreachable_distance) [[unlikely]] {
        if (large_exponent == 0) {
            return zero;
        }
        return {large_exponent, large & sign_bit, large_working};
    }
    const uint64_t opposite = static_cast<uint64_t>(static_cast<int64_t>((a ^ b) << 16) >> 63);
    const uint64_t small_working = ((small | leading_one) & working_mask) >> distance;
    const uint64_t sum = large_working + ((small_working ^ opposite) - opposite);
    const uint64_t sign = (large ^ (sum >> 16)) & sign_bit;
    // Between -2^48 and 2^49, the sum converts to a double exactly, normalised: the exponent
    // field of its magnitude says where its leading one is, the fraction field holds the 47 or
    // 48 bits after it, and a carry out of the fraction while rounding lands in the exponent.
    // That takes fewer steps than counting leading zeros on processors without an instruction
    // for it. A zero sum converts to all zero bits, whose exponent is below every result's.
    // (The builtin behind std::bit_cast: the web build's standard library has no bit_cast.)
    const auto number = __builtin_bit_cast(
        uint64_t, __builtin_fabs(static_cast<double>(static_cast<int64_t>(sum))));
    constexpr int double_bias = 1023;
    constexpr int double_fraction_bits = 52;
    const int exponent_offset = large_exponent - double_bias - (working_bits - 1);
    // The fraction bits kept, rounded by the next one.
    constexpr int dropped_bits = double_fraction_bits - fraction_bits;
    const uint64_t rounded = number + (uint64_t{1} << (dropped_bits - 1));
    const int exponent = static_cast<int>(rounded >> double_fraction_bits) + exponent_offset;
    // An exponent of 0 or 1 after rounding may have been 0 before it, which gives zero; one
    // above 255 is for the caller to report.
    if (static_cast<unsigned>(exponent - 2) > largest_exponent - 2) [[unlikely]] {
        if (static_cast<int>(number >> double_fraction_bits) + exponent_offset <= 0) {
            return zero;
        }
    }
    constexpr uint64_t fraction_mask = working_mask & ~leading_one;
    return {exponent, sign,
            leading_one | ((rounded >> (dropped_bits - guard_bits)) & fraction_mask)};
}

// The sum of two unpacked values.
constexpr Unpacked add(const Unpacked& a, const Unpacked& b) {
    return sum_of_bits(packed_bits(a), packed_bits(b));
}

// The same sum by the short way of the usual cases (equal signs, or a difference that loses at
// most one bit), for the sine: there the same kinds of operands meet call after call, so the
// processor guesses the branches right and skips the ordering and the normalising.
[[gnu::always_inline]] constexpr Unpacked add_by_cases(const Unpacked& a, const Unpacked& b) {
    const int difference = b.exponent - a.exponent;
    const bool b_is_large = difference >= 0;
    const int distance = b_is_large ? difference : -difference;
    if (a.exponent == 0 || b.exponent == 0 || distance >= unreachable_distance ||
        (distance < 2 && a.sign != b.sign)) {
        return add(a, b);
    }
    const int exponent = b_is_large ? b.exponent : a.exponent;
    const uint64_t sign = b_is_large ? b.sign : a.sign;
    const uint64_t large = b_is_large ? b.working : a.working;
    const uint64_t small = (b_is_large ? a.working : b.working) >> distance;
    if (a.sign == b.sign) {
        const uint64_t sum = large + small;
        if (sum >> working_bits) {
            return round_working(sign, exponent + 1, sum >> 1);
        }
        return round_working(sign, exponent, sum);
    }
    // 2^47 <= large < 2^48 and small < 2^46: the difference keeps bit 47 or bit 46, and the
    // exponent, at least 3 here, stays above 0.
    const uint64_t rest = large - small;
    if (rest & leading_one) {
        return round_working(sign, exponent, rest);
    }
    return round_working(sign, exponent - 1, rest << 1);
}

// The integer part of the 80-bit product / 2^32, normalised to bit 47 by at most one shift.
// With one factor's mantissa at bit 47 and the other's at bit 63, the high half of their
// 128-bit product is exactly that integer part. (The sine's Horner loop passes its constant
// factor second, so that the shift stays out of the loop.)
constexpr Unpacked multiply(const Unpacked& a, const Unpacked& b) {
    if (a.exponent == 0 || b.exponent == 0) {
        return zero;
    }
    const auto working = static_cast<uint64_t>((uint128{a.working} * (b.working << 16)) >> 64);
    // Whether bit 47 is set cannot be foreseen, so the shift is worked out, not branched on.
    const int shift = static_cast<int>(working >> (working_bits - 1)) ^ 1;
    const Unpacked product = round_working(
        a.sign ^ b.sign, a.exponent + b.exponent - half_exponent - shift, working << shift);
    if (product.exponent < 1) {
        return zero;
    }
    return product;
}

// The quotient's scale: the mantissa's bits and one more to round by.
inline constexpr int quotient_shift = mantissa_bits + 1;

// floor(a * 2^41 / b) for working mantissas (the guard bytes cancel): between 2^40 and 2^42.
inline uint64_t quotient_42(uint64_t a, uint64_t b) {
#if defined(__x86_64__)
    // One 128-by-64-bit division; the quotient fits in 64 bits, so it cannot trap.
    uint64_t quotient = 0;
    uint64_t remainder = 0;
    asm("divq %4"
        : "=a"(quotient), "=d"(remainder)
        : "a"(a << quotient_shift), "d"(a >> (64 - quotient_shift)), "rm"(b));
    return quotient;
#else
    return static_cast<uint64_t>((uint128{a} << quotient_shift) / b);
#endif
}

// A fixed divisor's working mantissa with its reciprocal, floor((2^111 - 1) / divisor), which
// fits in 64 bits because the divisor is at least 2^47.
struct FixedDivisor {
    uint64_t working;
    uint64_t reciprocal;

    constexpr explicit FixedDivisor(uint64_t divisor_working)
        : working(divisor_working),
          reciprocal(static_cast<uint64_t>(((uint128{1} << 111) - 1) / divisor_working)) {}
};

// quotient_42 by two multiplications instead of a division: the reciprocal's estimate falls
// short by at most 1, and the remainder, below 2^49 and so exact in 64 bits, says whether.
constexpr uint64_t quotient_42(uint64_t a, const FixedDivisor& b) {
    const uint64_t estimate = static_cast<uint64_t>((uint128{a} * b.reciprocal) >> 70);
    const uint64_t remainder = (a << quotient_shift) - estimate * b.working;
    return estimate + (remainder >= b.working);
}

// Rounds the quotient of a's and b's working mantissas by the one quotient bit after the 40
// kept ones. a must not be zero.
constexpr Unpacked rounded_quotient(const Unpacked& a, const Unpacked& b, uint64_t quotient) {
    const int wide = static_cast<int>(quotient >> quotient_shift);
    uint64_t mantissa = ((quotient >> wide) + 1) >> 1;
    const int carry = static_cast<int>(mantissa >> mantissa_bits);
    mantissa >>= carry;
    const int exponent = a.exponent - b.exponent + half_exponent + wide + carry;
    if (exponent < 1) {
        return zero;
    }
    return {exponent, a.sign ^ b.sign, mantissa << guard_bits};
}

// b must not be zero.
inline Unpacked divide(const Unpacked& a, const Unpacked& b) {
    if (a.exponent == 0) {
        return zero;
    }
    return rounded_quotient(a, b, quotient_42(a.working, b.working));
}

// A signed number in the order of the values: exponent above the fraction bits.
constexpr int64_t order_key(const Unpacked& value) {
    if (value.exponent == 0) {
        return 0;
    }
    const auto magnitude = static_cast<int64_t>(static_cast<uint64_t>(value.exponent) << 47 |
                                                (value.working & ~leading_one));
    return value.sign != 0 ? -magnitude : magnitude;
}

// -1, 0 or 1 as a is below, equal to or above b.
constexpr int compare(const Unpacked& a, const Unpacked& b) {
    const int64_t key_a = order_key(a);
    const int64_t key_b = order_key(b);
    return (key_a > key_b) - (key_a < key_b);
}

// Clears the mantissa bits worth less than 1.
constexpr Unpacked integer_part(Unpacked value) {
    if (value.exponent <= half_exponent) {
        return zero;
    }
    if (value.exponent < whole_exponent) {
        value.working &= ~((uint64_t{1} << (whole_exponent + guard_bits - value.exponent)) - 1);
    }
    return value;
}

// y - integer_part(y), as that subtraction gives it, by the short way: it is exact, so it is
// the bits worth less than 1 moved up to bit 47 (y itself when |y| < 1, zero from 2^39 on).
constexpr Unpacked fraction_part(Unpacked value) {
    if (value.exponent <= half_exponent) {
        return value;
    }
    if (value.exponent >= whole_exponent) {
        return zero;
    }
    const uint64_t fraction =
        value.working & ((uint64_t{1} << (whole_exponent + guard_bits - value.exponent)) - 1);
    if (fraction == 0) {
        return zero;
    }
    const int shift = std::countl_zero(fraction) - (64 - working_bits);
    return {value.exponent - shift, value.sign, fraction << shift};
}

// magnitude * 2^power, exact.
constexpr Unpacked from_magnitude(bool negative, uint32_t magnitude, int power) {
    if (magnitude == 0) {
        return zero;
    }
    const int top = 31 - std::countl_zero(magnitude);
    return {one_exponent + top + power, negative ? sign_bit : 0,
            uint64_t{magnitude} << (working_bits - 1 - top)};
}

}  // namespace real6_core
