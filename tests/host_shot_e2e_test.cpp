// DOSVGA_SHOT through real programs: format, palette, size and aspect, and its failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/probe/probe_path.hpp"
#include "tests/support/harness.hpp"

namespace {

using testsupport::Picture;
using testsupport::read_png;
using testsupport::run_executable;
using testsupport::temp_path;

using Rgb = std::array<uint8_t, 3>;

TEST(Shot, Mode13hPictureBeforeTheSwitchToText) {
    const std::string shot = temp_path("mode13.png");
    const auto result = run_executable(probe_path("probe_mode13"), {{"DOSVGA_SHOT", shot}});
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_EQ(result.out, "probe\r\n");
    EXPECT_EQ(result.err, "");

    const Picture picture = read_png(shot);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    EXPECT_EQ(picture.phys_x, 6U);
    EXPECT_EQ(picture.phys_y, 5U);
    Picture expected = picture;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            expected.pixels[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(x + 2 * y);
        }
    }
    EXPECT_TRUE(testsupport::pictures_equal(expected, picture, "mode13"));
    ASSERT_EQ(picture.palette_size, 256);
    EXPECT_EQ(picture.palette[1], (Rgb{255, 130, 4}));  // loaded 63, 32, 1
    EXPECT_EQ(picture.palette[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.palette[4], (Rgb{170, 0, 0}));  // default 42, 0, 0
    EXPECT_EQ(picture.palette[15], (Rgb{255, 255, 255}));
    EXPECT_EQ(picture.palette[31], (Rgb{255, 255, 255}));  // end of the grey ramp
}

TEST(Shot, Mode12hPictureAtTheEndInDacIndices) {
    const std::string shot = temp_path("mode12.png");
    const auto result = run_executable(probe_path("probe_mode12"), {{"DOSVGA_SHOT", shot}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");

    const Picture picture = read_png(shot);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    EXPECT_EQ(picture.phys_x, 1U);
    EXPECT_EQ(picture.phys_y, 1U);
    ASSERT_EQ(picture.palette_size, 256);
    // The default attribute palette sends colour c to these DAC entries, holding these colours.
    const uint8_t dac_index[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    const Rgb colour[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(picture.palette[dac_index[c]], colour[c]) << "colour " << c;
    }
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t want = dac_index[(x / 40 + y / 30) & 15];
            if (picture.at(x, y) != want) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << +picture.at(x, y)
                              << ", expected " << +want;
                return;
            }
        }
    }
}

TEST(Shot, UnwritablePathIsReportedAndTheExitCodeKept) {
    const std::string missing_dir = temp_path("no-such-dir") + "/shot.png";
    const std::string directory = temp_path("a-directory");
    std::filesystem::create_directory(directory);
    for (const std::string& path : {missing_dir, directory}) {
        const auto result = run_executable(probe_path("probe_mode13"), {{"DOSVGA_SHOT", path}});
        EXPECT_EQ(result.exit_code, 7) << path;
        EXPECT_EQ(result.out, "probe\r\n");
        EXPECT_EQ(result.err.rfind("probe_mode13: cannot write " + path + ": ", 0), 0U)
            << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;  // one line
    }
    EXPECT_FALSE(std::filesystem::exists(missing_dir));
    EXPECT_TRUE(std::filesystem::is_directory(directory));
}

TEST(Shot, NoGraphicsPictureWritesNoFile) {
    const std::string shot = temp_path("text-only.png");
    const auto result =
        run_executable(probe_path("probe_keys"), {{"DOSVGA_SHOT", shot}, {"DOSVGA_KEYS", "3:01"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err,
              "probe_keys: DOSVGA_SHOT: no graphics picture was shown; " + shot + " not written\n");
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
