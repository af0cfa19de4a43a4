/*
 * Draws pixels and characters in the mode that set_mode stored in mode_, and moves the cursor and
 * scrolls for teletype output. Each drawing path splits by mode kind: text cells, one byte per
 * pixel, or four planes written through the graphics controller. The teletype cursor lives in the
 * BIOS data area rather than in this object, so it is read at the start of a call and written back
 * at the end.
 */
#include "pc/bios_video.hpp"

#include "pc/rom.hpp"

namespace pc {

// Video memory offsets count from 0xA0000, so segment 0xB800 gives 0xB8000 - 0xA0000 = 0x18000. A
// mode must be set, as mode_ is dereferenced unchecked.
uint32_t VideoBios::window_offset(uint32_t offset) const {
    return (uint32_t{mode_->segment} << 4) - 0xA0000u + offset;
}

void VideoBios::gc_write(uint8_t index, uint8_t value) {
    vga_.write_port(0x3CE, index);
    vga_.write_port(0x3CF, value);
}

void VideoBios::planar_write(uint16_t offset, uint8_t mask, uint8_t colour, bool exclusive_or) {
    // The registers are put back to these values afterwards; where they hold them already, the
    // memory takes the write directly and only the index is left as the writes would leave it.
    const VgaRegisters& regs = vga_.regs();
    // The short way is open only if all four registers already hold what program_and_write would
    // restore; otherwise skipping the restore would leave different values behind.
    if (regs.gc[gc::bit_mask] == 0xFF && regs.gc[gc::set_reset] == 0x00 &&
        regs.gc[gc::enable_set_reset] == 0x00 &&
        regs.gc[gc::rotate] == gc::Rotate::of(gc::Function::copy)) [[likely]] {
        vga_.memory().set_reset_write(window_offset(offset), mask, colour, exclusive_or);
        // The long way ends by writing set/reset, so the index register must be left pointing
        // there too.
        if (regs.gc_index != gc::set_reset) vga_.write_port(0x3CE, gc::set_reset);
        return;
    }
    program_and_write(offset, mask, colour, exclusive_or);
}

void VideoBios::program_and_write(uint16_t offset, uint8_t mask, uint8_t colour,
                                  bool exclusive_or) {
    // Mask bits that are 1 take the new colour; the others are written back from the latches,
    // which is why a read must come before the write.
    gc_write(gc::bit_mask, mask);
    gc_write(gc::set_reset, colour & 0x0F);
    gc_write(gc::enable_set_reset, 0x0F);
    gc_write(gc::rotate,
             gc::Rotate::of(exclusive_or ? gc::Function::xor_latches : gc::Function::copy));
    VgaMemory& memory = vga_.memory();
    memory.cpu_read(window_offset(offset));  // loads the latches the bit mask keeps
    // In write mode 0 with set/reset enabled on all four planes, the colour comes from set/reset
    // and the byte written has no influence.
    memory.cpu_write(window_offset(offset), 0xFF);
    gc_write(gc::bit_mask, 0xFF);
    gc_write(gc::enable_set_reset, 0x00);
    gc_write(gc::rotate, gc::Rotate::of(gc::Function::copy));
    // This stays last because planar_write's short way leaves the index at this register to match.
    gc_write(gc::set_reset, 0x00);
}

// Coordinates outside the mode and calls before any mode set are dropped without a write.
void VideoBios::write_pixel(uint16_t x, uint16_t y, uint8_t colour) {
    if (mode_ == nullptr || x >= mode_->width || y >= mode_->height) return;
    switch (mode_->kind) {
        case ModeKind::linear256:
            vga_.memory().cpu_write(window_offset(uint32_t{y} * mode_->width + x), colour);
            break;
        case ModeKind::planar16:
            // At 640 pixels wide, x = 13 and y = 2 give byte 2 * 80 + 1 = 161 and mask 0x80 >> 5 =
            // 0x04. Bit 7 of the colour asks for XOR.
            planar_write(static_cast<uint16_t>(y * (mode_->width / 8u) + x / 8u),
                         static_cast<uint8_t>(0x80 >> (x & 7)), colour & 0x0F,
                         (colour & 0x80) != 0);
            break;
        case ModeKind::text:
            break;
    }
}

// Control codes only move the cursor; other codes are drawn and advance it. The bell returns at
// once, leaving the cursor untouched.
void VideoBios::teletype(uint8_t ch, uint8_t colour) {
    if (mode_ == nullptr) return;
    uint8_t column = memory_.read(bda::cursor_position);
    uint8_t row = memory_.read(bda::cursor_position + 1);
    switch (ch) {
        case 0x07:
            return;  // bell
        case 0x08:
            // Backspace stops at the left edge and erases nothing.
            if (column > 0) --column;
            break;
        case 0x0D:
            column = 0;
            break;
        case 0x0A:
            ++row;
            break;
        default:
            draw_glyph(ch, colour, column, row);
            // In an 80-column mode, a character drawn in column 79 moves the cursor to column 0 of
            // the next row.
            if (++column >= mode_->columns) {
                column = 0;
                ++row;
            }
            break;
    }
    // A call moves down by at most one row, so a single scroll brings a cursor that stepped off
    // the bottom back to the last row.
    if (row >= mode_->rows) {
        scroll_up();
        row = static_cast<uint8_t>(mode_->rows - 1);
    }
    place_cursor(column, row);
}

void VideoBios::draw_glyph(uint8_t ch, uint8_t colour, uint8_t column, uint8_t row) {
    VgaMemory& memory = vga_.memory();
    if (mode_->kind == ModeKind::text) {
        // Only the character byte is written: the cell keeps its attribute and the colour argument
        // is ignored.
        memory.cpu_write(window_offset((uint32_t{row} * mode_->columns + column) * 2), ch);
        return;
    }
    const uint8_t height = mode_->char_height;
    for (uint32_t line = 0; line < height; ++line) {
        // Only codes 0-127 have glyphs in the ROM; the rest draw blank.
        const uint8_t bits =
            ch < 128 ? memory_.read(SystemMemory::linear(
                           rom_segment,
                           static_cast<uint16_t>(rom_font_offset + 8 * ch + line * 8 / height)))
                     : 0;
        const uint32_t y = uint32_t{row} * height + line;
        if (mode_->kind == ModeKind::linear256) {
            for (uint32_t i = 0; i < 8; ++i) {
                const uint32_t x = uint32_t{column} * 8 + i;
                // Bit 7 is the leftmost pixel. Clear bits are painted 0, so the cell is opaque,
                // and bit 7 of the colour has no XOR meaning here.
                memory.cpu_write(window_offset(y * mode_->width + x),
                                 ((bits >> (7 - i)) & 1) ? colour : 0);
            }
            continue;
        }
        const auto offset = static_cast<uint16_t>(y * (mode_->width / 8u) + column);
        if (colour & 0x80) {
            // XOR touches only the glyph's set bits, so drawing the same character again restores
            // what was there.
            planar_write(offset, bits, colour & 0x0F, true);
        } else {
            planar_write(offset, bits, colour & 0x0F, false);
            // The second write uses the inverted mask to paint the background 0, replacing
            // whatever the cell held.
            planar_write(offset, static_cast<uint8_t>(~bits), 0, false);
        }
    }
}

void VideoBios::scroll_up() {
    VgaMemory& memory = vga_.memory();
    const auto copy_up = [&](uint32_t line_bytes, uint32_t lines, uint32_t by_lines) {
        // The copy must run upwards in address: source and destination overlap, and each byte has
        // to be read before it is overwritten. With 160-byte rows and 25 rows, bytes 160 to 3999
        // move to 0 to 3839.
        for (uint32_t i = by_lines * line_bytes; i < lines * line_bytes; ++i) {
            const uint8_t value = memory.cpu_read(window_offset(i));
            memory.cpu_write(window_offset(i - by_lines * line_bytes), value);
        }
    };
    switch (mode_->kind) {
        case ModeKind::text: {
            const uint32_t row_bytes = mode_->columns * 2u;
            copy_up(row_bytes, mode_->rows, 1);
            for (uint32_t i = (mode_->rows - 1u) * row_bytes; i < mode_->rows * row_bytes; i += 2) {
                memory.cpu_write(window_offset(i), blank_character);
                memory.cpu_write(window_offset(i + 1), blank_attribute);
            }
            break;
        }
        case ModeKind::linear256:
            copy_up(mode_->width, mode_->height, mode_->char_height);
            for (uint32_t i = (mode_->height - mode_->char_height) * uint32_t{mode_->width};
                 i < uint32_t{mode_->height} * mode_->width; ++i) {
                memory.cpu_write(window_offset(i), 0);
            }
            break;
        case ModeKind::planar16: {
            // Write mode 1 moves all four planes through the latches at once.
            const gc::Mode mode = vga_.regs().gc_mode();
            // In write mode 1 the read in copy_up fills the latches and the write stores them,
            // ignoring the byte passed.
            gc_write(gc::mode, mode.with_write_mode(1));
            const uint32_t line_bytes = mode_->width / 8u;
            copy_up(line_bytes, mode_->height, mode_->char_height);
            // The saved mode returns before the bottom lines are blanked, because write mode 1
            // would store latches instead of the colour.
            gc_write(gc::mode, mode.bits);
            for (uint32_t i = (mode_->height - mode_->char_height) * line_bytes;
                 i < mode_->height * line_bytes; ++i) {
                planar_write(static_cast<uint16_t>(i), 0xFF, 0, false);
            }
            break;
        }
    }
}

void VideoBios::place_cursor(uint8_t column, uint8_t row) {
    memory_.write(bda::cursor_position, column);
    memory_.write(bda::cursor_position + 1, row);
    // The data area is updated in every mode, but only text modes have a hardware cursor to move.
    if (mode_->kind != ModeKind::text) return;
    // The CRTC counts cells, not bytes: row 2, column 5 of 80 columns is 165, sent as high byte
    // 0x00 and low byte 0xA5.
    const auto location = static_cast<uint16_t>(row * mode_->columns + column);
    const uint16_t crtc_port = static_cast<uint16_t>(vga_.crtc_base() + 4);
    vga_.write_port(crtc_port, crtc::cursor_high);
    vga_.write_port(crtc_port + 1, static_cast<uint8_t>(location >> 8));
    vga_.write_port(crtc_port, crtc::cursor_low);
    vga_.write_port(crtc_port + 1, static_cast<uint8_t>(location));
}

}  // namespace pc
