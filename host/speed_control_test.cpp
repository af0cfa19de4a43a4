// The speed ladder from the slowest to as fast as the host and back, the pause, one refresh
// forward while paused, and the title that says so.
#include "host/speed_control.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::SpeedControl;
using host::SpeedRequest;

std::vector<uint64_t> ladder(SpeedControl& control, SpeedRequest request, int presses) {
    std::vector<uint64_t> speeds;
    for (int i = 0; i < presses; ++i) {
        control.take(request);
        speeds.push_back(control.speed());
    }
    return speeds;
}

TEST(SpeedControl, HalvesDownToOneAndDoublesUpToAsFastAsTheHost) {
    SpeedControl control(200);
    EXPECT_EQ(ladder(control, SpeedRequest::slower, 9),
              (std::vector<uint64_t>{100, 50, 25, 12, 6, 3, 1, 1, 1}));
    SpeedControl up(200);
    EXPECT_EQ(ladder(up, SpeedRequest::faster, 14),
              (std::vector<uint64_t>{400, 800, 1'600, 3'200, 6'400, 12'800, 25'600, 51'200, 102'400,
                                     204'800, 409'600, 819'200, 0, 0}));
    // Back down from as fast as the host: the step it was reached from.
    EXPECT_EQ(ladder(up, SpeedRequest::slower, 2), (std::vector<uint64_t>{819'200, 409'600}));
    // Started as fast as the host: down the ladder of the default speed.
    SpeedControl max(0);
    EXPECT_EQ(ladder(max, SpeedRequest::slower, 1), (std::vector<uint64_t>{819'200}));
    // A speed beyond the ladder's top goes to as fast as the host with one doubling.
    SpeedControl given(5'000'000);
    EXPECT_TRUE(given.take(SpeedRequest::faster));
    EXPECT_EQ(given.speed(), 0u);
    EXPECT_FALSE(given.take(SpeedRequest::faster));
}

TEST(SpeedControl, PausesResumesAndStepsOneRefreshWhilePaused) {
    SpeedControl control(200);
    EXPECT_EQ(control.title("mandala"), "mandala: speed 200");
    control.take(SpeedRequest::one_refresh);  // not paused: nothing to step
    EXPECT_FALSE(control.stepping());
    EXPECT_FALSE(control.take(SpeedRequest::pause_or_resume));
    EXPECT_TRUE(control.paused());
    EXPECT_EQ(control.title("mandala"), "mandala: paused at speed 200");
    control.take(SpeedRequest::one_refresh);
    EXPECT_TRUE(control.stepping());
    EXPECT_FALSE(control.paused());  // until the refresh is done
    control.refresh_done();
    EXPECT_TRUE(control.paused());
    control.take(SpeedRequest::slower);  // the speed changes while paused too
    EXPECT_EQ(control.title("mandala"), "mandala: paused at speed 100");
    control.take(SpeedRequest::pause_or_resume);
    EXPECT_FALSE(control.paused());
    EXPECT_EQ(SpeedControl(0).title("firead"), "firead: speed max");
}

}  // namespace
