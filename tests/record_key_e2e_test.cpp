// Ctrl+F6 in the window and the terminal: a recording of what was shown between two presses (or
// from a press to the run's end), dosvga-001.webp, dosvga-002.webp, ... in the working
// directory. Its frames are the refreshes of that stretch, each exactly the picture a headless
// run of the same key script shows at that refresh and at the same emulated time from the first;
// a paused stretch adds nothing.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.hpp"
#include "tests/support/window_display.hpp"

namespace {

using std::chrono::milliseconds;

constexpr double refresh_ms = 800.0 * 449 / 25'175;
// firead reads the key port once a refresh: Esc after about 11 seconds.
constexpr const char* keys = "800:01";

// A recording as fingerprints of its composed frames and their start times, so that a long
// one takes little memory.
struct Frames {
    std::vector<size_t> pictures;
    std::vector<int> starts_ms;
    int end_ms = 0;
};

Frames frames_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    WebPAnimDecoderOptions options;
    EXPECT_TRUE(WebPAnimDecoderOptionsInit(&options));
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    Frames frames;
    if (decoder == nullptr) {
        ADD_FAILURE() << path << ": not a WebP";
        return frames;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    const size_t size = size_t{4} * info.canvas_width * info.canvas_height;
    uint8_t* rgba = nullptr;
    int end = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &rgba, &end)) {
        frames.pictures.push_back(
            std::hash<std::string_view>{}({reinterpret_cast<const char*>(rgba), size}));
        frames.starts_ms.push_back(frames.end_ms);
        frames.end_ms = end;
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

// The same key script headless at the watched speed: every refresh of the run.
Frames reference_run() {
    const std::string path = testsupport::temp_path("reference.webp");
    const auto run = testsupport::run_program(
        "firead", {{"DOSVGA_KEYS", keys}, {"DOSVGA_SPEED", "200"}, {"DOSVGA_RECORD", path}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return frames_of(path);
}

// `taken`'s frames are those of `reference` from one of its frames on, in order and at the
// same times from the first; with `to_the_end`, up to the reference's own end, else ending at
// most a refresh after its last frame began.
void expect_stretch_of(const Frames& reference, const std::string& path, bool to_the_end) {
    SCOPED_TRACE(path);
    const Frames taken = frames_of(path);
    ASSERT_GT(taken.pictures.size(), 20u) << "too short a recording";
    size_t first = 0;
    while (first < reference.pictures.size() && reference.pictures[first] != taken.pictures[0]) {
        ++first;
    }
    ASSERT_LT(first, reference.pictures.size()) << "its first frame is no refresh of the run";
    ASSERT_LE(first + taken.pictures.size(), reference.pictures.size());
    const int origin = reference.starts_ms[first];
    for (size_t i = 0; i < taken.pictures.size(); ++i) {
        ASSERT_EQ(taken.pictures[i], reference.pictures[first + i]) << "frame " << i;
        ASSERT_LE(std::abs(taken.starts_ms[i] - (reference.starts_ms[first + i] - origin)), 1)
            << "frame " << i;
    }
    const int last_lasts = taken.end_ms - taken.starts_ms.back();
    if (to_the_end) {
        EXPECT_EQ(first + taken.pictures.size(), reference.pictures.size());
        EXPECT_LE(std::abs(taken.end_ms - (reference.end_ms - origin)), 1);
    } else {
        EXPECT_LE(last_lasts, std::ceil(refresh_ms)) << "a paused stretch is in the recording";
    }
}

TEST(RecordKey, TwoPressesInAWindowRecordTheRefreshesBetweenThemButThePause) {
    const Frames reference = reference_run();
    const e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string directory = testsupport::temp_path("window-recordings");
    std::filesystem::create_directories(directory);
    testsupport::Process firead(
        testsupport::installed_path("firead"),
        {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_KEYS", keys}}, {},
        {.directory = directory});
    const std::string id = e2e::await_window(display.name(), "^firead: speed 200$");
    ASSERT_FALSE(id.empty()) << "no window";
    // Past the text's first lines, where every refresh shows a new fire.
    std::this_thread::sleep_for(milliseconds(2500));
    const auto press = [&](const char* key, const char* title) {
        e2e::type_into(display.name(), id, key);
        EXPECT_FALSE(e2e::await_window(display.name(), title).empty()) << title;
    };
    press("ctrl+F6", "^firead: speed 200, recording$");
    std::this_thread::sleep_for(milliseconds(800));
    press("Pause", "^firead: paused at speed 200, recording$");
    std::this_thread::sleep_for(milliseconds(1000));
    press("Pause", "^firead: speed 200, recording$");
    std::this_thread::sleep_for(milliseconds(800));
    press("ctrl+F6", "^firead: speed 200$");
    const testsupport::RunResult run = firead.wait(std::chrono::seconds(30));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expect_stretch_of(reference, directory + "/dosvga-001.webp", false);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);
}

TEST(RecordKey, InATerminalTheSecondRecordingEndsWithTheRun) {
    const Frames reference = reference_run();
    const std::string directory = testsupport::temp_path("terminal-recordings");
    std::filesystem::create_directories(directory);
    e2e::Tmux tmux("COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_KEYS=" + std::string(keys) +
                   " sh -c 'cd " + directory + " && exec \"$0\"'");
    const auto title_is = [&](const std::string& state) {
        return tmux.await([&] { return tmux.pane("#{pane_title}") == "firead: " + state; });
    };
    ASSERT_TRUE(title_is("speed 200")) << tmux.pane("#{pane_title}");
    std::this_thread::sleep_for(milliseconds(2500));
    tmux.tmux("send-keys -t t C-F6");
    EXPECT_TRUE(title_is("speed 200, recording")) << tmux.pane("#{pane_title}");
    std::this_thread::sleep_for(milliseconds(1000));
    tmux.tmux("send-keys -t t C-F6");
    EXPECT_TRUE(title_is("speed 200")) << tmux.pane("#{pane_title}");
    std::this_thread::sleep_for(milliseconds(500));
    tmux.tmux("send-keys -t t C-F6");
    EXPECT_TRUE(title_is("speed 200, recording")) << tmux.pane("#{pane_title}");
    ASSERT_TRUE(e2e::await([&] { return tmux.ended(); }, std::chrono::seconds(30)));
    EXPECT_EQ(tmux.ending(), "0 0 1");
    expect_stretch_of(reference, directory + "/dosvga-001.webp", false);
    expect_stretch_of(reference, directory + "/dosvga-002.webp", true);
}

// A recording that cannot be made is told once the window has closed, as a screenshot's is;
// the run goes on and ends as ever.
TEST(RecordKey, ARecordingThatCannotBeWrittenIsToldAtTheEnd) {
    const e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string directory = testsupport::temp_path("gone");
    std::filesystem::create_directories(directory);
    testsupport::Process firead(
        testsupport::installed_path("firead"),
        {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_SPEED", "max"}}, {},
        {.directory = directory});
    const std::string id = e2e::await_window(display.name(), "^firead: speed max$");
    ASSERT_FALSE(id.empty()) << "no window";
    std::filesystem::remove(directory);  // its working directory is gone
    e2e::type_into(display.name(), id, "ctrl+F6");
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_FALSE(e2e::window_id(display.name(), "^firead: speed max$").empty())
        << "the title says it records";
    e2e::type_into(display.name(), id, "Escape");
    const testsupport::RunResult run = firead.wait(std::chrono::seconds(30));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "firead: cannot write dosvga-001.webp: No such file or directory\n");
}

}  // namespace
