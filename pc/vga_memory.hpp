#pragma once
// 256 KB of video memory as four 64 KB planes and the path a processor access takes through
// the sequencer and graphics controller: memory map, chain-4 / odd-even / plane addressing,
// write modes 0-3 with rotate, set/reset, logical function and bit mask, latches, read modes.
#include <array>
#include <cstdint>

#include "pc/vga_registers.hpp"

namespace pc {

class VgaMemory {
  public:
    static constexpr uint32_t plane_size = 0x10000;

    // The access path follows these registers; they must outlive the memory.
    explicit VgaMemory(const VgaRegisters& regs) : regs_(regs) {}
    VgaMemory(const VgaMemory&) = delete;
    VgaMemory& operator=(const VgaMemory&) = delete;

    void clear();
    // A sequencer, graphics controller or misc output write: the access path is re-derived
    // at the next processor access, so a run of register writes costs one derivation.
    void registers_changed() { stale_ = true; }

    // `window_offset` is the processor address minus A0000h (0 .. 1FFFFh).
    void cpu_write(uint32_t window_offset, uint8_t value);
    uint8_t cpu_read(uint32_t window_offset);

    // One 32-bit cell per plane address: plane p is byte p.
    uint32_t cell(uint16_t address) const { return cells_[address]; }
    const std::array<uint32_t, plane_size>& cells() const { return cells_; }
    uint8_t plane_byte(int plane, uint16_t address) const {
        return static_cast<uint8_t>(cells_[address] >> (8 * plane));
    }
    void set_plane_byte(int plane, uint16_t address, uint8_t value);

  private:
    enum class Addressing : uint8_t { planar, odd_even, chain4 };
    struct Target {
        uint16_t address;
        uint8_t plane_bits;  // planes addressed by this offset (before the map mask)
        uint8_t read_plane;
    };
    Target target(uint32_t offset) const;
    uint32_t logic(uint32_t data) const;
    void configure();
    void refresh() {
        if (stale_) configure();
    }

    const VgaRegisters& regs_;
    bool stale_ = true;
    std::array<uint32_t, plane_size> cells_{};
    uint32_t latches_ = 0;

    // Access path derived from the registers.
    uint32_t window_start_ = 0, window_size_ = 0x20000;
    Addressing write_addressing_ = Addressing::planar, read_addressing_ = Addressing::planar;
    uint8_t map_mask_ = 0x0F;
    uint8_t write_mode_ = 0, rotate_ = 0, function_ = 0, read_mode_ = 0, read_map_ = 0;
    uint8_t bit_mask_ = 0xFF;
    uint32_t set_reset_ = 0, enable_set_reset_ = 0, colour_compare_ = 0, colour_care_ = 0;
    bool direct_write_ = false;  // mode 0 with nothing to combine: the byte goes straight in
};

}  // namespace pc
