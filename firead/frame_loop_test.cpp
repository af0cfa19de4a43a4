#include "firead/frame_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firead/memory_image.hpp"
#include "firead/testing/fake_screen.hpp"

namespace firead {
namespace {

using Log = std::vector<std::string>;

// Runs of equal entries as "entry xN", so whole call sequences fit in an expectation.
Log collapsed(const Log& log) {
    Log result;
    for (size_t at = 0; at < log.size();) {
        size_t end = at;
        while (end < log.size() && log[end] == log[at]) ++end;
        result.push_back(end - at == 1 ? log[at] : log[at] + " x" + std::to_string(end - at));
        at = end;
    }
    return result;
}

const Log setup_calls = {"cli",           "outw 3C4 0604", "outw 3C4 0F02",
                         "outw 3D4 0014", "outw 3D4 E317", "out 3D4 09",
                         "in 3D5",        "out 3D5 47",    "dac x255"};

Log concat(std::initializer_list<Log> parts) {
    Log result;
    for (const Log& part : parts) result.insert(result.end(), part.begin(), part.end());
    return result;
}

class Shell : public ::testing::Test {
  protected:
    void SetUp() override { fake_screen::reset(); }
};

TEST_F(Shell, SetupProgramsTheBlockLayoutWithInterruptsOff) {
    setup_block_display();
    EXPECT_EQ(collapsed(fake_screen::state().log), setup_calls);

    // The read-mask-write keeps bits 7-5 of whatever the register held.
    fake_screen::reset();
    fake_screen::state().crtc_max_scan_line = 0xDA;
    setup_block_display();
    EXPECT_EQ(fake_screen::state().log[7], "out 3D5 C7");
}

std::array<uint8_t, 3> fire_palette_entry(int i) {
    const auto c = [](int value) { return static_cast<uint8_t>(value); };
    if (i <= 9) return {c(i), 0, c(i)};
    if (i == 10) return {10, 0, 9};
    if (i <= 19) return {c(i), 0, c(19 - i)};
    if (i <= 63) return {c(i), 0, 0};
    if (i == 64) return {63, 0, 0};
    if (i <= 127) return {63, c(i - 64), 0};
    if (i <= 136) return {63, 63, 0};
    if (i <= 199) return {63, 63, c(i - 136)};
    if (i <= 209) return {63, 63, 63};
    if (i == 210) return {0, 26, 26};
    return {0, c(i - 184), c(i - 184)};  // 248-255 send 64-71; the DAC keeps the low six bits
}

TEST_F(Shell, SetupLoadsEntries1To255OfTheFirePalette) {
    setup_block_display();
    const auto& state = fake_screen::state();
    ASSERT_EQ(state.dac_order.size(), 255u);
    for (int i = 1; i <= 255; ++i) {
        EXPECT_EQ(state.dac_order[static_cast<size_t>(i - 1)], i);
        EXPECT_EQ(state.dac[static_cast<size_t>(i)], fire_palette_entry(i)) << "entry " << i;
    }
}

// Start-up order, one Esc test per frame, and only the make code 01h ending the loop.
TEST_F(Shell, MainRoutineRunsFramesUntilEscIsDown) {
    const Log start = concat({{"mode 13"}, setup_calls, {"font x3088"}});
    const Log frame = {"key", "retrace", "word x2000"};
    const Log end = {"key", "mode 03", "sti"};
    struct Case {
        std::vector<uint8_t> keys;
        int frames;
    };
    for (const Case& k :
         {Case{{0x01}, 0}, Case{{0x00, 0x81, 0x39, 0x01}, 3}, Case{{0x81, 0x1C, 0x01, 0x81}, 2}}) {
        fake_screen::reset();
        fake_screen::state().keys = k.keys;
        HeatGrid.fill(0x00D0);  // left over from anything: the routine clears it first
        main_routine();
        Log expected = start;
        for (int n = 0; n < k.frames; ++n) expected = concat({expected, frame});
        expected = concat({expected, end});
        EXPECT_EQ(collapsed(fake_screen::state().log), expected) << k.frames << " frames";
        for (int p = 0; p < 54 * grid_columns; ++p) ASSERT_EQ(HeatGrid[p], 0) << p;
    }
}

TEST_F(Shell, FrameUploadsTheLowBytesAfterTheRetraceWithTheCornerBlack) {
    ScrollState off_screen{1, -100};
    FrameLoopState loop{.scroll = off_screen, .frame_parity = 0};
    for (int p = 0; p < heat_cells; ++p) HeatGrid[p] = static_cast<uint16_t>(0xA500 + p % 201);
    run_frame(loop);
    const auto& state = fake_screen::state();
    EXPECT_EQ(collapsed(state.log), (Log{"retrace", "word x2000"}));
    EXPECT_EQ(state.video[0], 0);
    for (int n = 1; n < show_cells; ++n) ASSERT_EQ(state.video[n], n % 201) << n;
    for (size_t n = show_cells; n < state.video.size(); ++n) ASSERT_EQ(state.video[n], 0) << n;
}

// The fire stands still on frames 1, 3, 5, ... and steps on frames 2, 4, 6, ...
TEST_F(Shell, FireAdvancesOnEverySecondFrame) {
    FrameLoopState loop{.scroll = {1, -100}, .frame_parity = 0};
    for (int frame = 1; frame <= 6; ++frame) {
        const uint32_t seed_before = fire_seed;
        run_frame(loop);
        EXPECT_EQ(fire_seed != seed_before, frame % 2 == 0) << "frame " << frame;
        EXPECT_EQ(loop.frame_parity, frame % 2) << "frame " << frame;
    }
}

}  // namespace
}  // namespace firead
