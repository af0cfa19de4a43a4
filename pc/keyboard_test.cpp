// The key port and what respects the interrupt flag: key script timing to the exact read,
// the BIOS keyboard buffer and tick count, and the host's idle and service turns.
#include <gtest/gtest.h>

#include <array>

#include "common/screen/screen.hpp"
#include "pc/machine.hpp"
#include "pc/machine_test_support.hpp"
#include "pc/system_memory.hpp"

namespace {

class Keyboard : public pc::MachineTest {
  protected:
    static uint16_t buffered_keys() {
        const auto& memory = pc::the_pc().system_memory();
        const int used =
            memory.read_word(pc::bda::keyboard_tail) - memory.read_word(pc::bda::keyboard_head);
        return static_cast<uint16_t>(used / 2);
    }
    static uint32_t ticks() {
        return pc::the_pc().system_memory().read_dword(pc::bda::timer_ticks);
    }
};

TEST_F(Keyboard, ScriptBytesAppearFromTheirReadNumberOn) {
    pc::the_pc().set_key_script({{5, 0x81}, {3, 0x01}, {6, 0x1C}});
    const uint8_t expected[] = {0x00, 0x00, 0x01, 0x01, 0x81, 0x1C, 0x1C};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(screen::read_key_port(), expected[i]) << "read " << i + 1;
    }
    EXPECT_EQ(pc::the_pc().key_port_reads(), std::size(expected));
}

TEST_F(Keyboard, ScriptCountsReadsOverTheWholeRunAndLiveKeysStillArrive) {
    pc::the_pc().set_key_script({{700, 0x01}, {702, 0x81}});
    for (int i = 1; i < 700; ++i) {
        if (i == 100) pc::the_pc().deliver_key_byte(0x39);
        ASSERT_EQ(screen::read_key_port(), i < 100 ? 0x00 : 0x39) << i;
        screen::VideoWindow.write_byte(0, 0);  // reads need not be back to back
    }
    EXPECT_EQ(screen::read_key_port(), 0x01);
    EXPECT_EQ(screen::read_key_port(), 0x01);
    EXPECT_EQ(screen::read_key_port(), 0x81);
}

TEST_F(Keyboard, WithInterruptsDisabledKeysAndTicksStayOutOfTheBios) {
    pc::Machine& machine = pc::the_pc();
    machine.deliver_key_byte(0x1E);  // 'a' make
    machine.deliver_key_byte(0x9E);  // break codes are not buffered
    EXPECT_EQ(buffered_keys(), 1);
    EXPECT_EQ(machine.system_memory().read_word(pc::bda::base + 0x1E), 0x1E61);

    machine.advance_to(1'000'000'000);
    EXPECT_EQ(ticks(), 18u);  // 1,193,182 / 65,536 = 18.2 per second

    screen::disable_interrupts();
    machine.deliver_key_byte(0x30);
    EXPECT_EQ(screen::read_key_port(), 0x30);
    machine.advance_to(3'000'000'000);
    EXPECT_EQ(buffered_keys(), 1);
    EXPECT_EQ(ticks(), 18u);

    // On enabling, the one request the interrupt controller held is served.
    screen::enable_interrupts();
    EXPECT_EQ(buffered_keys(), 2);
    EXPECT_EQ(ticks(), 19u);
    machine.advance_to(4'000'000'000);
    EXPECT_EQ(ticks(), 19u + 18u);
}

TEST_F(Keyboard, EachByteWaitsInTheKeyboardUntilTheOneBeforeIsRead) {
    screen::disable_interrupts();
    pc::Machine& machine = pc::the_pc();
    // Esc pressed and released before the program looks: it still sees the key down once.
    machine.deliver_key_byte(0x01);
    machine.deliver_key_byte(0x81);
    EXPECT_TRUE(machine.key_byte_reached_port(0x01));
    EXPECT_FALSE(machine.key_byte_reached_port(0x81));  // still in the keyboard
    EXPECT_EQ(screen::read_key_port(), 0x01);
    EXPECT_TRUE(machine.key_byte_reached_port(0x81));
    EXPECT_EQ(screen::read_key_port(), 0x81);
    EXPECT_EQ(screen::read_key_port(), 0x81);

    // One byte in the controller and sixteen in the keyboard; the rest are lost.
    const auto held = static_cast<uint8_t>(pc::KeyboardController::keyboard_buffer_bytes);
    for (uint8_t byte = 0x10; byte <= 0x10 + held + 2; ++byte) machine.deliver_key_byte(byte);
    for (uint8_t byte = 0x10; byte <= 0x10 + held; ++byte) {
        EXPECT_EQ(screen::read_key_port(), byte);
    }
    EXPECT_EQ(screen::read_key_port(), 0x10 + held);
}

TEST_F(Keyboard, TheBiosHandlerTakesEachWaitingByteInTurn) {
    pc::Machine& machine = pc::the_pc();
    screen::disable_interrupts();
    const std::array<uint8_t, 4> a_and_b{0x1E, 0x9E, 0x30, 0xB0};
    for (const uint8_t byte : a_and_b) machine.deliver_key_byte(byte);
    EXPECT_EQ(buffered_keys(), 0);
    screen::enable_interrupts();
    EXPECT_EQ(buffered_keys(), 2);
    EXPECT_EQ(machine.system_memory().read_word(pc::bda::base + 0x1E), 0x1E61);
    EXPECT_EQ(machine.system_memory().read_word(pc::bda::base + 0x20), 0x3062);
    EXPECT_EQ(pc::the_pc().key_port_reads(), 0u);  // the handler's reads are not the program's
}

TEST_F(Keyboard, HostIdlesOnlyWhenTheKeyPortIsReadAndNothingElse) {
    for (uint32_t i = 0; i < 3 * pc::Machine::idle_after_reads; ++i) {
        screen::read_key_port();
        screen::bios_pixel(0, 0, 0);
    }
    EXPECT_EQ(link.idles, 0);
    for (uint32_t i = 0; i <= 3 * pc::Machine::idle_after_reads; ++i) screen::read_key_port();
    EXPECT_EQ(link.idles, 3);
}

TEST_F(Keyboard, HostGetsItsTurnEveryFewThousandPlatformCalls) {
    for (int i = 0; i < 10 * pc::Machine::turn_interval; ++i) screen::VideoWindow.write_byte(0, 1);
    EXPECT_GE(link.services, 9);
    EXPECT_LE(link.services, 10);
}

}  // namespace
