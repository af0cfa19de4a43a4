#pragma once
// The six-byte floating type and its byte layout: byte 0 the biased exponent (0 means zero),
// bytes 1-4 fraction bits 0-31, byte 5 fraction bits 32-38 and the sign in bit 7.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Aligned to eight bytes, so that a value moves as one 64-bit word (in a register, through
// memory) rather than in pieces that later wider reads would have to wait for.
struct alignas(8) Real6 {
    std::array<uint8_t, 6> bytes;

    friend constexpr bool operator==(const Real6&, const Real6&) = default;
};

namespace real6_core {

// The six bytes as one little-endian number in the low 48 bits of a word, the bits above them
// being whatever the two bytes after the value hold: at run time one copy of the whole aligned
// word (the host is little-endian too), for operations that look at bits 0-47 only.
constexpr uint64_t stored_word(const Real6& value) {
    if (std::is_constant_evaluated()) {
        uint64_t bits = 0;
        for (size_t i = 6; i-- > 0;) {
            bits = bits << 8 | value.bytes[i];
        }
        return bits;
    }
    uint64_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// The six bytes as one little-endian 48-bit number, and back; the two bytes after the value are
// ignored on the way in and written as zero on the way out.
constexpr uint64_t bits48(const Real6& value) {
    return stored_word(value) & ((uint64_t{1} << 48) - 1);
}

constexpr Real6 from_bits48(uint64_t bits) {
    Real6 value{};
    if (std::is_constant_evaluated()) {
        for (size_t i = 0; i < 6; ++i) {
            value.bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        }
        return value;
    }
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

static_assert(sizeof(Real6) == sizeof(uint64_t));

}  // namespace real6_core
