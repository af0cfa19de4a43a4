#include "desktop/program_icon.hpp"

#include <gtest/gtest.h>

namespace {

host::IndexedImage picture(int width, int height) {
    host::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    image.palette[1] = {255, 0, 0};
    image.palette[2] = {0, 0, 255};
    image.palette_size = 3;
    return image;
}

std::array<uint8_t, 4> at(const desktop::RgbaImage& icon, int x, int y) {
    const uint8_t* p = &icon.pixels[(static_cast<size_t>(y) * icon.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Both picture sizes fill the same 4:3 band: rows 16 to 111 of 128, clear above and below.
TEST(ProgramIcon, PictureFillsAFourByThreeBandAcrossTheIcon) {
    for (const auto& [width, height] : {std::pair{320, 200}, std::pair{640, 480}}) {
        host::IndexedImage image = picture(width, height);
        image.pixels.assign(image.pixels.size(), 1);
        const desktop::RgbaImage icon = desktop::program_icon(image, 128);
        ASSERT_EQ(icon.width, 128);
        ASSERT_EQ(icon.height, 128);
        for (int y = 0; y < 128; ++y) {
            const bool inside = y >= 16 && y < 112;
            for (int x = 0; x < 128; ++x) {
                const auto expected = inside ? std::array<uint8_t, 4>{255, 0, 0, 255}
                                             : std::array<uint8_t, 4>{0, 0, 0, 0};
                ASSERT_EQ(at(icon, x, y), expected) << width << " at " << x << "," << y;
            }
        }
    }
}

// 320 across into 128 is 2.5 source pixels an icon pixel: the one straddling a colour edge
// takes each side by the share of it that it covers.
TEST(ProgramIcon, EachIconPixelIsTheMeanOfTheAreaItCovers) {
    host::IndexedImage image = picture(320, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            image.pixels[static_cast<size_t>(y) * 320 + x] = x < 4 ? 1 : 2;
    }
    const desktop::RgbaImage icon = desktop::program_icon(image, 128);
    EXPECT_EQ(at(icon, 0, 60), (std::array<uint8_t, 4>{255, 0, 0, 255}));    // columns 0 to 2.5
    EXPECT_EQ(at(icon, 1, 60), (std::array<uint8_t, 4>{153, 0, 102, 255}));  // 1.5 red, 1 blue
    EXPECT_EQ(at(icon, 2, 60), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

// A picture lit only in a small part shows that part, at 4:3 with a little black around it;
// one lit only faintly all over is brightened by one gain, its colours' proportions kept.
TEST(ProgramIcon, ASparsePictureIsCroppedToWhereItIsLitAndBrightened) {
    host::IndexedImage square = picture(320, 200);
    for (int y = 80; y < 120; ++y) {
        for (int x = 140; x < 180; ++x) square.pixels[static_cast<size_t>(y) * 320 + x] = 1;
    }
    const desktop::Area shown = desktop::shown_area(square);
    // 1.15 times the larger share (40 of 200 down): 73.6 x 46 around the square's centre.
    EXPECT_EQ(shown.width, 74);
    EXPECT_EQ(shown.height, 46);
    EXPECT_EQ(shown.x, 123);
    EXPECT_EQ(shown.y, 77);
    const desktop::Area whole = desktop::shown_area(picture(320, 200));  // all black
    EXPECT_EQ(whole.width, 320);
    EXPECT_EQ(whole.height, 200);

    // One red and one blue pixel in every 10 x 10 block, all over: a mean of a fiftieth each.
    host::IndexedImage faint = picture(320, 200);
    for (int y = 0; y < 200; y += 10) {
        for (int x = 0; x < 320; x += 10) {
            faint.pixels[static_cast<size_t>(y) * 320 + x] = 1;
            faint.pixels[static_cast<size_t>(y + 5) * 320 + x + 5] = 2;
        }
    }
    ASSERT_EQ(desktop::shown_area(faint).width, 320);
    const desktop::RgbaImage icon = desktop::program_icon(faint, 32);
    // About 3 of 255 unbrightened (an icon pixel covers 10 x 8.3 of the picture's), brightened
    // the most it may be.
    const auto pixel = at(icon, 16, 16);
    EXPECT_EQ(pixel[0], pixel[2]);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_GE(pixel[0], 16);
    EXPECT_LE(pixel[0], 4 * desktop::max_gain);
    EXPECT_EQ(pixel[3], 255);
}

}  // namespace
