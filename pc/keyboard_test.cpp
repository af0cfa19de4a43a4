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
    machine.advance_to(1'000'000'000);
    machine.advance_to(1'001'000'000);
    EXPECT_EQ(buffered_keys(), 1);
    EXPECT_EQ(machine.system_memory().read_word(pc::bda::base + 0x1E), 0x1E61);
    EXPECT_EQ(ticks(), 18u);  // 1,193,182 / 65,536 = 18.2 per second

    screen::disable_interrupts();
    machine.deliver_key_byte(0x30);
    machine.advance_to(1'002'000'000);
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

constexpr uint64_t byte_time = pc::KeyboardController::byte_time_ns;

// A tap whose press and release the host hands over at once: the port shows the press for a
// byte time, although the BIOS handler has already taken it, and then the release.
TEST_F(Keyboard, ATapShowsItsPressForAByteTimeWhoeverReadIt) {
    struct Case {
        const char* name;
        uint64_t delivered_at, jump_to;  // the clock when the host hands the tap over, and
                                         // where it moves the clock next (a wait's end)
        bool interrupts;
    };
    const Case cases[] = {
        {"read by the BIOS handler", 0, 0, true},
        {"after a jump of the clock", 0, 14 * byte_time, true},
        {"polled with interrupts disabled", 5 * byte_time, 20 * byte_time, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::Machine& machine = pc::the_pc();
        machine.reset();
        machine.advance_to(c.delivered_at);
        if (!c.interrupts) screen::disable_interrupts();
        machine.deliver_key_byte(0x01);
        machine.deliver_key_byte(0x81);
        machine.advance_to(c.jump_to);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(screen::read_key_port(), 0x01);
        machine.advance_to(c.jump_to + byte_time - 1);
        EXPECT_EQ(screen::read_key_port(), 0x01);
        machine.advance_to(c.jump_to + byte_time);
        EXPECT_EQ(screen::read_key_port(), 0x81);
        EXPECT_EQ(screen::read_key_port(), 0x81);
        EXPECT_EQ(buffered_keys(), c.interrupts ? 1 : 0);  // Esc, once
    }
}

// What a replay gives again: each byte at the first read that can meet it; a press the BIOS
// handler took and its release replaced before the program looked share that read.
TEST_F(Keyboard, EveryByteIsKeptWithTheReadThatMeetsIt) {
    pc::Machine& machine = pc::the_pc();
    machine.set_key_script({{3, 0x1C}});
    machine.deliver_key_byte(0x01);
    machine.deliver_key_byte(0x81);
    machine.advance_to(0);
    machine.advance_to(byte_time);
    EXPECT_EQ(screen::read_key_port(), 0x81);
    EXPECT_EQ(screen::read_key_port(), 0x81);
    EXPECT_EQ(screen::read_key_port(), 0x1C);
    const auto& receipts = machine.key_receipts();
    ASSERT_EQ(receipts.size(), 3u);
    const std::array<std::pair<uint64_t, uint8_t>, 3> expected{{{1, 0x01}, {1, 0x81}, {3, 0x1C}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(receipts[i].read_number, expected[i].first) << i;
        EXPECT_EQ(receipts[i].byte, expected[i].second) << i;
    }
    EXPECT_LT(receipts[1].operation, receipts[2].operation);
}

TEST_F(Keyboard, WhileThePortIsUnreadTheKeyboardHoldsSixteenBytes) {
    screen::disable_interrupts();
    pc::Machine& machine = pc::the_pc();
    // Esc pressed and released long before the program looks: it still sees the key down.
    machine.deliver_key_byte(0x01);
    machine.deliver_key_byte(0x81);
    machine.advance_to(1);
    EXPECT_TRUE(machine.key_byte_reached_port(0x01));
    machine.advance_to(10 * byte_time);
    EXPECT_FALSE(machine.key_byte_reached_port(0x81));  // still in the keyboard
    EXPECT_EQ(screen::read_key_port(), 0x01);
    EXPECT_EQ(screen::read_key_port(), 0x81);  // a byte time has long passed
    EXPECT_TRUE(machine.key_byte_reached_port(0x81));

    // Sixteen in the keyboard; the rest are lost. Each comes a byte time after the one before.
    const auto held = static_cast<uint8_t>(pc::KeyboardController::keyboard_buffer_bytes);
    for (uint8_t byte = 0x10; byte < 0x10 + held + 3; ++byte) machine.deliver_key_byte(byte);
    uint64_t now = machine.now_ns();
    for (uint8_t byte = 0x10; byte < 0x10 + held; ++byte) {
        machine.advance_to(now += byte_time);
        EXPECT_EQ(screen::read_key_port(), byte);
        EXPECT_EQ(screen::read_key_port(), byte);
    }
    machine.advance_to(now + byte_time);
    EXPECT_EQ(screen::read_key_port(), 0x10 + held - 1);
}

TEST_F(Keyboard, TheBiosHandlerTakesEachByteAsItComes) {
    pc::Machine& machine = pc::the_pc();
    screen::disable_interrupts();
    const std::array<uint8_t, 4> a_and_b{0x1E, 0x9E, 0x30, 0xB0};
    for (const uint8_t byte : a_and_b) machine.deliver_key_byte(byte);
    machine.advance_to(byte_time);
    EXPECT_EQ(buffered_keys(), 0);
    screen::enable_interrupts();
    EXPECT_EQ(buffered_keys(), 1);
    for (uint64_t i = 2; i <= 4; ++i) machine.advance_to(i * byte_time);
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
