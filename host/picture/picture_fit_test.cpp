#include "host/picture/picture_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Case {
    int picture_w, picture_h, window_w, window_h;
    host::Placement expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.picture_w << 'x' << c.picture_h << "_in_" << c.window_w << 'x' << c.window_h;
}

class PictureFit : public ::testing::TestWithParam<Case> {};

TEST_P(PictureFit, PlacesAtFourByThree) {
    const Case& c = GetParam();
    const host::Placement p = host::fit_picture(c.picture_w, c.picture_h, c.window_w, c.window_h);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
    EXPECT_EQ(p.repeat_x, c.expected.repeat_x);
    EXPECT_EQ(p.repeat_y, c.expected.repeat_y);
    EXPECT_EQ(p.exact, c.expected.exact);
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureFit,
                         ::testing::Values(
                             // Tall pixels: 5 x 6 repetition is the first exact 4:3 size.
                             Case{320, 200, 1600, 1200, {0, 0, 1600, 1200, 5, 6, true}},
                             Case{320, 200, 1920, 1200, {160, 0, 1600, 1200, 5, 6, true}},
                             // Too small for 5 x 6: fill 4:3, repeat 3 x 3, interpolate the rest.
                             Case{320, 200, 960, 720, {0, 0, 960, 720, 3, 3, false}},
                             Case{320, 200, 1920, 1080, {240, 0, 1440, 1080, 4, 5, false}},
                             // Square pixels repeat alike.
                             Case{640, 480, 1280, 960, {0, 0, 1280, 960, 2, 2, true}},
                             Case{640, 480, 1920, 1080, {320, 60, 1280, 960, 2, 2, true}},
                             // Whole-number size would waste too much: 640 x 480 in 768 lines.
                             Case{640, 480, 1366, 768, {171, 0, 1024, 768, 1, 1, false}},
                             // A sixth of the height lost exactly is still whole; a line more
                             // is not.
                             Case{640, 480, 768, 576, {64, 48, 640, 480, 1, 1, true}},
                             Case{640, 480, 772, 579, {0, 0, 772, 579, 1, 1, false}},
                             // Smaller than the picture: shrink, bars above and below.
                             Case{640, 480, 400, 600, {0, 150, 400, 300, 1, 1, false}},
                             Case{720, 400, 720, 540, {0, 0, 720, 540, 1, 1, false}},
                             Case{320, 200, 0, 0, {0, 0, 0, 0, 1, 1, false}}),
                         ::testing::PrintToStringParamName());

struct SizeCase {
    int picture_width, desktop_width, desktop_height;
    host::WindowSize expected;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    const auto side = [](int pixels) {
        return pixels < 0 ? "minus" + std::to_string(-pixels) : std::to_string(pixels);
    };
    *out << c.picture_width << "_on_" << side(c.desktop_width) << 'x' << side(c.desktop_height);
}

class WindowSizeFor : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeFor, TakesTheLargestWholeEnlargementThatFitsWhereItIsLargeEnough) {
    const SizeCase& c = GetParam();
    const host::WindowSize size =
        host::window_size_for(c.picture_width, c.desktop_width, c.desktop_height);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
    // Never larger than the desktop.
    EXPECT_LE(size.width, c.desktop_width > 0 ? c.desktop_width : 1024);
    EXPECT_LE(size.height, c.desktop_height > 0 ? c.desktop_height : 768);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowSizeFor,
                         ::testing::Values(
                             // 640 x 480 on a 1920 x 1200 screen: twice, square pixels.
                             SizeCase{640, 1920, 1200, {1280, 960}},
                             // 320 x 200 there: five times across, 1200 lines exactly.
                             SizeCase{320, 1920, 1200, {1600, 1200}},
                             // A panel takes some height: one step less.
                             SizeCase{320, 1920, 1170, {1280, 960}},
                             SizeCase{640, 1920, 1080, {1280, 960}},
                             SizeCase{320, 1024, 768, {960, 720}},
                             // Once would be under two thirds of the height: the largest 4:3
                             // area instead (640 x 480 on a 1280 x 1024 screen with a panel).
                             SizeCase{640, 1280, 930, {1240, 930}},
                             SizeCase{640, 1366, 768, {1024, 768}},
                             // Two thirds exactly still takes the whole number.
                             SizeCase{640, 1280, 720, {640, 480}},
                             // Smaller than the picture: the largest 4:3 area.
                             SizeCase{640, 600, 400, {533, 400}},
                             // Unknown: as if 1024 x 768.
                             SizeCase{640, 0, 0, {1024, 768}}, SizeCase{320, -1, 900, {960, 720}}),
                         ::testing::PrintToStringParamName());

}  // namespace
