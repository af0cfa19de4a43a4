#pragma once
// The screen and keyboard operations the programs call, on the one emulated PC.
#include <cstdint>

namespace screen {

void select_video_mode(uint8_t mode);                     // int 10h AH=00h, AL=mode
void bios_pixel(uint16_t x, uint16_t y, uint8_t colour);  // int 10h AH=0Ch, page 0
uint8_t read_key_port();                                  // in al, 60h
void await_retrace();                                     // 3DAh bit 3: while set, until set
void load_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// Index port then data port, as two byte outputs...
void write_vga_register(uint16_t index_port, uint8_t index, uint8_t data);
// ...or one 16-bit output: index in the low byte, data in the high byte.
void write_vga_register(uint16_t index_port, uint16_t index_and_data);
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// The byte at F000:FA6E + 8 * code + row, the offset formed in 16-bit arithmetic.
uint8_t rom_font_row(int16_t code, uint16_t row);

void disable_interrupts();  // cli
void enable_interrupts();   // sti

// The 64 KB of video memory at segment A000h.
struct VideoWindowAccess {
    void write_byte(uint16_t offset, uint8_t value) const;
    void write_word(uint16_t offset, uint16_t value) const;
    uint8_t read_byte(uint16_t offset) const;
};
inline constexpr VideoWindowAccess VideoWindow{};

}  // namespace screen
