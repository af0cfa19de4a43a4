// The video BIOS's pixel write in mode 12h takes a short way when the graphics controller
// already holds what the BIOS leaves in it; on any register state, both ways must leave the
// VGA exactly alike: registers, memory and latches.
#include "pc/bios_video.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

struct Pc {
    pc::Vga vga;
    pc::SystemMemory memory;
    pc::VideoBios bios{vga, memory};
};

void gc_write(pc::Vga& vga, uint8_t index, uint8_t value) {
    vga.write_port(0x3CE, index);
    vga.write_port(0x3CF, value);
}

// The long way, written out: each register write of the BIOS, with the read that loads the
// latches and the write between them.
void pixel_by_registers(pc::Vga& vga, uint16_t x, uint16_t y, uint8_t colour) {
    if (x >= 640 || y >= 480) return;
    const uint32_t offset = uint32_t{y} * 80 + x / 8u;
    gc_write(vga, 0x08, static_cast<uint8_t>(0x80 >> (x & 7)));
    gc_write(vga, 0x00, colour & 0x0F);
    gc_write(vga, 0x01, 0x0F);
    gc_write(vga, 0x03, (colour & 0x80) ? 0x18 : 0x00);
    vga.memory().cpu_read(offset);
    vga.memory().cpu_write(offset, 0xFF);
    gc_write(vga, 0x08, 0xFF);
    gc_write(vga, 0x01, 0x00);
    gc_write(vga, 0x03, 0x00);
    gc_write(vga, 0x00, 0x00);
}

::testing::AssertionResult alike(const pc::Vga& a, const pc::Vga& b) {
    const pc::VgaRegisters &ra = a.regs(), &rb = b.regs();
    if (ra.misc_output != rb.misc_output || ra.seq_index != rb.seq_index || ra.seq != rb.seq ||
        ra.gc_index != rb.gc_index || ra.gc != rb.gc || ra.crtc != rb.crtc || ra.ac != rb.ac) {
        return ::testing::AssertionFailure() << "registers differ";
    }
    if (a.memory().latches() != b.memory().latches()) {
        return ::testing::AssertionFailure() << "latches differ";
    }
    if (a.memory().cells() != b.memory().cells()) {
        return ::testing::AssertionFailure() << "memory differs";
    }
    return ::testing::AssertionSuccess();
}

TEST(BiosPixel, ShortWayLeavesTheVgaAsTheRegisterWritesDo) {
    std::mt19937 random(1212);
    const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    auto bios = std::make_unique<Pc>(), by_registers = std::make_unique<Pc>();
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        bios->bios.set_mode(0x12);
        by_registers->bios.set_mode(0x12);
        // Drift: write modes, plane masks, chain-4 and odd/even, memory maps, RAM off, and
        // the registers the BIOS programs; half the rounds put those four back as it leaves
        // them, so that the short way is taken.
        for (int i = 0, writes = static_cast<int>(below(6)); i < writes; ++i) {
            static constexpr uint16_t ports[] = {0x3C4, 0x3C5, 0x3CE, 0x3CF, 0x3CF, 0x3C2};
            const uint16_t port = ports[below(std::size(ports))];
            const auto value = static_cast<uint8_t>(port == 0x3C4   ? below(5)
                                                    : port == 0x3CE ? below(9)
                                                    : port == 0x3C2 ? 0x63 ^ (below(2) << 1)
                                                                    : random());
            bios->vga.write_port(port, value);
            by_registers->vga.write_port(port, value);
        }
        if (round % 2 == 0) {
            const auto index = static_cast<uint8_t>(below(9));
            for (pc::Vga* vga : {&bios->vga, &by_registers->vga}) {
                gc_write(*vga, 0x08, 0xFF);
                gc_write(*vga, 0x00, 0x00);
                gc_write(*vga, 0x01, 0x00);
                gc_write(*vga, 0x03, 0x00);
                vga->write_port(0x3CE, index);
            }
        }
        ASSERT_TRUE(alike(bios->vga, by_registers->vga));
        for (int pixel = 0; pixel < 64; ++pixel) {
            // Now and then past the right or bottom edge, which writes nothing.
            const auto x = static_cast<uint16_t>(below(660));
            const auto y = static_cast<uint16_t>(below(490));
            const auto colour = static_cast<uint8_t>(random());
            bios->bios.write_pixel(x, y, colour);
            pixel_by_registers(by_registers->vga, x, y, colour);
            ASSERT_TRUE(alike(bios->vga, by_registers->vga)) << x << "," << y << " " << +colour;
        }
    }
}

}  // namespace
