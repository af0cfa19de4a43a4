// A machine speed: counted operations become emulated time, exactly, and retrace waits and the
// host's moves of the clock still land where they did.
#include <gtest/gtest.h>

#include <vector>

#include "common/screen/screen.hpp"
#include "pc/machine.hpp"

namespace {

constexpr uint64_t ms = 1'000'000;

class TimesLink : public pc::HostLink {
  public:
    void frame_ready(const pc::Frame&, uint64_t now_ns) override { frames.push_back(now_ns); }
    void service(uint64_t now_ns) override { services.push_back(now_ns); }
    void wait_until(uint64_t) override {}
    void idle(uint64_t) override {}
    void console_out(uint8_t) override {}

    std::vector<uint64_t> frames;
    std::vector<uint64_t> services;
};

class MachineSpeed : public ::testing::Test {
  protected:
    void SetUp() override {
        machine.reset();
        machine.attach(&link);
    }
    void TearDown() override { machine.reset(); }

    // Platform calls that change nothing the display shows.
    static void platform_calls(uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) screen::VideoWindow.write_byte(0xFFFF, 0);
    }

    pc::Machine& machine = pc::the_pc();
    TimesLink link;
};

TEST_F(MachineSpeed, UnsetOperationsTakeNoTime) {
    platform_calls(100'000);
    pc::count_operations(1'000'000);
    platform_calls(1);
    EXPECT_EQ(machine.now_ns(), 0u);
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(MachineSpeed, EachOperationTakesItsShareOfAMillisecondWithoutDrift) {
    struct Case {
        uint64_t speed, operations, ns;
    };
    // At 3 per ms each operation is 333,333.3 ns: the thirds are carried, not dropped.
    const Case cases[] = {{3, 3, ms},
                          {3, 3'000, 1'000 * ms},
                          {1'000, 2'500, 2 * ms + 500'000},
                          {7, 70'000'000, 10'000'000 * ms},
                          {1'000'000'000, 2'000'000'000, 2 * ms}};
    for (const Case& c : cases) {
        machine.reset();
        machine.set_speed(c.speed);
        // Run-time arithmetic counts as well; the clock moves at the next platform call.
        pc::count_operations(c.operations - 1);
        platform_calls(1);
        EXPECT_EQ(machine.now_ns(), c.ns) << c.speed << " " << c.operations;
    }
    machine.reset();
    machine.set_speed(3);
    platform_calls(3'000);
    EXPECT_EQ(machine.now_ns(), 1'000 * ms);
}

TEST_F(MachineSpeed, OperationsCrossRetraceStartsAsRefreshesWithTheHostTurnEachMillisecond) {
    screen::select_video_mode(0x13);
    machine.set_speed(100);
    link.frames.clear();
    link.services.clear();
    platform_calls(100 * 1'000);  // one emulated second
    EXPECT_EQ(machine.now_ns(), 1'000 * ms);
    ASSERT_EQ(link.frames.size(), 70u);  // 70.09 Hz
    for (size_t i = 1; i < link.frames.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(link.frames[i] - link.frames[i - 1]),
                    800.0 * 449 / 25.175e-3, 1.0);
    }
    // The host's turn at least every emulated millisecond, so that it can pace the run.
    ASSERT_GE(link.services.size(), 1'000u);
    EXPECT_LE(link.services.front(), ms);
    for (size_t i = 1; i < link.services.size(); ++i) {
        EXPECT_LE(link.services[i] - link.services[i - 1], ms) << i;
    }
    EXPECT_EQ(link.services.back(), 1'000 * ms);
}

TEST_F(MachineSpeed, RetraceWaitsAndHostMovesJumpTheClockAndCountingGoesOnFromThere) {
    screen::select_video_mode(0x13);
    machine.set_speed(1'000);
    // The read that sees the retrace begun jumps to its end, two scan lines later.
    screen::await_retrace();
    ASSERT_EQ(link.frames.size(), 1u);
    const uint64_t retrace_end = machine.now_ns();
    EXPECT_NEAR(static_cast<double>(retrace_end - link.frames[0]), 2 * 800 / 25.175e-3, 1.0);
    platform_calls(1'000);
    EXPECT_EQ(machine.now_ns(), retrace_end + ms);

    machine.advance_to(machine.now_ns() + 10 * ms + 1);
    const uint64_t moved_to = machine.now_ns();
    platform_calls(1'000);
    EXPECT_EQ(machine.now_ns(), moved_to + ms);
    // The host cannot move the clock back past what has been computed.
    pc::count_operations(2'000);
    machine.advance_to(moved_to);
    platform_calls(1'000);
    EXPECT_EQ(machine.now_ns(), moved_to + 4 * ms);
}

TEST_F(MachineSpeed, RetraceWaitsEndAtSpeedsWhereOneOperationOutlastsTheRetrace) {
    screen::select_video_mode(0x13);
    // 15 per ms: 66.7 us per operation against a retrace of 63.6 us; 1 per ms: a whole ms.
    for (uint64_t speed : {16u, 15u, 1u}) {
        machine.set_speed(speed);
        link.frames.clear();
        for (int i = 0; i < 3; ++i) {
            screen::await_retrace();
            // Each wait ends in the retrace it waited for, with no frame skipped.
            EXPECT_EQ(link.frames.size(), static_cast<size_t>(i) + 1) << speed;
        }
    }
}

}  // namespace
