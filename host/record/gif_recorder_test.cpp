#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "host/record/recorder.hpp"

namespace {

constexpr uint64_t ms = 1'000'000;

struct Decoded {
    int width = 0, height = 0, aspect = 0;
    std::vector<int> delays;
    std::vector<uint8_t> first_pixels;             // the first pixel of each image
    std::vector<std::array<uint8_t, 3>> colour_5;  // colour 5 as each image sees it
};

Decoded decode(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) throw std::runtime_error(GifErrorString(error));
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    Decoded d{gif->SWidth, gif->SHeight, gif->AspectByte, {}, {}, {}};
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        d.delays.push_back(control.DelayTime);
        const SavedImage& image = gif->SavedImages[i];
        d.first_pixels.push_back(image.RasterBits[0]);
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        d.colour_5.push_back({map->Colors[5].Red, map->Colors[5].Green, map->Colors[5].Blue});
    }
    DGifCloseFile(gif, &error);
    return d;
}

std::unique_ptr<pc::Frame> block_frame(uint8_t fill) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    frame->graphics = true;
    std::fill(frame->pixels.begin(), frame->pixels.begin() + 320 * 400, fill);
    frame->dac[5] = {63, 32, 1};
    return frame;
}

std::string temp_gif(const std::string& leaf) {
    return (std::filesystem::temp_directory_path() /
            ("gif_recorder_test_" + std::to_string(getpid()) + "_" + leaf))
        .string();
}

struct Case {
    const char* name;
    std::vector<uint64_t> times_ns;
    uint64_t end_ns;
    std::vector<uint8_t> shown;  // which frame (its fill) each GIF image shows
    std::vector<int> delays;
};

class GifTiming : public ::testing::TestWithParam<Case> {};

TEST_P(GifTiming, MergesCloseRefreshesAndKeepsTheTotal) {
    const Case& c = GetParam();
    const std::string path = temp_gif(c.name);
    auto recorder = host::Recorder::open(path);
    for (size_t i = 0; i < c.times_ns.size(); ++i) {
        recorder->add_frame(*block_frame(static_cast<uint8_t>(i)), c.times_ns[i]);
    }
    recorder->finish(c.end_ns);
    const Decoded d = decode(path);
    EXPECT_EQ(d.first_pixels, c.shown);
    EXPECT_EQ(d.delays, c.delays);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, GifTiming,
    ::testing::Values(
        Case{"spaced", {0, 30 * ms, 70 * ms}, 100 * ms, {0, 1, 2}, {3, 4, 3}},
        // Rounding is carried: 15 ms steps round to 2, 1, 2, 1 cs; the 1s merge.
        Case{"carried", {0, 15 * ms, 30 * ms, 45 * ms, 60 * ms}, 75 * ms, {0, 2, 4}, {2, 3, 3}},
        Case{"merged", {0, 5 * ms, 10 * ms, 30 * ms}, 60 * ms, {2, 3}, {3, 3}},
        // A refresh just before the end merges into the frame held before it.
        Case{"merged_at_end", {0, 5 * ms, 10 * ms, 30 * ms}, 40 * ms, {3}, {4}},
        Case{"single_short", {0}, 1 * ms, {0}, {2}},
        // Holds longer than the 16-bit field repeat the picture.
        Case{"long_hold", {0}, 700'000 * ms, {0, 0}, {65535, 4465}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GifRecorder, SeventyHertzAddsUpToTheEmulatedTime) {
    const std::string path = temp_gif("seventy");
    auto recorder = host::Recorder::open(path);
    const uint64_t period_ns = 14'268'000;  // about 70.09 Hz
    const auto even = block_frame(7), odd = block_frame(8);
    for (uint64_t i = 0; i < 701; ++i) {
        recorder->add_frame(i % 2 == 0 ? *even : *odd, 20 * ms + i * period_ns);
    }
    const uint64_t end = 20 * ms + 700 * period_ns + 3 * ms;
    recorder->finish(end);
    const Decoded d = decode(path);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 200);
    EXPECT_EQ(d.aspect, 38);  // tall pixels: 5 : 6
    EXPECT_EQ(std::accumulate(d.delays.begin(), d.delays.end(), 0),
              static_cast<int>((end - 20 * ms + 5 * ms) / (10 * ms)));
    for (int delay : d.delays) EXPECT_GE(delay, 2);
    EXPECT_EQ(d.colour_5.front(), (std::array<uint8_t, 3>{255, 130, 4}));
    std::filesystem::remove(path);
}

TEST(GifRecorder, UnchangedRefreshesLengthenTheImageShown) {
    const std::string path = temp_gif("unchanged");
    auto recorder = host::Recorder::open(path);
    const auto still = block_frame(3), changed = block_frame(4);
    for (uint64_t i = 0; i < 10; ++i) recorder->add_frame(*still, i * 15 * ms);
    recorder->add_frame(*changed, 150 * ms);
    recorder->add_frame(*changed, 165 * ms);
    recorder->finish(200 * ms);
    const Decoded d = decode(path);
    EXPECT_EQ(d.first_pixels, (std::vector<uint8_t>{3, 4}));
    EXPECT_EQ(d.delays, (std::vector<int>{15, 5}));
    std::filesystem::remove(path);
}

TEST(GifRecorder, PaletteChangesAndTextModeRefreshes) {
    const std::string path = temp_gif("palette");
    auto recorder = host::Recorder::open(path);
    auto frame = block_frame(1);
    recorder->add_frame(*frame, 0);
    frame->dac[5] = {0, 0, 63};
    recorder->add_frame(*frame, 50 * ms);
    auto text = block_frame(9);
    text->graphics = false;
    recorder->add_frame(*text, 80 * ms);
    recorder->finish(100 * ms);
    const Decoded d = decode(path);
    ASSERT_EQ(d.delays, (std::vector<int>{5, 5}));
    EXPECT_EQ(d.first_pixels, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(d.colour_5[0], (std::array<uint8_t, 3>{255, 130, 4}));
    EXPECT_EQ(d.colour_5[1], (std::array<uint8_t, 3>{0, 0, 255}));
    std::filesystem::remove(path);
}

TEST(GifRecorder, SixteenColourPictureIsSquare) {
    const std::string path = temp_gif("square");
    auto recorder = host::Recorder::open(path);
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->graphics = true;
    recorder->add_frame(*frame, 0);
    recorder->finish(30 * ms);
    const Decoded d = decode(path);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    EXPECT_EQ(d.aspect, 0);
    std::filesystem::remove(path);
}

TEST(GifRecorder, UnwritablePathIsReported) {
    try {
        host::Recorder::open("/nonexistent-dir/x.gif");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/x.gif"), std::string::npos);
    }
}

}  // namespace
