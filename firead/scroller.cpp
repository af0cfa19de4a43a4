#include "firead/scroller.hpp"

#include "common/screen/screen.hpp"
#include "firead/memory_image.hpp"

namespace firead {

// Each lit pixel, counted row by row, is one shade brighter than the one before, up to 255.
void build_glyph_shades() {
    for (uint16_t i = 0; i < ad_text_length; ++i) {
        uint8_t shade = shadow_shade;
        const auto code = static_cast<int16_t>(static_cast<int8_t>(AdText[i]));
        for (uint16_t y = 0; y < glyph_size; ++y) {
            const uint8_t font_byte = screen::rom_font_row(code, y);
            for (uint16_t x = 0; x < glyph_size; ++x) {
                const bool lit = (font_byte >> (7 - x)) & 1;
                if (lit && shade < 255) ++shade;
                GlyphShades[x][y][i] = lit ? shade : 0;
            }
        }
    }
}

void advance_scroll(ScrollState& scroll) {
    if (scroll.pixel_offset < 7) {
        ++scroll.pixel_offset;
        return;
    }
    scroll.pixel_offset = 0;
    if (scroll.first_char < last_first_char) {
        ++scroll.first_char;
    } else {
        scroll.first_char = 1;
        scroll.pixel_offset = wrap_pixel_offset;
    }
}

// Later writes win: a shadow survives only under a lit pixel whose lower neighbour is unlit.
void overlay_text(const ScrollState& scroll) {
    for (int16_t k = scroll.first_char; k < scroll.first_char + visible_chars; ++k) {
        for (uint16_t y = 0; y < glyph_size; ++y) {
            for (uint16_t x = 0; x < glyph_size; ++x) {
                const auto column =
                    static_cast<int16_t>(8 * (k - scroll.first_char) + x - scroll.pixel_offset);
                if (column <= 0 || column >= grid_columns) continue;
                const uint8_t shade = GlyphShades[x][y][static_cast<uint16_t>(k)];
                if (shade == 0) continue;
                // The shade goes in sign-widened: cells of 211-255 get a high byte of FFh.
                ShowGrid[static_cast<size_t>((text_top_row + y) * grid_columns + column)] =
                    static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(shade)));
                ShowGrid[static_cast<size_t>((text_top_row + 1 + y) * grid_columns + column)] =
                    shadow_shade;
            }
        }
    }
}

}  // namespace firead
