// The processor's own scan-out conversions against the portable ones: from the register and
// memory states the machine exerciser drifts into, both must make the same frames.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "pc/scan_out.hpp"
#include "pc/scan_out_ssse3.hpp"
#include "pc/testing/machine_exerciser.hpp"

namespace {

// Every plane of video memory filled with noise, written plane by plane in mode 12h.
void fill_planes(pc::Machine& machine, std::mt19937& random) {
    machine.bios_set_mode(0x12);
    for (uint8_t plane = 0; plane < 4; ++plane) {
        machine.out(0x3C4, 0x02);
        machine.out(0x3C5, static_cast<uint8_t>(1 << plane));
        for (uint32_t offset = 0; offset < 0x10000; ++offset) {
            machine.write_byte(0xA000, static_cast<uint16_t>(offset),
                               static_cast<uint8_t>(random()));
        }
    }
}

// Where the processor's conversions take over: 8-dot graphics cells of planar colours or of
// 256-colour pixels, with the palette in use.
bool fast_conversion_applies(const pc::VgaRegisters& regs) {
    const pc::ac::ModeControl mode = regs.ac_mode_control();
    const pc::gc::Shift shift = regs.gc_mode().shift();
    if (!mode.graphics() || regs.seq_clocking_mode().dots_per_char() != 8 ||
        !regs.attribute_index().palette_source()) {
        return false;
    }
    return mode.eight_bit_pixels() ? shift == pc::gc::Shift::colour256
                                   : shift == pc::gc::Shift::planar;
}

void expect_same_frames(const pc::Frame& fast, const pc::Frame& portable, int round) {
    ASSERT_EQ(fast.width, portable.width) << "round " << round;
    ASSERT_EQ(fast.height, portable.height) << "round " << round;
    EXPECT_EQ(fast.lines_doubled, portable.lines_doubled) << "round " << round;
    for (int y = 0; y < fast.height; ++y) {
        for (int x = 0; x < fast.width; ++x) {
            if (fast.at(x, y) != portable.at(x, y)) {
                FAIL() << "round " << round << ": pixel " << x << "," << y << " is "
                       << int{fast.at(x, y)} << ", portably " << int{portable.at(x, y)};
            }
        }
    }
}

TEST(ScanOutConversions, ProcessorAndPortableConversionsMakeTheSameFrames) {
#if DOSVGA_SCAN_SSSE3
    if (!pc::scan_ssse3::available()) GTEST_SKIP() << "the processor lacks SSSE3";
#else
    GTEST_SKIP() << "no processor-specific conversions on this processor";
#endif
    std::mt19937 random(20261223);
    pc::Machine& machine = pc::the_pc();
    auto scratch = std::make_unique<pc::Frame>();
    auto fast = std::make_unique<pc::Frame>();
    auto portable = std::make_unique<pc::Frame>();
    std::vector<uint8_t> bytes(48);
    int compared = 0, fast_compared = 0;
    for (int round = 0; round < 40; ++round) {
        machine.reset();
        fill_planes(machine, random);
        // Mode 13h and 12h with memory kept, then register writes drift them step by step.
        machine.bios_set_mode(round % 2 == 0 ? 0x93 : 0x92);
        for (int step = 0; step < 20; ++step) {
            for (auto& b : bytes) b = static_cast<uint8_t>(random());
            pc::ByteSource source(bytes.data(), bytes.size());
            ASSERT_TRUE(pc::exercise(machine, source, *scratch)) << "round " << round;
            pc::scan_out(machine.vga(), 0, *fast, pc::Conversions::fastest);
            pc::scan_out(machine.vga(), 0, *portable, pc::Conversions::portable);
            expect_same_frames(*fast, *portable, round);
            if (HasFatalFailure() || HasNonfatalFailure()) return;
            ++compared;
            if (fast_conversion_applies(machine.vga().regs())) ++fast_compared;
        }
    }
    // The drift must leave enough states where the processor's conversions run.
    EXPECT_GT(fast_compared, compared / 4) << fast_compared << " of " << compared;
}

}  // namespace
