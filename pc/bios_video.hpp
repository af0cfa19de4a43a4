#pragma once
// The video BIOS (interrupt 10h): mode set, write pixel and teletype, done through the VGA's
// ports and processor memory path as a BIOS does, with its state in the BIOS data area.
#include <cstdint>

#include "pc/bios_modes.hpp"
#include "pc/system_memory.hpp"
#include "pc/vga.hpp"

namespace pc {

class VideoBios {
  public:
    VideoBios(Vga& vga, SystemMemory& memory) : vga_(vga), memory_(memory) {}

    void set_mode(uint8_t al);  // bit 7 set: keep video memory
    void write_pixel(uint16_t x, uint16_t y, uint8_t colour);
    void teletype(uint8_t ch, uint8_t colour);

  private:
    static constexpr uint8_t blank_character = 0x20, blank_attribute = 0x07;

    void program_registers(const VideoModeTable& table);
    void load_palette(const VideoModeTable& table);
    void load_text_font();
    void write_data_area(const VideoModeTable& table);
    void gc_write(uint8_t index, uint8_t value);
    // Planar modes: writes `colour` into the pixels of `mask` at `offset`, XOR when asked.
    void planar_write(uint16_t offset, uint8_t mask, uint8_t colour, bool exclusive_or);
    // The same by programming the graphics controller, reading and writing through it, and
    // putting its registers back.
    [[gnu::noinline]] void program_and_write(uint16_t offset, uint8_t mask, uint8_t colour,
                                             bool exclusive_or);
    uint32_t window_offset(uint32_t offset) const;

    void draw_glyph(uint8_t ch, uint8_t colour, uint8_t column, uint8_t row);
    void scroll_up();
    void place_cursor(uint8_t column, uint8_t row);

    Vga& vga_;
    SystemMemory& memory_;
    const VideoModeTable* mode_ = nullptr;
};

}  // namespace pc
