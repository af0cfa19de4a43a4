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
    void registers_changed() {
        stale_ = true;
        plain_write_ = false;
    }

    // `window_offset` is the processor address minus A0000h (0 .. 1FFFFh). A write that only
    // stores the byte into the enabled planes, the usual case, takes the short way.
    void cpu_write(uint32_t window_offset, uint8_t value) {
        const uint32_t offset = window_offset - window_start_;  // below the window: wraps high
        if (plain_write_ && offset < window_size_) {
            store(offset, value * 0x01010101u, 0xFFFFFFFFu);
        } else {
            combine_write(window_offset, value);
        }
    }
    uint8_t cpu_read(uint32_t window_offset);

    // One 32-bit cell per plane address: plane p is byte p.
    uint32_t cell(uint16_t address) const { return cells_[address]; }
    const std::array<uint32_t, plane_size>& cells() const { return cells_; }
    uint8_t plane_byte(int plane, uint16_t address) const {
        return static_cast<uint8_t>(cells_[address] >> (8 * plane));
    }
    void set_plane_byte(int plane, uint16_t address, uint8_t value);

  private:
    void combine_write(uint32_t window_offset, uint8_t value);
    // `data` into the planes that the offset addresses and the map mask enables, where `mask`
    // is set; latches elsewhere.
    void store(uint32_t offset, uint32_t data, uint32_t mask) {
        uint32_t& cell = cells_[offset & address_mask_];
        const uint32_t planes = write_planes_[offset & 3];
        const uint32_t result = (data & mask) | (latches_ & ~mask);
        cell = (cell & ~planes) | (result & planes);
    }
    uint32_t logic(uint32_t data) const;
    void configure();
    void refresh() {
        if (stale_) configure();
    }

    const VgaRegisters& regs_;
    bool stale_ = true;
    std::array<uint32_t, plane_size> cells_{};
    uint32_t latches_ = 0;

    // Access path derived from the registers. Chain-4 keeps each plane at every fourth
    // address, picked by address bits 0-1; odd/even pairs planes by address bit 0, dropped
    // from the plane address.
    uint32_t window_start_ = 0, window_size_ = 0x20000;
    uint32_t address_mask_ = 0xFFFF;
    std::array<uint32_t, 4> write_planes_{};  // by offset bits 0-1: byte mask of planes written
    std::array<uint8_t, 4> read_planes_{};    // by offset bits 0-1: the plane read mode 0 reads
    uint8_t write_mode_ = 0, rotate_ = 0;
    gc::Function function_ = gc::Function::copy;
    bool compare_reads_ = false;
    uint8_t bit_mask_ = 0xFF;
    uint32_t set_reset_ = 0, enable_set_reset_ = 0, colour_compare_ = 0, colour_care_ = 0;
    // Mode 0 with nothing to combine and the registers current: the byte goes straight in.
    bool plain_write_ = false;
};

}  // namespace pc
