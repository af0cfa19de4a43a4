#pragma once
// 256 KB of video memory as four 64 KB planes and the path a processor access takes through
// the sequencer and graphics controller: memory map, chain-4 / odd-even / plane addressing,
// write modes 0-3 with rotate, set/reset, logical function and bit mask, latches, read modes.
#include <array>
#include <cstdint>

#include "pc/already_zero.hpp"
#include "pc/vga_registers.hpp"

namespace pc {

// A 4-bit plane mask as a byte mask over the four plane bytes of a cell: bit p to byte p.
constexpr uint32_t expand_planes(uint8_t planes) {
    return ((planes & 0x0Fu) * 0x00204081u & 0x01010101u) * 0xFFu;
}
static_assert(expand_planes(0x05) == 0x00FF00FFu && expand_planes(0xFA) == 0xFF00FF00u);

// A byte in all four planes.
constexpr uint32_t replicate(uint8_t byte) {
    return byte * 0x01010101u;
}

class VgaMemory {
  public:
    static constexpr uint32_t plane_size = 0x10000;

    // The access path follows these registers; they must outlive the memory.
    explicit VgaMemory(const VgaRegisters& regs) : regs_(regs), cells_{} {}
    VgaMemory(const VgaRegisters& regs, AlreadyZero) : regs_(regs) {}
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
            store(offset, replicate(value), 0xFFFFFFFFu);
        } else {
            combine_write(window_offset, value);
        }
    }
    uint8_t cpu_read(uint32_t window_offset);
    // What a read of the byte at `window_offset` and then a write to it give with the bit mask
    // at `bit_mask`, set/reset at `colour` for every plane and the logical function XOR or
    // copy, rotation 0, the other registers as they are: the video BIOS's pixel write, without
    // the register writes around it.
    void set_reset_write(uint32_t window_offset, uint8_t bit_mask, uint8_t colour,
                         bool exclusive_or) {
        refresh();
        const uint32_t offset = window_offset - window_start_;
        if (offset >= window_size_) return;  // neither the read nor the write reaches memory
        latches_ = cells_[offset & address_mask_];
        // With set/reset enabled for every plane, modes 0 and 3 write its colour, mode 2 the
        // written byte's low bits (all set), mode 1 the latches; the rotated byte is all ones.
        const uint32_t combine = exclusive_or ? latches_ : 0;
        switch (write_mode_) {
            case 1:
                store(offset, latches_, 0xFFFFFFFFu);
                break;
            case 2:
                store(offset, 0xFFFFFFFFu ^ combine, replicate(bit_mask));
                break;
            default:
                store(offset, expand_planes(colour) ^ combine, replicate(bit_mask));
                break;
        }
    }
    // The latches, as the last read left them.
    uint32_t latches() const { return latches_; }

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
    std::array<uint32_t, plane_size> cells_;
    // No write since the memory was built or cleared: every write derives the access path or
    // sets a plane byte first, and either clears this.
    bool zero_ = true;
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
