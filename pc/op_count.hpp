#pragma once
// Counted operations of the emulated machine: run-time arithmetic (including the steps inside
// sine and cosine), port accesses, BIOS calls and video memory bytes/words. A plain add per
// operation, so that counting costs nothing measurable; an optional machine speed turns the count
// into emulated time at the next platform call.
#include <cstdint>

namespace pc {

inline uint64_t counted_operations = 0;

inline void count_operations(uint64_t n = 1) {
    counted_operations += n;
}

}  // namespace pc
