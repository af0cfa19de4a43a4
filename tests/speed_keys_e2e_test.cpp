// The speed and the pause in the user's hand: slowed, paused, stepped a refresh at a time,
// resumed and sped up to as fast as the host, a run ends with the shot, console bytes and exit
// status of a run without any of it, the titles saying each state on the way; a paused
// stretch is no emulated time, so a recording does not show it.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gif_file.hpp"
#include "tests/support/tmux_session.hpp"
#include "tests/support/window_display.hpp"

namespace {

using std::chrono::milliseconds;

// mandala headless, as fast as the host: its error 205 and the line, and its last square.
struct Reference {
    testsupport::RunResult run;
    testsupport::Picture shot;
};

Reference mandala_reference() {
    const std::string shot = testsupport::temp_path("reference.png");
    Reference reference;
    reference.run = testsupport::run_program("mandala", {{"DOSVGA_SHOT", shot}});
    EXPECT_EQ(reference.run.exit_code, 205);
    reference.shot = testsupport::read_png(shot);
    return reference;
}

// The keys in turn with the title each leads to (empty: not looked at), from the default 200:
// slower, paused, two refreshes forward, resumed, paused and resumed again by the other key,
// and then doubled up to as fast as the host, where mandala meets its end at once.
struct Step {
    const char* window_key;    // xdotool's name
    const char* terminal_key;  // tmux's name
    const char* state;         // after "mandala: "
};
const Step steps[] = {
    {"ctrl+F11", "C-F11", "speed 100"},
    {"Pause", "C-F9", "paused at speed 100"},
    {"ctrl+F10", "C-F10", "paused at speed 100"},
    {"ctrl+F10", "C-F10", "paused at speed 100"},
    {"ctrl+F9", "C-F9", "speed 100"},
    {"alt+Pause", "C-F9", "paused at speed 100"},
    {"ctrl+F12", "C-F12", "paused at speed 200"},
    {"ctrl+F9", "C-F9", "speed 200"},
};
constexpr int doublings_to_max = 13;  // 200 to 819,200, then as fast as the host

TEST(SpeedKeys, AWindowRunSlowedPausedSteppedAndSpedUpEndsAsARunWithout) {
    const Reference reference = mandala_reference();
    e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string shot = testsupport::temp_path("window.png");
    testsupport::Process mandala(
        testsupport::installed_path("mandala"),
        {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_SHOT", shot}});
    const std::string id = e2e::await_window(display.name(), "^mandala: speed 200$");
    ASSERT_FALSE(id.empty()) << "no window at the default speed";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.window_key);
        e2e::type_into(display.name(), id, step.window_key);
        EXPECT_FALSE(e2e::await_window(display.name(), std::string("^mandala: ") + step.state + "$")
                         .empty());
        std::this_thread::sleep_for(milliseconds(200));
    }
    for (int i = 0; i <= doublings_to_max; ++i) e2e::type_into(display.name(), id, "ctrl+F12");
    ASSERT_FALSE(e2e::await_window(display.name(), "^mandala: ended with status 205").empty());
    e2e::type_into(display.name(), id, "x");
    const testsupport::RunResult run = mandala.wait(std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, 205) << run.err;
    EXPECT_EQ(run.out, reference.run.out);
    EXPECT_TRUE(testsupport::pictures_equal(reference.shot, testsupport::read_png(shot), "window"));
}

TEST(SpeedKeys, ATerminalRunSlowedPausedSteppedAndSpedUpEndsAsARunWithout) {
    const Reference reference = mandala_reference();
    const std::string shot = testsupport::temp_path("terminal.png");
    e2e::Tmux tmux("COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_SHOT=" + e2e::quoted(shot),
                   "mandala");
    auto title_is = [&](const std::string& state) {
        return tmux.await([&] { return tmux.pane("#{pane_title}") == "mandala: " + state; });
    };
    ASSERT_TRUE(title_is("speed 200")) << tmux.pane("#{pane_title}");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.terminal_key);
        tmux.tmux(std::string("send-keys -t t ") + step.terminal_key);
        EXPECT_TRUE(title_is(step.state)) << tmux.pane("#{pane_title}");
        std::this_thread::sleep_for(milliseconds(200));
    }
    for (int i = 0; i <= doublings_to_max; ++i) tmux.tmux("send-keys -t t C-F12");
    ASSERT_TRUE(title_is("ended with status 205 (press a key to close)"))
        << tmux.pane("#{pane_title}");
    // The speed's keys leave the end in view, as in the window; another key lets it go.
    for (const char* key : {"C-F11", "C-F9", "C-F10", "C-F12"}) {
        tmux.tmux(std::string("send-keys -t t ") + key);
    }
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_FALSE(tmux.ended()) << "a speed key ended the hold";
    tmux.tmux("send-keys -t t x");
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); }));
    EXPECT_EQ(tmux.ending(), "205 0 1");
    // The error line, once the terminal is back, as the program wrote it.
    const std::string line = reference.run.out.substr(0, reference.run.out.find('\r'));
    EXPECT_NE(tmux.text().find(line), std::string::npos) << tmux.text();
    EXPECT_TRUE(
        testsupport::pictures_equal(reference.shot, testsupport::read_png(shot), "terminal"));
}

// The window's width as xdotool gives it.
int window_width(const std::string& display, const std::string& window) {
    const std::string shell = e2e::command_output("DISPLAY=" + e2e::quoted(display) +
                                                  " xdotool getwindowgeometry --shell " + window);
    const size_t at = shell.find("WIDTH=");
    return at == std::string::npos ? -1 : std::stoi(shell.substr(at + 6));
}

TEST(SpeedKeys, WhilePausedShotsFullScreenClosingAndSignalsStillWork) {
    const struct {
        const char* ending;
        int status;
    } cases[] = {{"SIGTERM", 143}, {"closing the window", 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        e2e::VirtualDisplay display(1280, 1024);
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        // Full screen is the window manager's to give.
        const e2e::FramingWindowManager manager(display.name());
        ASSERT_TRUE(manager.running()) << "no window manager";
        const std::string directory = testsupport::temp_path("shots");
        std::filesystem::create_directories(directory);
        testsupport::Process firead(testsupport::installed_path("firead"),
                                    {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}}, {},
                                    {.directory = directory});
        const std::string id = e2e::await_window(display.name(), "^firead: speed 200$");
        ASSERT_FALSE(id.empty()) << "no window";
        e2e::type_into(display.name(), id, "Pause");
        ASSERT_FALSE(e2e::await_window(display.name(), "^firead: paused at speed 200$").empty());
        e2e::type_into(display.name(), id, "ctrl+F5");
        EXPECT_TRUE(e2e::await([&] {
            return std::filesystem::exists(directory + "/dosvga-001.png");
        })) << "no screenshot while paused";
        const int width = window_width(display.name(), id);
        e2e::type_into(display.name(), id, "alt+Return");
        EXPECT_TRUE(e2e::await([&] { return window_width(display.name(), id) != width; }))
            << "no full screen while paused";
        if (c.status == 143) {
            kill(firead.pid(), SIGTERM);
        } else {
            EXPECT_TRUE(e2e::ask_to_close(display.name(), id));
        }
        const testsupport::RunResult run = firead.wait(std::chrono::seconds(10));
        EXPECT_FALSE(run.timed_out) << "still paused";
        EXPECT_EQ(run.exit_code, c.status) << run.err;
    }
}

TEST(SpeedKeys, APausedStretchIsNoPartOfTheRecording) {
    // firead to its 400th frame at the window's default speed, headless: what the window's
    // recording plays, whatever the pauses.
    const std::string headless = testsupport::temp_path("headless.gif");
    const testsupport::RunResult reference = testsupport::run_program(
        "firead",
        {{"DOSVGA_KEYS", "400:01"}, {"DOSVGA_SPEED", "200"}, {"DOSVGA_RECORD", headless}});
    ASSERT_EQ(reference.exit_code, 0);
    e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string recording = testsupport::temp_path("window.gif");
    testsupport::Process firead(testsupport::installed_path("firead"),
                                {{"DOSVGA_HOST", "window"},
                                 {"DISPLAY", display.name()},
                                 {"DOSVGA_KEYS", "400:01"},
                                 {"DOSVGA_RECORD", recording}});
    const std::string id = e2e::await_window(display.name(), "^firead: speed 200$");
    ASSERT_FALSE(id.empty()) << "no window";
    for (int pause = 0; pause < 2; ++pause) {
        std::this_thread::sleep_for(milliseconds(500));
        e2e::type_into(display.name(), id, "Pause");
        ASSERT_FALSE(e2e::await_window(display.name(), "^firead: paused").empty());
        std::this_thread::sleep_for(milliseconds(1000));
        e2e::type_into(display.name(), id, "Pause");
    }
    const testsupport::RunResult run = firead.wait(std::chrono::seconds(30));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(testgif::total_delay_cs(recording), testgif::total_delay_cs(headless));
}

}  // namespace
