// Display timing from the registers: refresh rates, retrace edges, refreshes reported to the
// host, and the retrace wait landing on the retrace start.
#include <gtest/gtest.h>

#include "common/screen/screen.hpp"
#include "pc/machine.hpp"
#include "pc/machine_test_support.hpp"

namespace {

using VgaTiming = pc::MachineTest;

// Rising edges of input status bit 3, counted by polling the port as programs do.
std::vector<uint64_t> retrace_starts(uint64_t until_ns) {
    std::vector<uint64_t> starts;
    pc::Machine& machine = pc::the_pc();
    bool before = (machine.in(0x3DA) & 0x08) != 0;
    while (machine.now_ns() < until_ns) {
        const uint64_t at = machine.now_ns();
        const bool bit = (machine.in(0x3DA) & 0x08) != 0;
        if (bit && !before) starts.push_back(at);
        before = bit;
    }
    return starts;
}

TEST_F(VgaTiming, RetraceBitGivesTheRefreshRateOfEachMode) {
    struct Case {
        uint8_t mode;
        double refreshes_per_second;
        uint64_t retrace_ns;  // two scan lines of retrace
    };
    const Case cases[] = {{0x13, 25'175'000.0 / (800 * 449), 2 * 800'000'000'000 / 25'175'000},
                          {0x12, 25'175'000.0 / (800 * 525), 2 * 800'000'000'000 / 25'175'000},
                          {0x03, 28'322'000.0 / (900 * 449), 2 * 900'000'000'000 / 28'322'000}};
    for (const Case& c : cases) {
        screen::select_video_mode(c.mode);
        const uint64_t from = pc::the_pc().now_ns();
        const std::vector<uint64_t> starts = retrace_starts(from + 10'000'000'000);
        ASSERT_GT(starts.size(), 500u);
        const double rate = static_cast<double>(starts.size() - 1) * 1e9 /
                            static_cast<double>(starts.back() - starts.front());
        EXPECT_NEAR(rate, c.refreshes_per_second, 1e-6) << int{c.mode};
        // The retrace lasts while the line counter runs from the start to the end register:
        // the read that first sees the bit set moves the clock to where it clears.
        uint64_t seen_at = 0;
        do {
            seen_at = pc::the_pc().now_ns();
        } while (!(pc::the_pc().in(0x3DA) & 0x08));
        EXPECT_NEAR(static_cast<double>(pc::the_pc().now_ns() - seen_at),
                    static_cast<double>(c.retrace_ns), 2.0);
    }
    EXPECT_NEAR(25'175'000.0 / (800 * 449), 70.09, 0.005);
    EXPECT_NEAR(25'175'000.0 / (800 * 525), 59.94, 0.005);
}

TEST_F(VgaTiming, EveryRetraceStartCrossedIsOneFrameForTheHost) {
    screen::select_video_mode(0x13);
    link.frame_times.clear();
    const uint64_t start = pc::the_pc().now_ns();
    pc::the_pc().advance_to(start + 1'000'000'000);
    // The first retrace starts 412 lines into the frame.
    const double first = 412.0 * 800 / 25.175e6 * 1e9;
    const double period = 800.0 * 449 / 25.175e6 * 1e9;
    ASSERT_EQ(link.frame_times.size(), 70u);
    for (size_t i = 0; i < link.frame_times.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(link.frame_times[i] - start),
                    first + period * static_cast<double>(i), 1.0);
    }
    EXPECT_EQ(link.last_frame_width, 320);
    EXPECT_EQ(pc::the_pc().now_ns(), start + 1'000'000'000);
}

TEST_F(VgaTiming, AwaitRetraceTakesOneReadPerEdgeAndWaitsThroughTheHost) {
    screen::select_video_mode(0x13);
    link.frame_times.clear();
    for (int frame = 1; frame <= 5; ++frame) {
        const uint64_t reads_before = pc::counted_operations;
        link.waits.clear();
        screen::await_retrace();
        // Outside the retrace: one read that leaves the first loop at the retrace start and
        // one that sees the bit set there.
        EXPECT_EQ(pc::counted_operations - reads_before, 2u);
        ASSERT_EQ(link.frame_times.size(), static_cast<size_t>(frame));
        ASSERT_EQ(link.waits.size(), 2u);
        EXPECT_EQ(link.waits[0], link.frame_times.back());
    }
    const double period = 800.0 * 449 / 25.175e6 * 1e9;
    EXPECT_NEAR(static_cast<double>(link.frame_times[4] - link.frame_times[0]), 4 * period, 1.0);

    // What is written after a retrace start is in the frame of the next one.
    screen::VideoWindow.write_byte(0, 0x42);
    EXPECT_EQ(link.last_frame_top_left, 0);
    screen::await_retrace();
    EXPECT_EQ(link.last_frame_top_left, 0x42);
}

TEST_F(VgaTiming, DisplayEnableBitIsSetOutsideTheActiveArea) {
    screen::select_video_mode(0x12);
    pc::Machine& machine = pc::the_pc();
    const uint64_t frame_start = machine.now_ns();
    const double dot_ns = 1e9 / 25.175e6;
    machine.advance_to(frame_start + static_cast<uint64_t>(10 * dot_ns));  // line 0, dot 10
    EXPECT_EQ(machine.in(0x3DA) & 0x01, 0);
    machine.advance_to(frame_start + static_cast<uint64_t>(700 * dot_ns));  // horizontal blank
    EXPECT_EQ(machine.in(0x3DA) & 0x01, 1);
    machine.advance_to(frame_start + static_cast<uint64_t>((481 * 800 + 10) * dot_ns));
    EXPECT_EQ(machine.in(0x3DA) & 0x09, 0x01);  // below the picture, before the retrace
}

TEST_F(VgaTiming, TimingFollowsTheRegistersNotTheModeNumber) {
    screen::select_video_mode(0x13);
    // Unlock CRTC 0-7 and make the frame 20 lines shorter.
    screen::write_vga_register(0x3D4, 0x11, 0x0E);
    screen::write_vga_register(0x3D4, 0x06, 0xBF - 20);
    const uint64_t from = pc::the_pc().now_ns();
    const std::vector<uint64_t> starts = retrace_starts(from + 2'000'000'000);
    ASSERT_GT(starts.size(), 10u);
    const double period = static_cast<double>(starts.back() - starts.front()) /
                          static_cast<double>(starts.size() - 1);
    EXPECT_NEAR(period, 800.0 * 429 / 25.175e6 * 1e9, 1.0);
}

}  // namespace
