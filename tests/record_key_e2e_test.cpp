// Ctrl+F6 in the window and the terminal: a recording of what was shown between two presses (or
// from a press to the run's end), dosvga-001.webp, dosvga-002.webp, ... in the working
// directory. Its frames are the refreshes of that stretch, each exactly the picture a headless
// run of the same key script shows at that refresh and at the same emulated time from the first;
// a paused stretch adds nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/tmux_session.hpp"
#include "tests/support/webp_stretch.hpp"
#include "tests/support/window_display.hpp"

namespace {

using std::chrono::milliseconds;
using testwebp::expect_stretch_of;
using testwebp::Frames;
using testwebp::frames_of;

// firead reads the key port once a refresh: Esc after about 11 seconds.
constexpr const char* keys = "800:01";

// The same key script headless at the watched speed: every refresh of the run.
Frames reference_run() {
    const std::string path = testsupport::temp_path("reference.webp");
    const auto run = testsupport::run_program(
        "firead", {{"DOSVGA_KEYS", keys}, {"DOSVGA_SPEED", "200"}, {"DOSVGA_RECORD", path}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return frames_of(path);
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
