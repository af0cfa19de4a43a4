#include "common/runtime/real6_model.hpp"

#include <cmath>
#include <stdexcept>

namespace real6_model {
namespace {

constexpr uint64_t bit(int n) {
    return uint64_t{1} << n;
}

// Exponent, sign and the 48-bit working mantissa (guard byte zero), field by field.
struct Fields {
    int exponent = 0;
    bool negative = false;
    uint64_t working = 0;
};

Fields fields_of(Real6 value) {
    Fields f;
    f.exponent = value.bytes[0];
    f.negative = (value.bytes[5] & 0x80) != 0;
    f.working = bit(47) | uint64_t{value.bytes[5] & 0x7FU} << 40;
    for (int i = 4; i >= 1; --i) {
        f.working |= uint64_t{value.bytes[static_cast<size_t>(i)]} << (8 * i);
    }
    return f;
}

Real6 zero_value() {
    return Real6{};
}

// Drops the guard byte of a rounded working mantissa and stores the fields.
Real6 store(const Fields& f) {
    uint64_t mantissa = f.working;
    for (int i = 0; i < 8; ++i) {
        mantissa >>= 1;
    }
    Real6 value{};
    value.bytes[0] = static_cast<uint8_t>(f.exponent);
    for (size_t i = 1; i <= 4; ++i) {
        value.bytes[i] = static_cast<uint8_t>(mantissa >> (8 * (i - 1)));
    }
    value.bytes[5] = static_cast<uint8_t>(((mantissa >> 32) & 0x7F) | (f.negative ? 0x80 : 0));
    return value;
}

void round_working(Fields& f) {
    f.working += 128;
    if (f.working & bit(48)) {
        f.working = bit(47);
        ++f.exponent;
    }
}

Outcome finished(Fields f) {
    round_working(f);
    if (f.exponent > 255) {
        return {zero_value(), 205};
    }
    if (f.exponent < 1) {
        return {zero_value(), 0};
    }
    return {store(f), 0};
}

bool is_zero(Real6 value) {
    return value.bytes[0] == 0;
}

Real6 flipped(Real6 value) {
    value.bytes[5] ^= 0x80;
    return value;
}

}  // namespace

Outcome add(Real6 a, Real6 b) {
    if (is_zero(b)) {
        return {is_zero(a) ? zero_value() : a, 0};
    }
    if (is_zero(a)) {
        return {b, 0};
    }
    const bool b_large = b.bytes[0] >= a.bytes[0];
    Fields large = fields_of(b_large ? b : a);
    Fields small = fields_of(b_large ? a : b);
    const int distance = large.exponent - small.exponent;
    if (distance >= 41) {
        return {b_large ? b : a, 0};
    }
    for (int i = 0; i < distance; ++i) {
        small.working >>= 1;
    }
    Fields result = large;
    if (large.negative == small.negative) {
        result.working = large.working + small.working;
        if (result.working & bit(48)) {
            result.working >>= 1;
            ++result.exponent;
            if (result.exponent > 255) {
                return {zero_value(), 205};
            }
        }
        return finished(result);
    }
    if (large.working > small.working) {
        result.working = large.working - small.working;
    } else if (small.working > large.working) {
        result.working = small.working - large.working;
        result.negative = small.negative;
    } else {
        return {zero_value(), 0};
    }
    while ((result.working & bit(47)) == 0) {
        result.working <<= 1;
        --result.exponent;
        if (result.exponent == 0) {
            return {zero_value(), 0};
        }
    }
    return finished(result);
}

Outcome sub(Real6 a, Real6 b) {
    return add(a, flipped(b));
}

Outcome mul(Real6 a, Real6 b) {
    if (is_zero(a) || is_zero(b)) {
        return {zero_value(), 0};
    }
    const Fields fa = fields_of(a);
    const Fields fb = fields_of(b);
    const uint64_t ma = fa.working >> 8;
    const uint64_t mb = fb.working >> 8;
    // Shift and add into a 128-bit pair (high, low).
    uint64_t high = 0;
    uint64_t low = 0;
    uint64_t addend_high = 0;
    uint64_t addend_low = ma;
    for (int i = 0; i < 40; ++i) {
        if (mb & bit(i)) {
            const uint64_t sum = low + addend_low;
            high += addend_high + (sum < low ? 1 : 0);
            low = sum;
        }
        addend_high = addend_high << 1 | addend_low >> 63;
        addend_low <<= 1;
    }
    for (int i = 0; i < 32; ++i) {
        low = low >> 1 | high << 63;
        high >>= 1;
    }
    Fields result{fa.exponent + fb.exponent - 128, fa.negative != fb.negative, low};
    if ((result.working & bit(47)) == 0) {
        result.working <<= 1;
        --result.exponent;
    }
    return finished(result);
}

Outcome div(Real6 a, Real6 b) {
    if (is_zero(b)) {
        return {zero_value(), 200};
    }
    if (is_zero(a)) {
        return {zero_value(), 0};
    }
    const Fields fa = fields_of(a);
    const Fields fb = fields_of(b);
    const uint64_t divisor = fb.working >> 8;
    uint64_t remainder = fa.working >> 8;
    uint64_t quotient = 0;
    for (int i = 0; i < 42; ++i) {
        quotient <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
        remainder <<= 1;
    }
    int exponent = fa.exponent - fb.exponent + 128;
    int drop = 1;
    if (quotient >= bit(41)) {
        ++exponent;
        drop = 2;
    }
    bool next_bit = false;
    for (int i = 0; i < drop; ++i) {
        next_bit = (quotient & 1) != 0;
        quotient >>= 1;
    }
    if (next_bit) {
        ++quotient;
        if (quotient == bit(40)) {
            quotient = bit(39);
            ++exponent;
        }
    }
    if (exponent < 1) {
        return {zero_value(), 0};
    }
    if (exponent > 255) {
        return {zero_value(), 205};
    }
    // The mantissa is stored with a zero guard byte, which store() drops again.
    return {store({exponent, fa.negative != fb.negative, quotient << 8}), 0};
}

int compare(Real6 a, Real6 b) {
    if (is_zero(a) && is_zero(b)) {
        return 0;
    }
    const Fields fa = fields_of(a);
    const Fields fb = fields_of(b);
    const bool a_negative = !is_zero(a) && fa.negative;
    const bool b_negative = !is_zero(b) && fb.negative;
    if (a_negative != b_negative) {
        return a_negative ? -1 : 1;
    }
    int order = 0;
    if (fa.exponent != fb.exponent) {
        order = fa.exponent < fb.exponent ? -1 : 1;
    } else if (is_zero(a)) {
        order = 0;
    } else if (fa.working != fb.working) {
        order = fa.working < fb.working ? -1 : 1;
    }
    return a_negative ? -order : order;
}

namespace {

// magnitude * 2^(exponent - 160), normalised a shift at a time.
Real6 normalised(bool negative, uint32_t magnitude, int exponent) {
    if (magnitude == 0) {
        return zero_value();
    }
    Fields f{exponent, negative, uint64_t{magnitude} << 16};
    while ((f.working & bit(47)) == 0) {
        f.working <<= 1;
        --f.exponent;
    }
    return store(f);
}

}  // namespace

Real6 from_long(int32_t n) {
    uint32_t magnitude = static_cast<uint32_t>(n);
    if (n < 0) {
        magnitude = ~magnitude + 1;
    }
    return normalised(n < 0, magnitude, 129 + 31);
}

LongOutcome round_to_long(Real6 a) {
    if (a.bytes[0] < 128) {
        return {0, 0};
    }
    const Fields f = fields_of(a);
    if (f.exponent >= 161) {
        return {0, 207};
    }
    uint64_t mantissa = f.working >> 8;
    bool half = false;
    for (int i = 0; i < 168 - f.exponent; ++i) {
        half = (mantissa & 1) != 0;
        mantissa >>= 1;
    }
    const int64_t magnitude = static_cast<int64_t>(mantissa) + (half ? 1 : 0);
    const int64_t value = f.negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return {0, 207};
    }
    return {static_cast<int32_t>(value), 0};
}

Real6 int_part(Real6 y) {
    if (y.bytes[0] <= 128) {
        return zero_value();
    }
    Fields f = fields_of(y);
    for (int i = 0; i < 168 - f.exponent; ++i) {
        f.working &= ~bit(8 + i);
    }
    return store(f);
}

namespace {

Real6 bytes_of(uint8_t e, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5) {
    return Real6{{e, b1, b2, b3, b4, b5}};
}

// The sine never faults; a fault here is a fault of the model.
Real6 sure(const Outcome& outcome) {
    if (outcome.fault != 0) {
        throw std::logic_error("model sine step faulted");
    }
    return outcome.value;
}

}  // namespace

Real6 sin(Real6 x) {
    const Real6 two_pi = bytes_of(0x83, 0x21, 0xA2, 0xDA, 0x0F, 0x49);
    const Real6 pi = bytes_of(0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49);
    const Real6 half_pi = bytes_of(0x81, 0x21, 0xA2, 0xDA, 0x0F, 0x49);
    const Real6 coefficients[] = {
        bytes_of(0x58, 0x9D, 0x39, 0x9F, 0x3F, 0xD7),  // k15
        bytes_of(0x60, 0x43, 0x9D, 0x30, 0x92, 0x30), bytes_of(0x67, 0xAA, 0x3F, 0x28, 0x32, 0xD7),
        bytes_of(0x6E, 0xB6, 0x2A, 0x1D, 0xEF, 0x38), bytes_of(0x74, 0x0D, 0xD0, 0x00, 0x0D, 0xD0),
        bytes_of(0x7A, 0x88, 0x88, 0x88, 0x88, 0x08), bytes_of(0x7E, 0xAB, 0xAA, 0xAA, 0xAA, 0xAA),
    };
    if (x.bytes[0] < 108) {
        return is_zero(x) ? zero_value() : x;
    }
    Real6 magnitude = x;
    magnitude.bytes[5] &= 0x7F;
    if (compare(magnitude, two_pi) >= 0) {
        const Real6 turns = sure(div(x, two_pi));
        x = sure(mul(sure(sub(turns, int_part(turns))), two_pi));
    }
    if (!is_zero(x) && (x.bytes[5] & 0x80) != 0) {
        x = sure(add(x, two_pi));
    }
    bool flip = false;
    if (compare(x, pi) >= 0) {
        x = sure(sub(x, pi));
        flip = true;
    }
    if (compare(x, half_pi) >= 0) {
        x = sure(sub(pi, x));
    }
    if (x.bytes[0] >= 108) {
        const Real6 z = sure(mul(x, x));
        Real6 s = coefficients[0];
        for (int k = 1; k < 7; ++k) {
            s = sure(add(sure(mul(s, z)), coefficients[k]));
        }
        s = sure(mul(s, z));
        s = sure(add(s, from_long(1)));
        x = sure(mul(s, x));
    }
    if (flip && !is_zero(x)) {
        x = flipped(x);
    }
    return x;
}

Real6 cos(Real6 x) {
    Real6 y = sure(add(x, bytes_of(0x81, 0x21, 0xA2, 0xDA, 0x0F, 0xC9)));
    if (!is_zero(y)) {
        y = flipped(y);
    }
    return sin(y);
}

Real6 random_value(uint32_t seed) {
    return normalised(false, seed, 129 + 31 - 32);
}

double to_double(Real6 value) {
    if (is_zero(value)) {
        return 0.0;
    }
    const Fields f = fields_of(value);
    const double magnitude = std::ldexp(static_cast<double>(f.working >> 8), f.exponent - 168);
    return f.negative ? -magnitude : magnitude;
}

}  // namespace real6_model
