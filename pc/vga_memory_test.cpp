// Plain processor writes (mode 0 with nothing to combine) take a short way chosen when the
// registers change. Against the full path, made to combine with latches that change nothing,
// they must leave the same memory for every addressing.
#include "pc/vga_memory.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

struct AccessPath {
    const char* name;
    uint8_t misc_output, memory_mode, map_mask, graphics_misc, graphics_mode;
};

pc::VgaRegisters registers_for(const AccessPath& path, uint8_t rotate_and_function) {
    pc::VgaRegisters regs{};
    regs.misc_output = path.misc_output;
    regs.seq[pc::seq::memory_mode] = path.memory_mode;
    regs.seq[pc::seq::map_mask] = path.map_mask;
    regs.gc[pc::gc::misc] = path.graphics_misc;
    regs.gc[pc::gc::mode] = path.graphics_mode;
    regs.gc[pc::gc::rotate] = rotate_and_function;
    regs.gc[pc::gc::bit_mask] = 0xFF;
    return regs;
}

void write_spread(pc::VgaMemory& plain, pc::VgaMemory& combining, uint32_t salt) {
    for (uint32_t offset = salt; offset < 0x20000; offset += 61) {
        const auto value = static_cast<uint8_t>(offset * 13 + salt);
        plain.cpu_write(offset, value);
        combining.cpu_write(offset, value);
    }
}

::testing::AssertionResult same_cells(const pc::VgaMemory& a, const pc::VgaMemory& b) {
    for (uint32_t address = 0; address < pc::VgaMemory::plane_size; ++address) {
        const auto at = static_cast<uint16_t>(address);
        if (a.cell(at) != b.cell(at)) {
            return ::testing::AssertionFailure()
                   << "cell " << address << ": " << a.cell(at) << " against " << b.cell(at);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(VgaMemory, PlainWritesLeaveWhatTheFullPathLeaves) {
    const std::array<AccessPath, 7> paths{{
        {"chain-4, 128 KB window", 0x63, 0x0E, 0x0F, 0x01, 0x40},
        {"chain-4, odd planes, B0000h", 0x63, 0x0E, 0x0A, 0x09, 0x40},
        {"planar, all planes, A0000h", 0x63, 0x06, 0x0F, 0x05, 0x00},
        {"planar, planes 0 and 2", 0x63, 0x06, 0x05, 0x05, 0x00},
        {"planar writes, odd/even reads", 0x63, 0x06, 0x0F, 0x05, 0x10},
        {"odd/even, B8000h", 0x63, 0x02, 0x0F, 0x0E, 0x10},
        {"memory cut off", 0x61, 0x06, 0x0F, 0x05, 0x00},
    }};
    for (const AccessPath& path : paths) {
        SCOPED_TRACE(path.name);
        // OR with latches that were never loaded (0) stores the byte as it is.
        pc::VgaRegisters plain_regs = registers_for(path, 0x00);
        pc::VgaRegisters combining_regs = registers_for(path, 0x10);
        auto plain = std::make_unique<pc::VgaMemory>(plain_regs);
        auto combining = std::make_unique<pc::VgaMemory>(combining_regs);
        write_spread(*plain, *combining, 1);
        ASSERT_TRUE(same_cells(*plain, *combining));

        // A bit mask makes the next plain write combine: the short way must not outlive it.
        plain_regs.gc[pc::gc::bit_mask] = combining_regs.gc[pc::gc::bit_mask] = 0x3C;
        plain->registers_changed();
        combining->registers_changed();
        write_spread(*plain, *combining, 7);
        ASSERT_TRUE(same_cells(*plain, *combining));
    }
}

}  // namespace
