#pragma once
// The six-byte floating type and its byte layout: byte 0 the biased exponent (0 means zero),
// bytes 1-4 fraction bits 0-31, byte 5 fraction bits 32-38 and the sign in bit 7.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct Real6 {
    std::array<uint8_t, 6> bytes;

    friend constexpr bool operator==(const Real6&, const Real6&) = default;
};

namespace real6_core {

// The six bytes as one little-endian 48-bit number, and back. At run time a copy of the bytes
// (the host is little-endian too) in two parts, four bytes and two, which the compiler makes
// plain loads and stores of, with no wider access that would wait for narrower ones.
constexpr uint64_t bits48(const Real6& value) {
    if (std::is_constant_evaluated()) {
        uint64_t bits = 0;
        for (size_t i = 6; i-- > 0;) {
            bits = bits << 8 | value.bytes[i];
        }
        return bits;
    }
    uint32_t low = 0;
    uint16_t high = 0;
    std::memcpy(&low, value.bytes.data(), sizeof low);
    std::memcpy(&high, value.bytes.data() + sizeof low, sizeof high);
    return uint64_t{high} << 32 | low;
}

constexpr Real6 from_bits48(uint64_t bits) {
    Real6 value{};
    if (std::is_constant_evaluated()) {
        for (size_t i = 0; i < 6; ++i) {
            value.bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        }
        return value;
    }
    const auto low = static_cast<uint32_t>(bits);
    const auto high = static_cast<uint16_t>(bits >> 32);
    std::memcpy(value.bytes.data(), &low, sizeof low);
    std::memcpy(value.bytes.data() + sizeof low, &high, sizeof high);
    return value;
}

}  // namespace real6_core
