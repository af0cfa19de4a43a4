// The fire advertisement as it runs: the key script ends it after a chosen number of frames,
// and the shot shows the 80 x 50 blocks of the last frame with the DAC as set up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "tests/support/harness.hpp"

namespace {

using testsupport::Picture;

struct Shot {
    int exit_code;
    std::string out;
    Picture picture;
};

// `keys` as DOSVGA_KEYS; the program reads port 60h once per frame, before it.
Shot run_firead(const std::string& keys) {
    const std::string path = testsupport::temp_path("firead.png");
    const auto result =
        testsupport::run_program("firead", {{"DOSVGA_KEYS", keys}, {"DOSVGA_SHOT", path}});
    return {result.exit_code, result.out, testsupport::read_png(path)};
}

// Esc down at read N + 1: frames 1 to N run.
Shot after_frames(int frames) {
    return run_firead(std::to_string(frames + 1) + ":01");
}

// The 80 x 50 blocks of a 320 x 200 shot; fails the test if any 4 x 4 block is not uniform.
using Blocks = std::array<std::array<uint8_t, 80>, 50>;
Blocks blocks_of(const Picture& picture) {
    Blocks blocks{};
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 80; ++c) {
            blocks[r][c] = picture.at(4 * c, 4 * r);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if (picture.at(4 * c + x, 4 * r + y) != blocks[r][c]) {
                        ADD_FAILURE() << "block " << r << "," << c << " not uniform";
                        return blocks;
                    }
        }
    return blocks;
}

bool row_is_cold(const Blocks& blocks, int row) {
    for (const uint8_t block : blocks[row])
        if (block != 0) return false;
    return true;
}

// The fire palette as the DAC holds it, each 6-bit component widened to 8 bits.
std::array<uint8_t, 3> fire_palette_rgb(int i) {
    int red = 0, green = 0, blue = 0;
    if (i == 0) {
    } else if (i <= 9) {
        red = blue = i;
    } else if (i == 10) {
        red = 10, blue = 9;
    } else if (i <= 19) {
        red = i, blue = 19 - i;
    } else if (i <= 64) {
        red = std::min(i, 63);
    } else if (i <= 136) {
        red = 63, green = std::min(i - 64, 63);
    } else if (i <= 209) {
        red = green = 63, blue = std::min(i - 136, 63);
    } else if (i == 210) {
        green = blue = 26;
    } else {
        green = blue = (i - 184) & 63;  // 248-255: the DAC keeps the low six bits of 64-71
    }
    const auto wide = [](int c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); };
    return {wide(red), wide(green), wide(blue)};
}

TEST(FireadScreen, EscBeforeTheFirstFrameEndsAtOnceWithABlackScreen) {
    const Shot shot = run_firead("1:01");
    EXPECT_EQ(shot.exit_code, 0);
    EXPECT_EQ(shot.out, "");
    EXPECT_EQ(shot.picture.width, 320);
    EXPECT_EQ(shot.picture.height, 200);
    for (const uint8_t pixel : shot.picture.pixels) ASSERT_EQ(pixel, 0);
}

TEST(FireadScreen, TheShotCarriesTheFirePaletteInAll256Entries) {
    const Shot shot = run_firead("1:01");
    ASSERT_EQ(shot.picture.palette_size, 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(shot.picture.palette[static_cast<size_t>(i)], fire_palette_rgb(i)) << i;
}

// Heat rises at most two rows per fire step, and the fire steps on frames 2, 4, 6, ...
TEST(FireadScreen, TheFireReachesTheVisibleRowsFromFrameEightOn) {
    for (const int frames : {1, 7}) {
        const Shot shot = after_frames(frames);
        EXPECT_EQ(shot.exit_code, 0);
        const Blocks blocks = blocks_of(shot.picture);
        for (int r = 0; r < 50; ++r) EXPECT_TRUE(row_is_cold(blocks, r)) << frames << " " << r;
    }
    const Blocks frame8 = blocks_of(after_frames(8).picture);
    for (int r = 0; r < 49; ++r) EXPECT_TRUE(row_is_cold(frame8, r)) << "row " << r;

    const Blocks burning = blocks_of(after_frames(60).picture);
    EXPECT_FALSE(row_is_cold(burning, 49));
    EXPECT_EQ(burning[0][0], 0);
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 80; ++c) EXPECT_LE(burning[r][c], 210) << r << "," << c;
}

// Frame 100 + 8j shows character 1 + j from block column 0 on.
TEST(FireadScreen, TextIsDrawnInCyanShadesWithShadowsInRowsSixToFourteen) {
    for (const int frames : {204, 500, 1004}) {
        const Blocks blocks = blocks_of(after_frames(frames).picture);
        EXPECT_EQ(blocks[0][0], 0);
        int lit = 0;
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 80; ++c) {
                const uint8_t block = blocks[r][c];
                if (block >= 211) {
                    ++lit;
                    EXPECT_TRUE(r >= 6 && r <= 13 && c >= 1) << frames << ": " << r << "," << c;
                    EXPECT_GE(blocks[r + 1][c], 210) << "no shadow under " << r << "," << c;
                } else if (block == 210) {
                    EXPECT_TRUE((r >= 7 && r <= 14) || r == 49) << frames << ": " << r << "," << c;
                }
            }
        EXPECT_GT(lit, 50) << frames;
        // Within each character cell the lit pixels, row by row, brighten by one step each.
        for (int first = 8; first < 80; first += 8) {
            int expected = 211;
            for (int r = 6; r <= 13; ++r)
                for (int c = first; c < first + 8; ++c)
                    if (blocks[r][c] >= 211) {
                        EXPECT_EQ(blocks[r][c], std::min(expected, 255)) << r << "," << c;
                        ++expected;
                    }
        }
    }
}

TEST(FireadScreen, OnlyEscsMakeCodeEndsTheLoop) {
    const Shot keyed = run_firead("1:81,40:1c,90:39,130:9c,150:01");
    const Shot plain = after_frames(149);
    EXPECT_EQ(keyed.exit_code, 0);
    EXPECT_TRUE(testsupport::pictures_equal(plain.picture, keyed.picture, "keys pressed"));
    const Blocks blocks = blocks_of(keyed.picture);
    EXPECT_FALSE(row_is_cold(blocks, 49));
}

}  // namespace
