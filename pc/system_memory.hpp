#pragma once
// The first megabyte outside the video window: conventional RAM (interrupt vectors, BIOS data
// area) and the 64 KB system ROM at F0000h, which the processor cannot write.
#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/already_zero.hpp"

namespace pc {

class SystemMemory {
  public:
    static constexpr uint32_t size = 0x100000;
    static constexpr uint32_t ram_end = 0xA0000;
    static constexpr uint32_t rom_start = 0xF0000;

    static constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
        return ((uint32_t{segment} << 4) + offset) & (size - 1);
    }

    SystemMemory() : bytes_{} {}
    explicit SystemMemory(AlreadyZero) {}

    void clear_ram() { ram_written_.clear(bytes_.data()); }
    // Addresses wrap at 1 MB, as on the 8086.
    uint8_t read(uint32_t address) const {
        address &= size - 1;
        return address < ram_end || address >= rom_start ? bytes_[address] : 0xFF;
    }
    void write(uint32_t address, uint8_t value) {
        address &= size - 1;
        if (address < ram_end) {
            bytes_[address] = value;
            ram_written_.mark(address);
        }
    }
    void write_rom(uint32_t address, uint8_t value) { bytes_[address & (size - 1)] = value; }

    uint16_t read_word(uint32_t address) const {
        return static_cast<uint16_t>(read(address) | (read(address + 1) << 8));
    }
    void write_word(uint32_t address, uint16_t value) {
        write(address, static_cast<uint8_t>(value));
        write(address + 1, static_cast<uint8_t>(value >> 8));
    }
    uint32_t read_dword(uint32_t address) const {
        return read_word(address) | (uint32_t{read_word(address + 2)} << 16);
    }
    void write_dword(uint32_t address, uint32_t value) {
        write_word(address, static_cast<uint16_t>(value));
        write_word(address + 2, static_cast<uint16_t>(value >> 16));
    }

  private:
    std::array<uint8_t, size> bytes_;
    WrittenPages<uint8_t, ram_end> ram_written_;
};

// Offsets in the BIOS data area at 0040:0000.
namespace bda {
inline constexpr uint32_t base = 0x400;
inline constexpr uint32_t keyboard_flags = base + 0x17, keyboard_head = base + 0x1A,
                          keyboard_tail = base + 0x1C, keyboard_buffer = base + 0x1E,
                          keyboard_buffer_end = base + 0x3E;
inline constexpr uint32_t video_mode = base + 0x49, columns = base + 0x4A, page_size = base + 0x4C,
                          page_offset = base + 0x4E, cursor_position = base + 0x50,
                          cursor_shape = base + 0x60, active_page = base + 0x62,
                          crtc_port = base + 0x63;
inline constexpr uint32_t timer_ticks = base + 0x6C, timer_rollover = base + 0x70;
inline constexpr uint32_t keyboard_buffer_start_ptr = base + 0x80,
                          keyboard_buffer_end_ptr = base + 0x82;
inline constexpr uint32_t keyboard_status = base + 0x96;
inline constexpr uint32_t rows_minus_one = base + 0x84, char_height = base + 0x85;
}  // namespace bda

}  // namespace pc
