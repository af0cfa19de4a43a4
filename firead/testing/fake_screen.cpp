#include "firead/testing/fake_screen.hpp"

#include <cstdio>

#include "common/screen/screen.hpp"

namespace fake_screen {

State& state() {
    static State the_state;
    return the_state;
}

void reset() {
    state() = State{};
}

namespace {

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

void note(const std::string& what) {
    state().log.push_back(what);
}

}  // namespace
}  // namespace fake_screen

namespace screen {

using fake_screen::hex;
using fake_screen::note;
using fake_screen::state;

void select_video_mode(uint8_t mode) {
    note("mode " + hex(mode, 2));
}
void bios_pixel(uint16_t, uint16_t, uint8_t) {
    note("pixel");
}

uint8_t read_key_port() {
    auto& keys = state().keys;
    const uint64_t n = state().key_reads++;
    note("key");
    return keys[n < keys.size() ? n : keys.size() - 1];
}

void await_retrace() {
    note("retrace");
}

void load_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    note("dac");
    state().dac[index] = {red, green, blue};
    state().dac_order.push_back(index);
}

void write_vga_register(uint16_t index_port, uint8_t index, uint8_t data) {
    port_out(index_port, index);
    port_out(static_cast<uint16_t>(index_port + 1), data);
}

void write_vga_register(uint16_t index_port, uint16_t index_and_data) {
    note("outw " + hex(index_port, 3) + " " + hex(index_and_data, 4));
}

uint8_t port_in(uint16_t port) {
    note("in " + hex(port, 3));
    return port == 0x3D5 ? state().crtc_max_scan_line : 0xFF;
}

void port_out(uint16_t port, uint8_t value) {
    note("out " + hex(port, 3) + " " + hex(value, 2));
}

uint8_t rom_font_row(int16_t code, uint16_t row) {
    note("font");
    state().font_codes.push_back(code);
    return state().font ? state().font(code, row) : 0;
}

void disable_interrupts() {
    note("cli");
}
void enable_interrupts() {
    note("sti");
}

void VideoWindowAccess::write_byte(uint16_t offset, uint8_t value) const {
    state().video[offset] = value;
}

void VideoWindowAccess::write_word(uint16_t offset, uint16_t value) const {
    note("word");
    state().video[offset] = static_cast<uint8_t>(value);
    state().video[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(value >> 8);
}

uint8_t VideoWindowAccess::read_byte(uint16_t offset) const {
    return state().video[offset];
}

}  // namespace screen
