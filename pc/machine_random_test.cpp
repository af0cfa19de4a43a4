// Long randomized run: whatever the programs do to ports, memory and services, the machine
// stays within its memory and every scan-out within its frame (run under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "pc/machine_test_support.hpp"
#include "pc/testing/machine_exerciser.hpp"

namespace {

TEST(MachineRandom, RandomPortsMemoryAndServicesKeepScanOutInsideItsFrame) {
    std::mt19937 random(20240611);
    pc::Machine& machine = pc::the_pc();
    pc::RecordingLink link;
    auto frame = std::make_unique<pc::Frame>();
    std::vector<uint8_t> bytes(4096);
    for (int round = 0; round < 300; ++round) {
        machine.reset();
        machine.attach(&link);
        // Start from each mode so that the registers drift away from real settings.
        machine.bios_set_mode(std::array<uint8_t, 3>{0x03, 0x12, 0x13}[round % 3]);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        pc::ByteSource source(bytes.data(), bytes.size());
        ASSERT_TRUE(pc::exercise(machine, source, *frame)) << "round " << round;
        machine.attach(nullptr);
    }
    EXPECT_FALSE(link.frame_times.empty());
}

std::vector<uint8_t> ram_of(const pc::Machine& machine) {
    std::vector<uint8_t> ram(pc::SystemMemory::ram_end);
    for (uint32_t address = 0; address < ram.size(); ++address) {
        ram[address] = machine.system_memory().read(address);
    }
    return ram;
}

// Clearing skips what was not written since the last clear: whatever path a write took, a
// reset brings back the power-on memory and a mode set in graphics clears every plane.
TEST(MachineRandom, ResetsAndModeSetsClearWhateverRandomRunsWrote) {
    std::mt19937 random(20261223);
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    const std::vector<uint8_t> power_on_ram = ram_of(machine);
    const std::array<uint32_t, pc::VgaMemory::plane_size> power_on_cells =
        machine.vga().memory().cells();
    auto frame = std::make_unique<pc::Frame>();
    std::vector<uint8_t> bytes(4096);
    for (int round = 0; round < 60; ++round) {
        machine.bios_set_mode(std::array<uint8_t, 3>{0x03, 0x12, 0x13}[round % 3]);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        pc::ByteSource source(bytes.data(), bytes.size());
        pc::exercise(machine, source, *frame);
        if (round % 2 == 0) {
            machine.reset();
            ASSERT_EQ(ram_of(machine), power_on_ram) << "round " << round;
            ASSERT_EQ(machine.vga().memory().cells(), power_on_cells) << "round " << round;
        } else {
            machine.bios_set_mode(0x13);
            const auto& cells = machine.vga().memory().cells();
            ASSERT_TRUE(std::all_of(cells.begin(), cells.end(), [](uint32_t c) { return c == 0; }))
                << "round " << round;
        }
    }
    machine.reset();
}

}  // namespace
