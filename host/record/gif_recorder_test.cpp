#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "host/picture/frame_picture.hpp"
#include "host/picture/test_frames.hpp"
#include "host/record/recorder.hpp"
#include "tests/support/gif_file.hpp"
#include "tests/support/harness.hpp"

namespace {

using host::testing::block_frame;

constexpr uint64_t ms = 1'000'000;

using testgif::Rgb;

// Each image drawn over the ones before it, as a viewer shows them.
struct Decoded {
    int width = 0, height = 0, aspect = 0;
    std::vector<int> delays;
    std::vector<std::vector<Rgb>> pictures;  // the whole picture after each image
    std::vector<GifImageDesc> images;        // their colour maps gone with the file
    std::vector<int> colour_counts;          // of each image's own table, 0 without one

    std::vector<Rgb> first_colours() const {
        std::vector<Rgb> colours;
        for (const auto& picture : pictures) colours.push_back(picture.front());
        return colours;
    }
};

Decoded decode(const std::string& path) {
    const testgif::GifFile file(path);
    if (file.file == nullptr) throw std::runtime_error(path + ": giflib cannot read it whole");
    GifFileType* gif = file.file;
    Decoded d{gif->SWidth, gif->SHeight, gif->AspectByte, {}, {}, {}, {}};
    std::vector<Rgb> canvas(static_cast<size_t>(gif->SWidth) * static_cast<size_t>(gif->SHeight));
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        d.delays.push_back(control.DelayTime);
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        d.images.push_back(desc);
        d.images.back().ColorMap = nullptr;
        d.colour_counts.push_back(desc.ColorMap ? desc.ColorMap->ColorCount : 0);
        testgif::draw_image(*gif, i, canvas);
        d.pictures.push_back(canvas);
    }
    return d;
}

Rgb shown_colour(const pc::Frame& frame, uint8_t index) {
    const auto expand = [](uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); };
    const auto& [red, green, blue] = frame.dac[index];
    return {expand(red), expand(green), expand(blue)};
}

// The colours a frame shows, pixel by pixel, as the shot takes them.
std::vector<Rgb> shown_picture(const pc::Frame& frame) {
    const host::IndexedImage image = host::frame_picture(frame);
    std::vector<Rgb> colours;
    for (const uint8_t index : image.pixels) colours.push_back(image.palette[index]);
    return colours;
}

std::vector<Rgb> fill_colours(const std::vector<uint8_t>& fills) {
    std::vector<Rgb> colours;
    for (const uint8_t fill : fills) colours.push_back(shown_colour(*block_frame(fill), fill));
    return colours;
}

struct Case {
    const char* name;
    std::vector<uint64_t> times_ns;
    uint64_t end_ns;
    std::vector<uint8_t> shown;  // which frame (its fill) each GIF image shows
    std::vector<int> delays;
    int last = -1;  // the fill of the run's last picture, -1: none
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class GifTiming : public ::testing::TestWithParam<Case> {};

TEST_P(GifTiming, MergesCloseRefreshesAndKeepsTheTotal) {
    const Case& c = GetParam();
    const std::string path = testsupport::temp_path(c.name);
    auto recorder = host::Recorder::open(path, host::RecordFormat::gif);
    for (size_t i = 0; i < c.times_ns.size(); ++i) {
        recorder->add_frame(*block_frame(static_cast<uint8_t>(i)), c.times_ns[i]);
    }
    const auto last = c.last < 0 ? nullptr : block_frame(static_cast<uint8_t>(c.last));
    recorder->finish(c.end_ns, last.get());
    const Decoded d = decode(path);
    EXPECT_EQ(d.first_colours(), fill_colours(c.shown));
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
        Case{"long_hold", {0}, 700'000 * ms, {0, 0}, {65535, 4465}},
        // The run's last picture, drawn after the last refresh, follows it for a refresh; one
        // that the last refresh showed changes nothing; without refreshes it is all there is.
        Case{"last_picture", {0, 30 * ms}, 60 * ms, {0, 1, 5}, {3, 3, 3}, 5},
        Case{"last_picture_shown", {0, 30 * ms}, 60 * ms, {0, 1}, {3, 3}, 1},
        Case{"last_picture_only", {}, 0, {5}, {2}, 5}),
    ::testing::PrintToStringParamName());

TEST(GifRecorder, SeventyHertzAddsUpToTheEmulatedTime) {
    const std::string path = testsupport::temp_path("seventy");
    auto recorder = host::Recorder::open(path, host::RecordFormat::gif);
    const uint64_t period_ns = 14'268'000;  // about 70.09 Hz
    const auto even = block_frame(7), odd = block_frame(8);
    for (uint64_t i = 0; i < 701; ++i) {
        recorder->add_frame(i % 2 == 0 ? *even : *odd, 20 * ms + i * period_ns);
    }
    const uint64_t end = 20 * ms + 700 * period_ns + 3 * ms;
    recorder->finish(end, nullptr);
    const Decoded d = decode(path);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 200);
    EXPECT_EQ(d.aspect, 38);  // tall pixels: 5 : 6
    EXPECT_EQ(std::accumulate(d.delays.begin(), d.delays.end(), 0),
              static_cast<int>((end - 20 * ms + 5 * ms) / (10 * ms)));
    for (int delay : d.delays) EXPECT_GE(delay, 2);
    // The first two refreshes are closer than the shortest delay: the first image shows the
    // second, in its own colour.
    EXPECT_EQ(d.first_colours().front(), shown_colour(*odd, 8));
    std::filesystem::remove(path);
}

TEST(GifRecorder, UnchangedRefreshesLengthenTheImageShown) {
    const std::string path = testsupport::temp_path("unchanged");
    auto recorder = host::Recorder::open(path, host::RecordFormat::gif);
    const auto still = block_frame(3), changed = block_frame(4);
    for (uint64_t i = 0; i < 10; ++i) recorder->add_frame(*still, i * 15 * ms);
    recorder->add_frame(*changed, 150 * ms);
    recorder->add_frame(*changed, 165 * ms);
    recorder->finish(200 * ms, nullptr);
    const Decoded d = decode(path);
    EXPECT_EQ(d.first_colours(), fill_colours({3, 4}));
    EXPECT_EQ(d.delays, (std::vector<int>{15, 5}));
    std::filesystem::remove(path);
}

TEST(GifRecorder, PaletteChangesAndTextModeRefreshes) {
    const std::string path = testsupport::temp_path("palette");
    auto recorder = host::Recorder::open(path, host::RecordFormat::gif);
    auto frame = block_frame(1);
    frame->dac[1] = {63, 32, 1};
    recorder->add_frame(*frame, 0);
    frame->dac[1] = {0, 0, 63};
    recorder->add_frame(*frame, 50 * ms);
    auto text = block_frame(9);
    text->graphics = false;
    recorder->add_frame(*text, 80 * ms);
    recorder->finish(100 * ms, nullptr);
    const Decoded d = decode(path);
    ASSERT_EQ(d.delays, (std::vector<int>{5, 5}));
    EXPECT_EQ(d.first_colours(), (std::vector<Rgb>{{255, 130, 4}, {0, 0, 255}}));
    EXPECT_EQ(d.pictures[1], std::vector<Rgb>(320 * 200, Rgb{0, 0, 255}));
    std::filesystem::remove(path);
}

// Every image after the first carries only the rectangle around what changed, and yet each
// shows its refresh whole: changed pixels, a colour changed under unchanged pixels, an index
// changed to another of the same colour, a refresh whose colours change nowhere.
TEST(GifRecorder, EachImageShowsItsRefreshWholeFromTheChangedRectangle) {
    const std::string path = testsupport::temp_path("rectangles");
    auto recorder = host::Recorder::open(path, host::RecordFormat::gif);
    auto frame = block_frame(0);
    std::mt19937 random(7);
    for (size_t i = 0; i < 320 * 400; ++i) frame->pixels[i] = static_cast<uint8_t>(random() % 40);
    struct Step {
        std::function<void(pc::Frame&)> change;
        GifImageDesc rectangle;  // Left, Top, Width, Height of the image written for it
    };
    const auto paint = [](int left, int top, int width, int height, uint8_t index) {
        return [=](pc::Frame& f) {
            for (int y = top * 2; y < (top + height) * 2; ++y) {
                std::fill_n(f.pixels.begin() + y * 320 + left, width, index);
            }
        };
    };
    const std::vector<Step> steps = {
        {[](pc::Frame&) {}, {0, 0, 320, 200, false, nullptr}},
        {paint(10, 20, 30, 5, 200), {10, 20, 30, 5, false, nullptr}},
        // Half of it keeps its colour; only the other half is new.
        {paint(100, 150, 50, 40, 0), {100, 150, 50, 40, false, nullptr}},
        {[](pc::Frame& f) {
             f.dac[200] = {1, 2, 3};
         },
         {10, 20, 30, 5, false, nullptr}},
        {[](pc::Frame& f) {
             f.dac[201] = f.dac[200];
             f.pixels[(2 * 20 + 1) * 320 + 11] = 201;  // the doubled line: never shown
             f.pixels[2 * 20 * 320 + 10] = 201;
             f.pixels[2 * 199 * 320 + 319] = 3;
         },
         {319, 199, 1, 1, false, nullptr}},
        {[](pc::Frame& f) {
             f.dac[250] = {9, 9, 9};
         },
         {0, 0, 1, 1, false, nullptr}},
    };
    std::vector<std::vector<Rgb>> expected;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].change(*frame);
        recorder->add_frame(*frame, i * 30 * ms);
        expected.push_back(shown_picture(*frame));
    }
    recorder->finish(steps.size() * 30 * ms, nullptr);
    const Decoded d = decode(path);
    ASSERT_EQ(d.pictures.size(), steps.size());
    EXPECT_EQ(d.delays, std::vector<int>(steps.size(), 3));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(d.pictures[i] == expected[i]);
        const GifImageDesc& want = steps[i].rectangle;
        const GifImageDesc& got = d.images[i];
        EXPECT_EQ((std::array{got.Left, got.Top, got.Width, got.Height}),
                  (std::array{want.Left, want.Top, want.Width, want.Height}));
    }
    // A rectangle painted in one colour takes a table of two: one bit a pixel.
    EXPECT_EQ(d.colour_counts[1], 2);
    std::filesystem::remove(path);
}

TEST(GifRecorder, SixteenColourPictureIsSquare) {
    const std::string path = testsupport::temp_path("square");
    auto recorder = host::Recorder::open(path, host::RecordFormat::gif);
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->graphics = true;
    recorder->add_frame(*frame, 0);
    recorder->finish(30 * ms, nullptr);
    const Decoded d = decode(path);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    EXPECT_EQ(d.aspect, 0);
    std::filesystem::remove(path);
}

TEST(GifRecorder, UnwritablePathIsReported) {
    try {
        host::Recorder::open("/nonexistent-dir/x.gif", host::RecordFormat::gif);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/x.gif"), std::string::npos);
    }
}

}  // namespace
