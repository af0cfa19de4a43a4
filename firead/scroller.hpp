#pragma once
// The advertisement line: glyph shades built once, then moved one block left per frame.
#include <cstdint>

namespace firead {

struct ScrollState {
    int16_t first_char;    // AdText index of the first character drawn, 1 .. 375
    int16_t pixel_offset;  // blocks that character has moved left of block column 0
};

inline constexpr int16_t last_first_char = 375;  // shows the 11 trailing spaces
inline constexpr int16_t wrap_pixel_offset = -100;
inline constexpr int visible_chars = 11;
inline constexpr int text_top_row = 6;
inline constexpr uint8_t shadow_shade = 210;

void build_glyph_shades();
void advance_scroll(ScrollState& scroll);
void overlay_text(const ScrollState& scroll);

}  // namespace firead
