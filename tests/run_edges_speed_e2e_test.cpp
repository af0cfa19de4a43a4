// The slowest machine speeds, where one counted operation lasts longer than the vertical
// retrace: firead, which waits for every retrace, still ends as at every other speed.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/harness.hpp"

namespace {

TEST(SlowSpeed, FireadSeesEveryRetraceAndEndsAsWithoutASpeed) {
    const std::string plain_shot = testsupport::temp_path("plain.png");
    const auto plain =
        testsupport::run_program("firead", {{"DOSVGA_KEYS", "40:01"}, {"DOSVGA_SHOT", plain_shot}});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    const testsupport::Picture expected = testsupport::read_png(plain_shot);
    for (const char* speed : {"15", "1"}) {
        const std::string shot = testsupport::temp_path(std::string("speed-") + speed + ".png");
        testsupport::Process firead(
            testsupport::installed_path("firead"),
            {{"DOSVGA_SPEED", speed}, {"DOSVGA_KEYS", "40:01"}, {"DOSVGA_SHOT", shot}});
        const auto run = firead.wait(std::chrono::seconds(30));
        ASSERT_FALSE(run.timed_out) << "firead at speed " << speed << " never ended";
        EXPECT_EQ(run.exit_code, 0) << speed << ": " << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        EXPECT_TRUE(testsupport::pictures_equal(expected, testsupport::read_png(shot),
                                                std::string("firead at speed ") + speed));
    }
}

}  // namespace
