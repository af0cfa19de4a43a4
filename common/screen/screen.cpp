/*
 * Turns the programs' screen, keyboard and port operations into calls on the one emulated PC. Each
 * function fetches the machine through pc::the_pc() and keeps no state itself, so the order of
 * calls is the order the machine sees.
 */
#include "common/screen/screen.hpp"

#include "pc/machine.hpp"
#include "pc/rom.hpp"

namespace screen {

namespace {
constexpr uint16_t status_port = 0x3DA, key_port = 0x60;
constexpr uint16_t dac_write_index = 0x3C8, dac_data = 0x3C9;
constexpr uint16_t video_segment = 0xA000;
constexpr uint8_t vertical_retrace = 0x08;
}  // namespace

void select_video_mode(uint8_t mode) {
    pc::the_pc().bios_set_mode(mode);
}

void bios_pixel(uint16_t x, uint16_t y, uint8_t colour) {
    pc::the_pc().bios_write_pixel(0, x, y, colour);
}

uint8_t read_key_port() {
    return pc::the_pc().in(key_port);
}

// Waits for a retrace to begin. The first loop lets one already under way finish; without it, two
// calls within the same retrace would both return at once and a frame loop would run too fast.
void await_retrace() {
    pc::Machine& machine = pc::the_pc();
    while (machine.in(status_port)&vertical_retrace) {
    }
    while (!(machine.in(status_port)&vertical_retrace)) {
    }
}

// The index must go out first: it selects the entry, and the three data writes then fill red,
// green and blue in that order.
void load_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc::Machine& machine = pc::the_pc();
    machine.out(dac_write_index, index);
    machine.out(dac_data, red);
    machine.out(dac_data, green);
    machine.out(dac_data, blue);
}

void write_vga_register(uint16_t index_port, uint8_t index, uint8_t data) {
    pc::Machine& machine = pc::the_pc();
    // The index selects the register that the data port, one address higher, then writes.
    machine.out(index_port, index);
    machine.out(static_cast<uint16_t>(index_port + 1), data);
}

void write_vga_register(uint16_t index_port, uint16_t index_and_data) {
    pc::the_pc().out_word(index_port, index_and_data);
}

uint8_t port_in(uint16_t port) {
    return pc::the_pc().in(port);
}

void port_out(uint16_t port, uint8_t value) {
    pc::the_pc().out(port, value);
}

uint8_t rom_font_row(int16_t code, uint16_t row) {
    // The cast wraps the sum at 64 KB: code 200, row 0 gives FA6Eh + 640h = 100AEh, which becomes
    // 00AEh.
    const auto offset = static_cast<uint16_t>(pc::rom_font_offset + 8 * code + row);
    return pc::the_pc().read_byte(pc::rom_segment, offset);
}

void disable_interrupts() {
    pc::the_pc().cli();
}

void enable_interrupts() {
    pc::the_pc().sti();
}

void VideoWindowAccess::write_byte(uint16_t offset, uint8_t value) const {
    pc::the_pc().write_byte(video_segment, offset, value);
}

void VideoWindowAccess::write_word(uint16_t offset, uint16_t value) const {
    pc::the_pc().write_word(video_segment, offset, value);
}

uint8_t VideoWindowAccess::read_byte(uint16_t offset) const {
    return pc::the_pc().read_byte(video_segment, offset);
}

}  // namespace screen
