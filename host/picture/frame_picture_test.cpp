#include "host/picture/frame_picture.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace host {
namespace {

TEST(FramePicture, WidensEachSixBitComponent) {
    EXPECT_EQ(pc::widened(0), 0);
    EXPECT_EQ(pc::widened(1), 4);
    EXPECT_EQ(pc::widened(16), 65);
    EXPECT_EQ(pc::widened(42), 170);
    EXPECT_EQ(pc::widened(63), 255);
    EXPECT_EQ(pc::widened(64 + 5), pc::widened(5));  // the DAC keeps 6 bits
    EXPECT_EQ(pc::rgb888({63, 16, 1}), 0xFF4104u);
}

TEST(FramePicture, ShowsDoubledLinesOnceWithTallPixels) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Odd lines differ, so a picture taking them would show it.
            frame->pixels[static_cast<size_t>(y * 320 + x)] =
                static_cast<uint8_t>(y % 2 ? 255 : (x + y / 2) & 0x7F);
        }
    }
    frame->dac[7] = {63, 32, 1};
    const IndexedImage picture = frame_picture(*frame);
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    EXPECT_EQ(picture.pixels[199 * 320 + 5], (5 + 199) & 0x7F);
    EXPECT_EQ(picture.pixels[1 * 320 + 0], 1);
    EXPECT_EQ(picture.palette_size, 256);
    EXPECT_EQ(picture.palette[7], (std::array<uint8_t, 3>{255, 130, 4}));
    EXPECT_EQ(picture.phys_x, 6U);
    EXPECT_EQ(picture.phys_y, 5U);
}

TEST(FramePicture, SquarePixelsAt640By480) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->pixels[479 * 640 + 639] = 15;
    const IndexedImage picture = frame_picture(*frame);
    EXPECT_EQ(picture.height, 480);
    EXPECT_EQ(picture.pixels.back(), 15);
    EXPECT_EQ(picture.phys_x, 1U);
    EXPECT_EQ(picture.phys_y, 1U);
}

// Pictures to share: each pixel of 320 x 200 a 5 x 6 block of square ones, 640 x 480 as it is.
TEST(FramePicture, SharedAtFourByThreeWithSquarePixels) {
    const struct {
        int width, height;
        bool doubled;
        int across, down;
    } cases[] = {{320, 400, true, 5, 6}, {640, 480, false, 1, 1}};
    for (const auto& c : cases) {
        auto frame = std::make_unique<pc::Frame>();
        frame->width = static_cast<uint16_t>(c.width);
        frame->height = static_cast<uint16_t>(c.height);
        frame->lines_doubled = c.doubled;
        for (size_t i = 0; i < static_cast<size_t>(c.width * c.height); ++i) {
            frame->pixels[i] = static_cast<uint8_t>(i * 7 + i / 640);
        }
        frame->dac[3] = {1, 2, 3};
        const IndexedImage own = frame_picture(*frame);
        const IndexedImage shared = picture_to_share(*frame);
        EXPECT_EQ(shared.width, own.width * c.across);
        EXPECT_EQ(shared.height, own.height * c.down);
        EXPECT_EQ(shared.width * 3, shared.height * 4);
        EXPECT_EQ(shared.phys_x, 1U);
        EXPECT_EQ(shared.phys_y, 1U);
        EXPECT_EQ(shared.palette_size, own.palette_size);
        EXPECT_TRUE(shared.palette == own.palette);
        ASSERT_EQ(shared.pixels.size(), static_cast<size_t>(shared.width * shared.height));
        size_t differing = 0;
        for (int y = 0; y < shared.height; ++y) {
            for (int x = 0; x < shared.width; ++x) {
                differing += shared.pixels[static_cast<size_t>(y * shared.width + x)] !=
                             own.pixels[static_cast<size_t>(y / c.down * own.width + x / c.across)];
            }
        }
        EXPECT_EQ(differing, 0U) << c.width;
    }
}

}  // namespace
}  // namespace host
