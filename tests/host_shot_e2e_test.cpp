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

// Runs a probe with DOSVGA_SHOT and returns its picture, checking the run and the format.
Picture shot_of(const std::string& probe, int exit_code, const std::string& out, int width,
                int height, uint32_t phys_x, uint32_t phys_y) {
    const std::string shot = temp_path(probe + ".png");
    const auto result = run_executable(probe_path(probe), {{"DOSVGA_SHOT", shot}});
    EXPECT_EQ(result.exit_code, exit_code);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, "");
    const Picture picture = read_png(shot);
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    EXPECT_EQ(picture.phys_x, phys_x);
    EXPECT_EQ(picture.phys_y, phys_y);
    EXPECT_EQ(picture.palette_size, 256);
    return picture;
}

// The picture with each pixel recomputed by `pixel(x, y)`, everything else kept.
template <typename PixelOf>
Picture repainted(Picture picture, PixelOf pixel) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.pixels[static_cast<size_t>(y * picture.width + x)] = pixel(x, y);
        }
    }
    return picture;
}

TEST(Shot, Mode13hPictureBeforeTheSwitchToText) {
    const Picture picture = shot_of("probe_mode13", 7, "probe\r\n", 320, 200, 6, 5);
    EXPECT_TRUE(testsupport::pictures_equal(
        repainted(picture, [](int x, int y) { return static_cast<uint8_t>(x + 2 * y); }), picture,
        "mode13"));
    EXPECT_EQ(picture.palette[1], (Rgb{255, 130, 4}));  // loaded 63, 32, 1
    EXPECT_EQ(picture.palette[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.palette[4], (Rgb{170, 0, 0}));  // default 42, 0, 0
    EXPECT_EQ(picture.palette[15], (Rgb{255, 255, 255}));
    EXPECT_EQ(picture.palette[31], (Rgb{255, 255, 255}));  // end of the grey ramp
}

TEST(Shot, Mode12hPictureAtTheEndInDacIndices) {
    const Picture picture = shot_of("probe_mode12", 0, "", 640, 480, 1, 1);
    // The default attribute palette sends colour c to these DAC entries, holding these colours.
    static constexpr uint8_t dac_index[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                              56, 57, 58, 59, 60, 61, 62, 63};
    const Rgb colour[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(picture.palette[dac_index[c]], colour[c]) << "colour " << c;
    }
    EXPECT_TRUE(testsupport::pictures_equal(
        repainted(picture, [](int x, int y) { return dac_index[(x / 40 + y / 30) & 15]; }), picture,
        "mode12"));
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

TEST(Shot, WritesThroughLinksAndDevicesWithoutReplacingThem) {
    const std::string target = temp_path("target.png");
    const std::string link = temp_path("link.png");
    std::filesystem::create_symlink(target, link);
    auto result = run_executable(probe_path("probe_mode13"), {{"DOSVGA_SHOT", link}});
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_png(target).width, 320);

    // A full device: the error is reported and the device stays (seen through a link, so that
    // a regression could only replace the link).
    const std::string full = temp_path("full.png");
    std::filesystem::create_symlink("/dev/full", full);
    result = run_executable(probe_path("probe_mode13"), {{"DOSVGA_SHOT", full}});
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_EQ(result.err, "probe_mode13: cannot write " + full + ": No space left on device\n");
    EXPECT_TRUE(std::filesystem::is_symlink(full));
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
