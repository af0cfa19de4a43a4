// sineplot as installed: 1,638 points of the sine map in colours from t, then text mode.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/plots_e2e.hpp"

namespace {

TEST(SinePlot, PlotsEightHundredFourteenPixelsInsideItsBoxAndEndsByItself) {
    // It reads no key: Esc held from the start changes nothing.
    const auto run = plots_e2e::run_with_shot("sineplot", "1:01");
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_EQ(run.result.out, "");
    ASSERT_EQ(run.shot.width, 320);
    ASSERT_EQ(run.shot.height, 200);

    int written = 0;
    std::set<int> colours;
    for (int y = 0; y < run.shot.height; ++y) {
        for (int x = 0; x < run.shot.width; ++x) {
            const uint8_t colour = run.shot.at(x, y);
            if (colour == 0) continue;
            ++written;
            colours.insert(colour);
            EXPECT_TRUE(x >= 42 && x <= 160 && y >= 58 && y <= 166) << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(written, 814);
    ASSERT_FALSE(colours.empty());
    EXPECT_GE(*colours.begin(), 77);
    EXPECT_EQ(*colours.rbegin(), 97);
    EXPECT_EQ(run.shot.at(104, 116), 97);  // the last point
}

}  // namespace
