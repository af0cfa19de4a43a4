#pragma once
// The nearest Real6 of a decimal constant, worked out exactly at compile time: the decimal is
// an exact fraction of big integers, and 40 quotient bits are developed from it, rounded to
// nearest with halves away from zero. Text that is not a number, or a value outside the range,
// is not a constant expression (and throws at run time).
#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>

#include "common/runtime/real6_core.hpp"

namespace real_decimal_detail {

class BigNumber {
  public:
    constexpr explicit BigNumber(uint32_t value = 0) { limbs_[0] = value; }

    constexpr void multiply_add(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (uint32_t& limb : limbs_) {
            const uint64_t next = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(next);
            carry = next >> 32;
        }
        check(carry == 0);
    }

    // Whole limbs at a time: this runs in the compiler for every constant, many times over.
    constexpr BigNumber shifted_left(int bits) const {
        check(bit_length() + bits <= static_cast<int>(size) * 32);
        const auto whole = static_cast<size_t>(bits / 32);
        const int rest = bits % 32;
        BigNumber result;
        for (size_t i = size; i-- > whole;) {
            const size_t from = i - whole;
            result.limbs_[i] = limbs_[from] << rest;
            if (rest != 0 && from > 0) result.limbs_[i] |= limbs_[from - 1] >> (32 - rest);
        }
        return result;
    }

    constexpr void subtract(const BigNumber& other) {
        int64_t borrow = 0;
        for (size_t i = 0; i < size; ++i) {
            const int64_t next = int64_t{limbs_[i]} - other.limbs_[i] - borrow;
            borrow = next < 0 ? 1 : 0;
            limbs_[i] = static_cast<uint32_t>(next + (borrow << 32));
        }
    }

    constexpr int bit_length() const {
        for (size_t i = size; i-- > 0;) {
            if (limbs_[i] != 0) {
                return static_cast<int>(i * 32 + static_cast<size_t>(std::bit_width(limbs_[i])));
            }
        }
        return 0;
    }

    friend constexpr bool operator>=(const BigNumber& a, const BigNumber& b) {
        for (size_t i = size; i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) {
                return a.limbs_[i] > b.limbs_[i];
            }
        }
        return true;
    }

  private:
    static constexpr size_t size = 32;

    static constexpr void check(bool fits) {
        if (!fits) {
            throw std::out_of_range("real_decimal: number too long");
        }
    }

    std::array<uint32_t, size> limbs_{};
};

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] inline void reject(const char* why) {
    throw std::invalid_argument(why);
}

// [sign] digits [. digits] [e [sign] digits]
struct Decimal {
    bool negative = false;
    BigNumber digits;
    int exponent = 0;  // value = digits * 10^exponent
};

constexpr Decimal parse(const char* text) {
    Decimal decimal;
    if (*text == '-' || *text == '+') {
        decimal.negative = *text++ == '-';
    }
    int digit_count = 0;
    bool in_fraction = false;
    for (; is_digit(*text) || (*text == '.' && !in_fraction); ++text) {
        if (*text == '.') {
            in_fraction = true;
            continue;
        }
        decimal.digits.multiply_add(10, static_cast<uint32_t>(*text - '0'));
        ++digit_count;
        decimal.exponent -= in_fraction ? 1 : 0;
    }
    if (digit_count == 0) {
        reject("real_decimal: no digits");
    }
    if (*text == 'e' || *text == 'E') {
        ++text;
        const bool negative_power = *text == '-';
        if (*text == '-' || *text == '+') {
            ++text;
        }
        if (!is_digit(*text)) {
            reject("real_decimal: no digits in the exponent");
        }
        int power = 0;
        for (; is_digit(*text) && power < 1000; ++text) {
            power = power * 10 + (*text - '0');
        }
        decimal.exponent += negative_power ? -power : power;
    }
    if (*text != '\0') {
        reject("real_decimal: not a decimal number");
    }
    return decimal;
}

constexpr BigNumber power_of_ten(int count) {
    BigNumber result(1);
    for (int i = 0; i < count; ++i) {
        result.multiply_add(10, 0);
    }
    return result;
}

}  // namespace real_decimal_detail

constexpr Real6 real_decimal(const char* text) {
    using real_decimal_detail::BigNumber;
    const real_decimal_detail::Decimal decimal = real_decimal_detail::parse(text);
    BigNumber numerator = decimal.digits;
    BigNumber denominator(1);
    if (numerator.bit_length() == 0) {
        return real6_core::pack(real6_core::zero);
    }
    if (decimal.exponent >= 0) {
        for (int i = 0; i < decimal.exponent; ++i) {
            numerator.multiply_add(10, 0);
        }
    } else {
        denominator = real_decimal_detail::power_of_ten(-decimal.exponent);
    }
    // Scale by 2^shift so that the quotient lies in [2^39, 2^40).
    int shift = 40 - (numerator.bit_length() - denominator.bit_length());
    if (shift >= 0) {
        numerator = numerator.shifted_left(shift);
    } else {
        denominator = denominator.shifted_left(-shift);
    }
    if (numerator >= denominator.shifted_left(40)) {
        denominator = denominator.shifted_left(1);
        --shift;
    }
    uint64_t mantissa = 0;
    for (int bit = 39; bit >= 0; --bit) {
        const BigNumber part = denominator.shifted_left(bit);
        if (numerator >= part) {
            numerator.subtract(part);
            mantissa |= uint64_t{1} << bit;
        }
    }
    if (numerator.shifted_left(1) >= denominator) {
        ++mantissa;
    }
    if (mantissa >> 40) {
        mantissa >>= 1;
        --shift;
    }
    const int exponent = 168 - shift;
    if (exponent < 1 || exponent > real6_core::largest_exponent) {
        real_decimal_detail::reject("real_decimal: outside the range of Real6");
    }
    return real6_core::pack({exponent, decimal.negative ? real6_core::sign_bit : 0,
                             mantissa << real6_core::guard_bits});
}
