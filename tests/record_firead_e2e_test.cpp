// DOSVGA_RECORD: firead's refreshes as an animated GIF that a browser plays: the picture's
// size, the DAC as its palette, delays of at least 2 cs adding up to the emulated time, and
// the run's last picture at the end.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "tests/support/gif_file.hpp"
#include "tests/support/harness.hpp"

namespace {

TEST(Recording, FireadRefreshesAddUpToTheEmulatedTime) {
    // Esc at read 141: 140 frames, each at a retrace start; the last refresh shows what frame
    // 139 uploaded, and what frame 140 uploaded after it comes at the next refresh.
    const std::string gif_path = testsupport::temp_path("firead.gif");
    const std::string shot_path = testsupport::temp_path("firead.png");
    const auto recorded = testsupport::run_program(
        "firead",
        {{"DOSVGA_KEYS", "141:01"}, {"DOSVGA_RECORD", gif_path}, {"DOSVGA_SHOT", shot_path}});
    ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
    const testsupport::Picture shot = testsupport::read_png(shot_path);

    const testgif::GifFile gif(gif_path);
    ASSERT_NE(gif.file, nullptr);
    EXPECT_EQ(gif.file->SWidth, 320);
    EXPECT_EQ(gif.file->SHeight, 200);
    ASSERT_NE(gif.file->SColorMap, nullptr);
    ASSERT_EQ(gif.file->SColorMap->ColorCount, 256);
    ASSERT_EQ(shot.palette_size, 256);
    for (int i = 0; i < 256; ++i) {
        const GifColorType& c = gif.file->SColorMap->Colors[i];
        EXPECT_EQ((std::array<uint8_t, 3>{c.Red, c.Green, c.Blue}),
                  shot.palette[static_cast<size_t>(i)])
            << i;
    }

    // 140 refreshes 1/70.09 s apart, each shown for one, and one more for the last picture:
    // 201.2 cs.
    std::vector<int> delays;
    for (int i = 0; i < gif.file->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.file, i, &control), GIF_OK);
        delays.push_back(control.DelayTime);
        EXPECT_GE(control.DelayTime, 2) << i;
    }
    EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), 201);
    // Refreshes 1.43 cs apart: each image holds one or two of them, 2 or 3 cs.
    EXPECT_GE(delays.size(), 201u / 3);
    EXPECT_LE(delays.size(), 201u / 2);

    // The loop that makes a browser play it again, ahead of the first image.
    bool loops = false;
    const SavedImage& first = gif.file->SavedImages[0];
    for (int i = 0; i < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        loops = loops || (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0");
    }
    EXPECT_TRUE(loops);

    // Each image is drawn over the ones before it; together they show the run's last picture.
    std::vector<testgif::Rgb> shown(320 * 200);
    for (int i = 0; i < gif.file->ImageCount; ++i) testgif::draw_image(*gif.file, i, shown);
    size_t differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            differing += shown[static_cast<size_t>(y * 320 + x)] != shot.palette[shot.at(x, y)];
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels of the recording's end unlike the shot";
}

}  // namespace
