#pragma once
// Product shading on the 640 x 480 16-colour screen.
#include <cstdint>

namespace xyshade {

inline constexpr uint16_t columns = 640;
inline constexpr uint16_t rows = 480;

// Bits 8 to 15 of the 16-bit product: mode 12h shows bits 8 to 11 of x * y; bit 15 asks
// the BIOS for an exclusive or, which changes nothing on a cleared screen.
constexpr uint8_t shade_of(uint16_t x, uint16_t y) {
    return static_cast<uint8_t>(static_cast<uint16_t>(x * y) >> 8);
}

// Every pixel row by row, the key port read before each; true when the drawing completed,
// false when Esc stopped it (that pixel left unwritten). Expects mode 12h to be set.
bool draw_shading();

// Polls the key port until it reads Esc.
void wait_for_esc();

}  // namespace xyshade
