// sinetrail as installed: white points of the trail, one per key port read, until Esc.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/plots_e2e.hpp"

namespace {

using plots_e2e::run_with_shot;
using testsupport::Picture;

const uint8_t white = plots_e2e::mode12_dac_index[15];

// The trail's first eight points, all inside the screen and all different.
Picture first_eight_points(const Picture& like) {
    Picture picture = plots_e2e::blank_like(like);
    const int points[8][2] = {{560, 4}, {373, 1},   {373, 274}, {258, 134},
                              {291, 0}, {315, 145}, {313, 345}, {278, 367}};
    for (const auto& point : points) plots_e2e::set_pixel(picture, point[0], point[1], white);
    return picture;
}

TEST(SineTrail, EscAtTheEighthReadEndsAfterTheEighthPoint) {
    const auto run = run_with_shot("sinetrail", "8:01");
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_EQ(run.result.out, "");
    ASSERT_EQ(run.shot.width, 640);
    ASSERT_EQ(run.shot.height, 480);
    EXPECT_EQ(run.shot.palette[white], plots_e2e::standard_colours[15]);
    EXPECT_TRUE(pictures_equal(first_eight_points(run.shot), run.shot, "sinetrail-eight"));
}

TEST(SineTrail, OtherKeysAndTheReleaseOfEscDoNothing) {
    const auto run = run_with_shot("sinetrail", "1:1E,2:9E,3:81,5:39,6:B9,8:01");
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_TRUE(pictures_equal(first_eight_points(run.shot), run.shot, "sinetrail-keys"));
}

TEST(SineTrail, TwentyThousandIterationsGiveTheSamePictureEveryRun) {
    const auto first = run_with_shot("sinetrail", "20000:01", "first.png");
    const auto second = run_with_shot("sinetrail", "20000:01", "second.png");
    EXPECT_EQ(first.result.exit_code, 0);
    EXPECT_EQ(second.result.exit_code, 0);
    EXPECT_TRUE(pictures_equal(first.shot, second.shot, "sinetrail-20000"));
    const auto lit = std::count(first.shot.pixels.begin(), first.shot.pixels.end(), white);
    const auto dark = std::count(first.shot.pixels.begin(), first.shot.pixels.end(), uint8_t{0});
    EXPECT_EQ(lit + dark, 640 * 480);  // white points on black, nothing else
    EXPECT_GT(lit, 1000);
}

// Within 200,000 iterations the columns leave the screen on both sides (-40 ... -1 reach the
// BIOS as 65,496 ... 65,535, and 640); the program carries on and ends normally on Esc.
TEST(SineTrail, ColumnsOffTheScreenAreHandedOnAndTheRowsStayOnIt) {
    const auto run = run_with_shot("sinetrail", "200000:01");
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_EQ(run.result.out, "");
    for (int y = 421; y < run.shot.height; ++y) {
        for (int x = 0; x < run.shot.width; ++x) {
            ASSERT_EQ(run.shot.at(x, y), 0) << "(" << x << ", " << y << ")";
        }
    }
}

}  // namespace
