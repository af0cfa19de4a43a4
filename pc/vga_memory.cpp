#include "pc/vga_memory.hpp"

namespace pc {

namespace {

constexpr uint32_t replicate(uint8_t byte) {
    return byte * 0x01010101u;
}

// A 4-bit plane mask as a byte mask over the four plane bytes of a cell.
constexpr std::array<uint32_t, 16> plane_masks = [] {
    std::array<uint32_t, 16> masks{};
    for (std::size_t planes = 0; planes < masks.size(); ++planes) {
        for (uint32_t plane = 0; plane < 4; ++plane) {
            if ((planes >> plane) & 1) masks[planes] |= 0xFFu << (8 * plane);
        }
    }
    return masks;
}();
constexpr uint32_t expand_planes(uint8_t planes) {
    return plane_masks[planes & 0x0F];
}

constexpr uint8_t rotate_right(uint8_t value, uint8_t count) {
    return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

}  // namespace

void VgaMemory::clear() {
    cells_.fill(0);
    latches_ = 0;
}

void VgaMemory::set_plane_byte(int plane, uint16_t address, uint8_t value) {
    const int shift = 8 * plane;
    cells_[address] = (cells_[address] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
}

void VgaMemory::configure() {
    stale_ = false;
    const VgaRegisters& regs = regs_;
    static constexpr uint32_t starts[4] = {0, 0, 0x10000, 0x18000};
    static constexpr uint32_t sizes[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const int map = (regs.gc[gc::misc] >> 2) & 3;
    window_start_ = starts[map];
    // Misc output bit 1 clear cuts the processor off from video memory.
    window_size_ = (regs.misc_output & 0x02) ? sizes[map] : 0;

    const uint8_t memory_mode = regs.seq[seq::memory_mode];
    const uint8_t mode = regs.gc[gc::mode];
    if (memory_mode & 0x08) {
        write_addressing_ = read_addressing_ = Addressing::chain4;
    } else {
        write_addressing_ = (memory_mode & 0x04) ? Addressing::planar : Addressing::odd_even;
        read_addressing_ = (mode & 0x10) ? Addressing::odd_even : Addressing::planar;
    }
    map_mask_ = regs.seq[seq::map_mask] & 0x0F;
    write_mode_ = mode & 3;
    read_mode_ = (mode >> 3) & 1;
    rotate_ = regs.gc[gc::rotate] & 7;
    function_ = (regs.gc[gc::rotate] >> 3) & 3;
    read_map_ = regs.gc[gc::read_map] & 3;
    bit_mask_ = regs.gc[gc::bit_mask];
    set_reset_ = expand_planes(regs.gc[gc::set_reset] & 0x0F);
    enable_set_reset_ = expand_planes(regs.gc[gc::enable_set_reset] & 0x0F);
    colour_compare_ = expand_planes(regs.gc[gc::colour_compare] & 0x0F);
    colour_care_ = expand_planes(regs.gc[gc::colour_dont_care] & 0x0F);
    direct_write_ = write_mode_ == 0 && rotate_ == 0 && function_ == 0 && bit_mask_ == 0xFF &&
                    enable_set_reset_ == 0;
}

[[gnu::always_inline]] inline VgaMemory::Target VgaMemory::target(uint32_t offset) const {
    const auto address = static_cast<uint16_t>(offset);
    if (write_addressing_ == Addressing::chain4) {
        // Address bits 0-1 pick the plane; each plane keeps every fourth address.
        return {static_cast<uint16_t>(address & ~3u), static_cast<uint8_t>(1u << (offset & 3)),
                static_cast<uint8_t>(offset & 3)};
    }
    const bool odd_even_write = write_addressing_ == Addressing::odd_even;
    const bool odd_even_read = read_addressing_ == Addressing::odd_even;
    // Odd/even: address bit 0 picks the plane pair and is dropped from the plane address.
    const uint8_t plane_bits = odd_even_write ? ((offset & 1) ? 0x0A : 0x05) : 0x0F;
    const auto read_plane =
        static_cast<uint8_t>(odd_even_read ? (read_map_ & 2) | (offset & 1) : read_map_);
    const auto plane_address =
        static_cast<uint16_t>((odd_even_write || odd_even_read) ? address & ~1u : address);
    return {plane_address, plane_bits, read_plane};
}

uint32_t VgaMemory::logic(uint32_t data) const {
    switch (function_) {
        case 1:
            return data & latches_;
        case 2:
            return data | latches_;
        case 3:
            return data ^ latches_;
        default:
            return data;
    }
}

void VgaMemory::cpu_write(uint32_t window_offset, uint8_t value) {
    refresh();
    const uint32_t offset = window_offset - window_start_;  // below the window: wraps high
    if (offset >= window_size_) return;
    const Target where = target(offset);
    const uint32_t planes = expand_planes(where.plane_bits & map_mask_);
    uint32_t& cell = cells_[where.address];
    if (direct_write_) {
        cell = (cell & ~planes) | (replicate(value) & planes);
        return;
    }
    const uint8_t rotated = rotate_right(value, rotate_);
    uint32_t data = 0;
    uint32_t mask = replicate(bit_mask_);
    switch (write_mode_) {
        case 0:
            data = (replicate(rotated) & ~enable_set_reset_) | (set_reset_ & enable_set_reset_);
            data = logic(data);
            break;
        case 1:
            data = latches_;
            mask = 0xFFFFFFFFu;
            break;
        case 2:
            data = logic(expand_planes(value & 0x0F));
            break;
        default:
            data = logic(set_reset_);
            mask = replicate(static_cast<uint8_t>(rotated & bit_mask_));
            break;
    }
    const uint32_t result = (data & mask) | (latches_ & ~mask);
    cell = (cell & ~planes) | (result & planes);
}

uint8_t VgaMemory::cpu_read(uint32_t window_offset) {
    refresh();
    const uint32_t offset = window_offset - window_start_;
    if (offset >= window_size_) return 0xFF;
    const Target where = target(offset);
    latches_ = cells_[where.address];
    if (read_mode_ == 0) return static_cast<uint8_t>(latches_ >> (8 * where.read_plane));
    // Colour compare: a bit is 1 where every plane that counts matches the compare colour.
    const uint32_t differ = (latches_ ^ colour_compare_) & colour_care_;
    const auto any = static_cast<uint8_t>(differ | (differ >> 8) | (differ >> 16) | (differ >> 24));
    return static_cast<uint8_t>(~any);
}

}  // namespace pc
