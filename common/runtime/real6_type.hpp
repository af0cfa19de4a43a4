#pragma once
// The six-byte floating type and its byte layout: byte 0 the biased exponent (0 means zero),
// bytes 1-4 fraction bits 0-31, byte 5 fraction bits 32-38 and the sign in bit 7.
#include <array>
#include <cstddef>
#include <cstdint>

struct Real6 {
    std::array<uint8_t, 6> bytes;

    friend constexpr bool operator==(const Real6&, const Real6&) = default;
};

namespace real6_core {

// The six bytes as one little-endian 48-bit number, and back.
constexpr uint64_t bits48(const Real6& value) {
    uint64_t bits = 0;
    for (int i = 5; i >= 0; --i) {
        bits = bits << 8 | value.bytes[static_cast<std::size_t>(i)];
    }
    return bits;
}

constexpr Real6 from_bits48(uint64_t bits) {
    Real6 value{};
    for (std::size_t i = 0; i < 6; ++i) {
        value.bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return value;
}

}  // namespace real6_core
