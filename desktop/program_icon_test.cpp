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

}  // namespace
