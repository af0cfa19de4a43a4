// Long randomized run: whatever the programs do to ports, memory and services, the machine
// stays within its memory and every scan-out within its frame (run under the sanitizers).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "pc/machine_exerciser.hpp"
#include "pc/machine_test_support.hpp"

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

}  // namespace
