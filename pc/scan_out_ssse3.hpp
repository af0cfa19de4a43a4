#pragma once
// Scan-out's cell conversions sixteen pixels at a time, for x86 processors with SSSE3 byte
// shuffles; the build targets processors without them, so each is picked at run time.
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>

#include <array>
#include <cstdint>

#define DOSVGA_SCAN_SSSE3 1

namespace pc::scan_ssse3 {

inline bool available() {
    static const bool supported = [] {
        __builtin_cpu_init();  // the first frame may come from a static initialiser
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return supported;
}

// One plane's share of sixteen dots: its byte of each cell spread over eight lanes by
// `select`, each lane's bit tested, `weight` where set.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i plane_dots(__m128i cells,
                                                                       __m128i select,
                                                                       __m128i weight) {
    const __m128i bits = _mm_set1_epi64x(0x0102040810204080);
    const __m128i plane = _mm_shuffle_epi8(cells, select);
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(plane, bits), bits), weight);
}

// Pairs of planar cells at once, the sixteen dots' colours taken by one shuffle. Reads and
// writes whole pairs.
[[gnu::target("ssse3")]] inline void planar_colours(const uint32_t* cells, int count,
                                                    const std::array<uint8_t, 16>& colours,
                                                    uint8_t* out) {
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.data()));
    // Lanes 0-7 take plane p of the first cell, lanes 8-15 plane p of the second.
    const __m128i plane0 = _mm_set_epi64x(0x0404040404040404, 0x0000000000000000);
    const __m128i plane1 = _mm_set_epi64x(0x0505050505050505, 0x0101010101010101);
    const __m128i plane2 = _mm_set_epi64x(0x0606060606060606, 0x0202020202020202);
    const __m128i plane3 = _mm_set_epi64x(0x0707070707070707, 0x0303030303030303);
    for (int k = 0; k < count; k += 2, out += 16) {
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cells + k));
        const __m128i dots = _mm_or_si128(_mm_or_si128(plane_dots(two, plane0, _mm_set1_epi8(1)),
                                                       plane_dots(two, plane1, _mm_set1_epi8(2))),
                                          _mm_or_si128(plane_dots(two, plane2, _mm_set1_epi8(4)),
                                                       plane_dots(two, plane3, _mm_set1_epi8(8))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(table, dots));
    }
}

// Four 256-colour cells at once: each byte's nibbles through their halves of the 8-bit pixel.
// Reads and writes whole groups of four.
[[gnu::target("ssse3")]] inline void byte_pixels(const uint32_t* cells, int count,
                                                 const std::array<uint8_t, 16>& high,
                                                 const std::array<uint8_t, 16>& low, uint8_t* out) {
    const __m128i high_table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high.data()));
    const __m128i low_table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low.data()));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (int k = 0; k < count; k += 4, out += 16) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k));
        const __m128i hi = _mm_and_si128(_mm_srli_epi16(four, 4), nibble);
        const __m128i lo = _mm_and_si128(four, nibble);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out),
            _mm_or_si128(_mm_shuffle_epi8(high_table, hi), _mm_shuffle_epi8(low_table, lo)));
    }
}

}  // namespace pc::scan_ssse3

#endif
