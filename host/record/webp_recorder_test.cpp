#include "host/record/webp_recorder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/picture/test_frames.hpp"
#include "tests/support/webp_file.hpp"

namespace {

using host::testing::block_frame;

constexpr uint64_t ms = 1'000'000;

std::string temp_webp(const std::string& leaf) {
    return (std::filesystem::temp_directory_path() /
            ("webp_recorder_test_" + std::to_string(getpid()) + "_" + leaf + ".webp"))
        .string();
}

std::unique_ptr<host::Recorder> open(const std::string& path) {
    return host::make_webp_recorder(
        std::make_unique<host::OutputFile>(path, path, host::OutputFile::Writing::seeking));
}

// The colours a frame shows, pixel by pixel, lines once.
std::vector<uint32_t> shown(const pc::Frame& frame) {
    std::vector<uint32_t> colours;
    for (int y = 0; y < frame.picture_height(); ++y) {
        for (int x = 0; x < frame.width; ++x) {
            colours.push_back(pc::rgb888(frame.dac[frame.picture_at(x, y)]));
        }
    }
    return colours;
}

struct Case {
    const char* name;
    std::vector<uint64_t> times_ns;  // refresh i shows fill fills[i]
    std::vector<uint8_t> fills;
    uint64_t end_ns;
    int last;                     // the fill of the run's last picture, -1: none
    std::vector<uint8_t> frames;  // the fill each decoded frame shows
    std::vector<int> ends_ms;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class WebpTiming : public ::testing::TestWithParam<Case> {};

TEST_P(WebpTiming, EveryNewPictureWithItsMillisecond) {
    const Case& c = GetParam();
    const std::string path = temp_webp(c.name);
    auto recorder = open(path);
    for (size_t i = 0; i < c.times_ns.size(); ++i) {
        recorder->add_frame(*block_frame(c.fills[i]), c.times_ns[i]);
    }
    const auto last = c.last < 0 ? nullptr : block_frame(static_cast<uint8_t>(c.last));
    recorder->finish(c.end_ns, last.get());
    const testwebp::Animation a = testwebp::decode(path);
    if (c.frames.size() > 1) {
        EXPECT_EQ(a.loop_count, 0);  // played in a loop
    }
    EXPECT_EQ(a.ends_ms, c.ends_ms);
    ASSERT_EQ(a.pictures.size(), c.frames.size());
    for (size_t i = 0; i < c.frames.size(); ++i) {
        EXPECT_TRUE(a.pictures[i] == shown(*block_frame(c.frames[i]))) << i;
    }
    std::filesystem::remove(path);
}

constexpr uint64_t hz70 = 14'268'000;

INSTANTIATE_TEST_SUITE_P(
    Times, WebpTiming,
    ::testing::Values(
        // 70 Hz: 14.268 ms steps, rounded against the whole time: 14, 15, 14, 14, 14 ms.
        Case{"seventy_hertz",
             {0, hz70, 2 * hz70, 3 * hz70, 4 * hz70},
             {0, 1, 2, 3, 4},
             5 * hz70,
             -1,
             {0, 1, 2, 3, 4},
             {14, 29, 43, 57, 71}},
        // Unchanged refreshes lengthen the one before; a picture in the same millisecond as
        // the one before takes its place.
        Case{"merged",
             {10 * ms, 20 * ms, 30 * ms, 30'400'000, 40 * ms},
             {5, 5, 6, 7, 7},
             50 * ms,
             -1,
             {5, 7},
             {20, 40}},
        // The run's last picture follows the last refresh for one refresh; one that the last
        // refresh showed changes nothing; without refreshes it is all there is (and one
        // picture is written as a still one, without times).
        Case{"last_picture", {0, 30 * ms}, {0, 1}, 60 * ms, 5, {0, 1, 5}, {30, 60, 90}},
        Case{"last_picture_shown", {0, 30 * ms}, {0, 1}, 60 * ms, 1, {0, 1}, {30, 60}},
        Case{"last_picture_only", {}, {}, 0, 5, {5}, {0}},
        // A frame lasts 16,777,215 ms at most (4.7 hours): a picture shown longer goes on in
        // frames that change nothing.
        Case{"longer_than_a_frame_lasts",
             {0, 40'000'000 * ms},
             {3, 4},
             40'000'030 * ms,
             -1,
             {3, 3, 3, 4},
             {16'777'215, 33'554'430, 40'000'000, 40'000'030}}),
    ::testing::PrintToStringParamName());

// Pictures exact through the palette: random pixels, a colour changed under unchanged pixels,
// an index changed to another of the same colour, and a sixteen-colour 640 x 480 picture.
TEST(WebpRecorder, EachFrameIsItsRefreshExactly) {
    const std::string path = temp_webp("exact");
    auto recorder = open(path);
    auto frame = block_frame(0);
    std::mt19937 random(7);
    for (size_t i = 0; i < 320 * 400; ++i) frame->pixels[i] = static_cast<uint8_t>(random());
    std::vector<std::vector<uint32_t>> expected;
    const auto step = [&](uint64_t at) {
        recorder->add_frame(*frame, at);
        expected.push_back(shown(*frame));
    };
    step(0);
    frame->dac[200] = {1, 2, 3};
    step(20 * ms);
    frame->dac[201] = frame->dac[200];
    std::replace(frame->pixels.begin(), frame->pixels.begin() + 320 * 400, uint8_t{200},
                 uint8_t{201});  // the same colours: no new frame
    frame->pixels[2 * 199 * 320 + 319] ^= 1;
    step(40 * ms);
    recorder->finish(60 * ms, nullptr);
    const testwebp::Animation a = testwebp::decode(path);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 200);
    ASSERT_EQ(a.pictures.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(a.pictures[i] == expected[i]) << i;

    auto vga = std::make_unique<pc::Frame>();
    vga->width = 640;
    vga->height = 480;
    vga->graphics = true;
    for (size_t i = 0; i < 640 * 480; ++i) vga->pixels[i] = static_cast<uint8_t>(random() % 16);
    vga->dac[15] = {63, 63, 63};
    auto square = open(path);
    square->add_frame(*vga, 0);
    square->finish(17 * ms, nullptr);
    const testwebp::Animation b = testwebp::decode(path);
    EXPECT_EQ(b.width, 640);
    EXPECT_EQ(b.height, 480);
    ASSERT_EQ(b.pictures.size(), 1u);
    EXPECT_TRUE(b.pictures[0] == shown(*vga));
    std::filesystem::remove(path);
}

// A device that cannot seek (a terminal, here in raw mode) gets the whole file at the end, the
// same file a plain one gets.
TEST(WebpRecorder, ADeviceThatCannotSeekGetsTheSameFile) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string device = ptsname(master);
    const int terminal = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios raw{};
    tcgetattr(terminal, &raw);
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
    std::string received;
    std::atomic<bool> written{false};
    std::thread reader([&] {
        char buffer[4096];
        for (pollfd ready{master, POLLIN, 0};;) {
            const bool done = written;  // before the look, so nothing written is missed
            if (poll(&ready, 1, 50) <= 0) {
                if (done) break;
                continue;
            }
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) break;
            received.append(buffer, static_cast<size_t>(count));
        }
    });
    const std::string path = temp_webp("plain");
    for (const std::string& target : {device, path}) {
        auto recorder = open(target);
        for (int i = 0; i < 3; ++i)
            recorder->add_frame(*block_frame(static_cast<uint8_t>(i)), i * 20 * ms);
        recorder->finish(60 * ms, nullptr);
        recorder->deliver();
        written = true;
    }
    reader.join();
    close(terminal);
    close(master);
    std::ifstream in(path, std::ios::binary);
    const std::string plain{std::istreambuf_iterator<char>(in), {}};
    EXPECT_GT(plain.size(), 100u);
    EXPECT_TRUE(received == plain) << received.size() << " bytes against " << plain.size();
    std::filesystem::remove(path);
}

}  // namespace
