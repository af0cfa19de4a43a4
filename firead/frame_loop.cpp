#include "firead/frame_loop.hpp"

#include <cstdint>

#include "common/screen/screen.hpp"
#include "firead/heat.hpp"
#include "firead/memory_image.hpp"

namespace firead {
namespace {

constexpr uint16_t sequencer_index = 0x3C4;
constexpr uint16_t crtc_index = 0x3D4;
constexpr uint16_t crtc_data = 0x3D5;
constexpr uint8_t esc_make_code = 0x01;

// One 16-bit output to an index port: index in the low byte, value in the high byte.
constexpr uint16_t register_word(uint8_t index, uint8_t value) {
    return static_cast<uint16_t>(index | value << 8);
}

// Running components: each rule nudges the colour of the entry before. Components past 63 go
// out as they are; the DAC keeps their low six bits.
void load_fire_palette() {
    uint8_t red = 0, green = 0, blue = 0;
    bool cyan = false;
    for (uint16_t i = 1; i <= 255; ++i) {
        if (i < 10) ++blue;
        if (i > 10 && i < 20) --blue;
        if (i < 64) ++red;
        if (i > 64 && i < 128) ++green;
        if (i > 136 && i < 200) ++blue;
        if (i == 210) {
            red = 0;
            green = 25;
            blue = 25;
            cyan = true;
        }
        if (cyan) {
            ++green;
            ++blue;
        }
        screen::load_dac_entry(static_cast<uint8_t>(i), red, green, blue);
    }
}

void copy_heat_to_show() {
    for (uint16_t p = 0; p < show_cells; p += 2) {
        ShowGrid[p] = HeatGrid[p];
        ShowGrid[p + 1u] = HeatGrid[p + 1u];
    }
}

bool esc_pressed() {
    // Sign-widened compare: only the make code ends the loop, never the release code 81h.
    return static_cast<int16_t>(static_cast<int8_t>(screen::read_key_port())) == esc_make_code;
}

}  // namespace

void setup_block_display() {
    screen::disable_interrupts();
    // Chain-4 off and all four planes written: each byte becomes a block four pixels wide.
    screen::write_vga_register(sequencer_index, register_word(0x04, 0x06));
    screen::write_vga_register(sequencer_index, register_word(0x02, 0x0F));
    // Byte addressing, so the offset register's 28h now means 80 bytes per row.
    screen::write_vga_register(crtc_index, register_word(0x14, 0x00));
    screen::write_vga_register(crtc_index, register_word(0x17, 0xE3));
    // Each memory row on 8 scan lines: 400 / 8 = 50 rows.
    screen::port_out(crtc_index, 0x09);
    const uint8_t max_scan_line = screen::port_in(crtc_data);
    screen::port_out(crtc_data, static_cast<uint8_t>((max_scan_line & 0xE0) | 0x07));
    load_fire_palette();
}

void upload_show_grid() {
    for (uint16_t p = 0; p < show_cells; p += 2) {
        const auto pair = static_cast<uint16_t>((ShowGrid[p] & 0xFF) | ShowGrid[p + 1u] << 8);
        screen::VideoWindow.write_word(p, pair);
    }
}

void run_frame(FrameLoopState& loop) {
    advance_scroll(loop.scroll);
    if (loop.frame_parity == 1) {
        loop.frame_parity = 0;
        fire_step();
        refill_fuel();
    } else {
        ++loop.frame_parity;
    }
    copy_heat_to_show();
    overlay_text(loop.scroll);
    ShowGrid[0] = 0;
    screen::await_retrace();
    upload_show_grid();
}

void main_routine() {
    // pixel_offset starts where every wrap puts it, so the first pass runs like all later ones.
    FrameLoopState loop{.scroll = {.first_char = 1, .pixel_offset = wrap_pixel_offset},
                        .frame_parity = 0};
    clear_heat_grid();
    screen::select_video_mode(0x13);
    setup_block_display();
    build_glyph_shades();

    while (!esc_pressed()) run_frame(loop);

    screen::select_video_mode(0x03);
    screen::enable_interrupts();
}

}  // namespace firead
