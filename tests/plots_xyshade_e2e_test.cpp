// xyshade as installed: the product shading, Esc during the drawing and the final wait.
#include <gtest/gtest.h>

#include "tests/support/plots_e2e.hpp"

namespace {

using plots_e2e::run_with_shot;
using testsupport::Picture;

constexpr int columns = 640;
constexpr int rows = 480;
constexpr int pixel_count = columns * rows;
// The drawing reads the key port once per pixel; the first read of the final wait follows.
const std::string esc_in_final_wait = std::to_string(pixel_count + 1) + ":01";

int colour_at(int x, int y) {
    return (x * y / 256) % 16;
}

// The screen after the first `drawn` pixels (row by row) got their shade.
Picture expected_shading(const Picture& like, int drawn) {
    Picture picture = plots_e2e::blank_like(like);
    for (int n = 0; n < drawn; ++n) {
        const int x = n % columns, y = n / columns;
        plots_e2e::set_pixel(picture, x, y, plots_e2e::mode12_dac_index[colour_at(x, y)]);
    }
    return picture;
}

void expect_normal_end(const testsupport::RunResult& result) {
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
}

TEST(XyShade, ShadesEveryPixelByBitsEightToElevenOfTheProduct) {
    const auto run = run_with_shot("xyshade", esc_in_final_wait);
    expect_normal_end(run.result);
    ASSERT_EQ(run.shot.width, columns);
    ASSERT_EQ(run.shot.height, rows);
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(run.shot.palette[plots_e2e::mode12_dac_index[colour]],
                  plots_e2e::standard_colours[colour])
            << "colour " << colour;
    }
    EXPECT_TRUE(pictures_equal(expected_shading(run.shot, pixel_count), run.shot, "xyshade"));

    struct Case {
        int x, y, colour;
    };
    const Case cases[] = {{255, 1, 0},    {256, 1, 1},    {16, 16, 1}, {256, 16, 0}, {100, 200, 14},
                          {320, 240, 12}, {639, 479, 11}, {0, 479, 0}, {639, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(run.shot.at(c.x, c.y), plots_e2e::mode12_dac_index[c.colour])
            << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(XyShade, EscHeldAtTheStartDrawsNothing) {
    const auto run = run_with_shot("xyshade", "1:01");
    expect_normal_end(run.result);
    EXPECT_TRUE(pictures_equal(expected_shading(run.shot, 0), run.shot, "xyshade-esc-held"));
}

TEST(XyShade, EscDuringTheDrawingLeavesThatPixelAndAllLaterOnesUnwritten) {
    // Read 100,001 comes before pixel 100,000, which is (160, 156).
    const auto run = run_with_shot("xyshade", "100001:01");
    expect_normal_end(run.result);
    EXPECT_NE(colour_at(160, 156), 0);
    EXPECT_TRUE(pictures_equal(expected_shading(run.shot, 100000), run.shot, "xyshade-esc-mid"));
}

TEST(XyShade, OtherKeysNeitherStopTheDrawingNorEndTheWait) {
    // Esc released, a letter pressed and released, space: only the make code of Esc counts.
    const std::string keys =
        "5000:81,5001:00,90000:1E,90001:9E," + std::to_string(pixel_count + 1) + ":39," +
        std::to_string(pixel_count + 500) + ":B9," + std::to_string(pixel_count + 900) + ":01";
    const auto run = run_with_shot("xyshade", keys);
    expect_normal_end(run.result);
    EXPECT_TRUE(pictures_equal(expected_shading(run.shot, pixel_count), run.shot, "xyshade-keys"));
}

}  // namespace
