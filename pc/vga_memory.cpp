#include "pc/vga_memory.hpp"

#include <cstring>

namespace pc {

namespace {

constexpr uint8_t rotate_right(uint8_t value, uint8_t count) {
    return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

}  // namespace

void VgaMemory::clear() {
    if (!zero_) clear_nonzero_pages(cells_);
    zero_ = true;
    latches_ = 0;
    // Every write after this one derives the access path first, which notes that it may write.
    registers_changed();
}

void VgaMemory::set_plane_byte(int plane, uint16_t address, uint8_t value) {
    const int shift = 8 * plane;
    zero_ = false;
    cells_[address] = (cells_[address] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
}

void VgaMemory::configure() {
    stale_ = false;
    zero_ = false;
    const VgaRegisters& regs = regs_;
    static constexpr uint32_t starts[4] = {0, 0, 0x10000, 0x18000};
    static constexpr uint32_t sizes[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const int map = regs.gc_misc().memory_map();
    window_start_ = starts[map];
    window_size_ = regs.misc().ram_enabled() ? sizes[map] : 0;

    const gc::Mode mode = regs.gc_mode();
    const uint8_t map_mask = regs.seq_map_mask().planes();
    const uint8_t read_map = regs.gc_read_map().plane();
    const bool chain4 = regs.seq_memory_mode().chain4();
    const bool odd_even_write = !chain4 && regs.seq_memory_mode().odd_even_writes();
    const bool odd_even_read = !chain4 && mode.odd_even_reads();
    address_mask_ = chain4 ? 0xFFFC : (odd_even_write || odd_even_read) ? 0xFFFE : 0xFFFF;
    static constexpr std::array<uint8_t, 4> chain4_planes{0x01, 0x02, 0x04, 0x08},
        odd_even_planes{0x05, 0x0A, 0x05, 0x0A}, all_planes{0x0F, 0x0F, 0x0F, 0x0F};
    const auto& planes = chain4 ? chain4_planes : odd_even_write ? odd_even_planes : all_planes;
    for (std::size_t low = 0; low < planes.size(); ++low) {
        write_planes_[low] = expand_planes(planes[low] & map_mask);
    }
    const uint32_t read_planes = chain4          ? 0x03020100u
                                 : odd_even_read ? (read_map & 2) * 0x01010101u | 0x01000100u
                                                 : read_map * 0x01010101u;
    std::memcpy(read_planes_.data(), &read_planes, read_planes_.size());
    write_mode_ = mode.write_mode();
    compare_reads_ = mode.compare_reads();
    rotate_ = regs.gc_rotate().count();
    function_ = regs.gc_rotate().function();
    bit_mask_ = regs.gc[gc::bit_mask];
    set_reset_ = expand_planes(regs.gc_set_reset().planes());
    enable_set_reset_ = expand_planes(regs.gc_enable_set_reset().planes());
    colour_compare_ = expand_planes(regs.gc_colour_compare().planes());
    colour_care_ = expand_planes(regs.gc_colour_dont_care().planes());
    plain_write_ = write_mode_ == 0 && rotate_ == 0 && function_ == gc::Function::copy &&
                   bit_mask_ == 0xFF && enable_set_reset_ == 0;
}

uint32_t VgaMemory::logic(uint32_t data) const {
    switch (function_) {
        case gc::Function::and_latches:
            return data & latches_;
        case gc::Function::or_latches:
            return data | latches_;
        case gc::Function::xor_latches:
            return data ^ latches_;
        case gc::Function::copy:
            break;
    }
    return data;
}

void VgaMemory::combine_write(uint32_t window_offset, uint8_t value) {
    refresh();
    const uint32_t offset = window_offset - window_start_;
    if (offset >= window_size_) return;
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
    store(offset, data, mask);
}

uint8_t VgaMemory::cpu_read(uint32_t window_offset) {
    refresh();
    const uint32_t offset = window_offset - window_start_;
    if (offset >= window_size_) return 0xFF;
    latches_ = cells_[offset & address_mask_];
    if (!compare_reads_) return static_cast<uint8_t>(latches_ >> (8 * read_planes_[offset & 3]));
    // Colour compare: a bit is 1 where every plane that counts matches the compare colour.
    const uint32_t differ = (latches_ ^ colour_compare_) & colour_care_;
    const auto any = static_cast<uint8_t>(differ | (differ >> 8) | (differ >> 16) | (differ >> 24));
    return static_cast<uint8_t>(~any);
}

}  // namespace pc
