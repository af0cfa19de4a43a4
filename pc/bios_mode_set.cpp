/*
 * Carries out a video mode set from one table entry: registers first, then the DAC, video memory,
 * the text font and the BIOS data area. The registers come first because the misc output value
 * decides where the CRTC ports sit, and the later writes to the screen window go through the mode
 * just programmed. set_mode also stores the entry in mode_, which the font loader and the drawing
 * services read.
 */
#include "pc/bios_palettes.hpp"
#include "pc/bios_video.hpp"
#include "pc/rom.hpp"

namespace pc {

namespace {
constexpr uint32_t font_cell_stride = 32;  // plane 2 bytes per character generator cell
}  // namespace

// Bit 7 is stripped before the lookup, so 0x92 selects mode 0x12 and keeps the memory. An unknown
// mode returns before anything changes, leaving the previous mode in force.
void VideoBios::set_mode(uint8_t al) {
    const VideoModeTable* table = find_video_mode(al & 0x7F);
    if (table == nullptr) return;
    mode_ = table;
    program_registers(*table);
    load_palette(*table);
    if (!(al & 0x80)) {
        vga_.memory().clear();
        if (table->kind == ModeKind::text) {
            const uint32_t screen = window_offset(0);
            // Text memory is filled with character and attribute pairs over the whole 32 KB
            // window, not just the visible page, so every page starts blank.
            for (uint32_t cell = 0; cell < 0x8000; cell += 2) {
                vga_.memory().cpu_write(screen + cell, blank_character);
                vga_.memory().cpu_write(screen + cell + 1, blank_attribute);
            }
        }
    }
    // This comes after the clear, which would wipe glyphs loaded earlier, and outside its branch,
    // so a text mode gets its font even when memory is kept.
    if (table->kind == ModeKind::text) load_text_font();
    write_data_area(*table);
}

void VideoBios::program_registers(const VideoModeTable& table) {
    const auto out = [this](uint16_t port, uint8_t value) { vga_.write_port(port, value); };
    out(0x3C4, seq::reset);
    out(0x3C5, 0x01);  // synchronous reset while the clock changes
    out(0x3C2, table.misc_output);
    for (uint8_t i = 1; i < seq::count; ++i) {
        out(0x3C4, i);
        out(0x3C5, table.seq[i]);
    }
    // The loop above starts at 1 so that the table's own reset value goes in last, once the clock
    // and the other sequencer registers are set.
    out(0x3C4, seq::reset);
    out(0x3C5, table.seq[seq::reset]);

    const uint16_t crtc_port = vga_.crtc_base() + 4;
    out(crtc_port, crtc::retrace_end);
    // Bit 7 of this register locks CRTC registers 0 to 7, which the loop writes before it reaches
    // this one again. The lock is lifted first, and the loop then stores the table's value.
    out(crtc_port + 1, crtc::RetraceEnd{table.crtc[crtc::retrace_end]}.unprotected());
    for (uint8_t i = 0; i < crtc::count; ++i) {
        out(crtc_port, i);
        out(crtc_port + 1, table.crtc[i]);
    }

    // The read sets the attribute controller's flip-flop to expect an index; port 0x3C0 then takes
    // index and data in turn.
    vga_.read_input_status(0);
    for (uint8_t i = 0; i < ac::count; ++i) {
        out(0x3C0, i);
        out(0x3C0, table.ac[i]);
    }
    // The indices above leave the palette source bit clear, which blanks the display; setting it
    // hands the palette back to the video output.
    out(0x3C0, ac::palette_source);

    for (uint8_t i = 0; i < gc::count; ++i) gc_write(i, table.gc[i]);
}

void VideoBios::load_palette(const VideoModeTable& table) {
    vga_.write_port(0x3C6, 0xFF);
    vga_.write_port(0x3C8, 0x00);
    const auto load = [this](const DacEntry& entry) {
        vga_.write_port(0x3C9, entry.red);
        vga_.write_port(0x3C9, entry.green);
        vga_.write_port(0x3C9, entry.blue);
    };
    if (table.kind == ModeKind::linear256) {
        for (const DacEntry& entry : default_dac_256()) load(entry);
        return;
    }
    for (const DacEntry& entry : default_dac_64()) load(entry);
    // Entries 64 to 255 are blacked out so that no colours of an earlier 256-colour mode remain.
    for (int i = 64; i < 256; ++i) load(DacEntry{});
}

// The ROM holds 8-line glyphs for codes 0-127; taller cells repeat each glyph row.
void VideoBios::load_text_font() {
    const uint8_t height = mode_->char_height;
    for (uint32_t code = 0; code < 256; ++code) {
        for (uint32_t line = 0; line < font_cell_stride; ++line) {
            uint8_t bits = 0;
            if (code < 128 && line < height) {
                const uint32_t row = line * 8 / height;
                bits = memory_.read(SystemMemory::linear(
                    rom_segment, static_cast<uint16_t>(rom_font_offset + 8 * code + row)));
            }
            vga_.memory().set_plane_byte(2, static_cast<uint16_t>(code * font_cell_stride + line),
                                         bits);
        }
    }
}

void VideoBios::write_data_area(const VideoModeTable& table) {
    memory_.write(bda::video_mode, table.mode);
    memory_.write_word(bda::columns, table.columns);
    // A 640x480 planar mode gives 640 * 480 / 8 = 38,400 bytes, as each address covers eight
    // pixels; 320x200 in 256 colours gives 64,000.
    const uint32_t page_bytes =
        table.kind == ModeKind::text
            ? 0x1000u
            : uint32_t{table.width} * table.height / (table.kind == ModeKind::planar16 ? 8u : 1u);
    memory_.write_word(bda::page_size, static_cast<uint16_t>(page_bytes));
    memory_.write_word(bda::page_offset, 0);
    for (uint32_t page = 0; page < 8; ++page)
        memory_.write_word(bda::cursor_position + 2 * page, 0);
    // The end line goes in the low byte and the start line in the high byte.
    memory_.write(bda::cursor_shape, table.crtc[crtc::cursor_end]);
    memory_.write(bda::cursor_shape + 1, table.crtc[crtc::cursor_start]);
    memory_.write(bda::active_page, 0);
    memory_.write_word(bda::crtc_port, static_cast<uint16_t>(vga_.crtc_base() + 4));
    memory_.write(bda::rows_minus_one, static_cast<uint8_t>(table.rows - 1));
    memory_.write_word(bda::char_height, table.char_height);
}

}  // namespace pc
