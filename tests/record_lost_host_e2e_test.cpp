// The host lost in the middle of a run (the terminal's session killed, the X server gone or
// stopped): the run still ends as the README says, with a readable shot and a complete
// recording.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/support/gif_file.hpp"
#include "tests/support/tmux_session.hpp"
#include "tests/support/window_display.hpp"

namespace {

// True when giflib reads the whole file, up to its trailer, and it holds at least one image.
bool complete_gif(const std::string& path) {
    const testgif::GifFile gif(path);
    return gif.file != nullptr && gif.file->ImageCount > 0;
}

bool ends_within(pid_t pid, std::chrono::seconds limit) {
    return e2e::await([&] { return kill(pid, 0) != 0; }, limit);
}

TEST(LostHost, AKilledTerminalSessionLeavesTheShotAndTheRecordingComplete) {
    const std::string shot = testsupport::temp_path("hung-up.png");
    const std::string recording = testsupport::temp_path("hung-up.gif");
    pid_t pid = 0;
    {
        e2e::Tmux tmux("DOSVGA_HOST=terminal DOSVGA_SHOT=" + e2e::quoted(shot) +
                       " DOSVGA_RECORD=" + e2e::quoted(recording));
        ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); }));
        pid = tmux.program();
        ASSERT_GT(pid, 0);
        tmux.tmux("kill-session -t t");
    }
    ASSERT_TRUE(ends_within(pid, std::chrono::seconds(10))) << "firead outlived its terminal";
    const testsupport::Picture picture = testsupport::read_png(shot);
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    EXPECT_TRUE(complete_gif(recording));
}

TEST(LostHost, AnXServerGoneUnderAWindowIsAHostFailureWithCompleteFiles) {
    e2e::VirtualDisplay display(800, 600);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string shot = testsupport::temp_path("lost.png");
    const std::string recording = testsupport::temp_path("lost.gif");
    testsupport::Process firead(testsupport::installed_path("firead"),
                                {{"DOSVGA_HOST", "window"},
                                 {"DISPLAY", display.name()},
                                 {"DOSVGA_SHOT", shot},
                                 {"DOSVGA_RECORD", recording}});
    ASSERT_FALSE(e2e::await_window(display.name(), "^firead: speed ").empty()) << "no window";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    display.end(SIGKILL);
    const auto run = firead.wait(std::chrono::seconds(20));
    ASSERT_FALSE(run.timed_out) << "firead hung without its display";
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "firead: the display at DISPLAY=\"" + display.name() + "\" was lost\n");
    const testsupport::Picture picture = testsupport::read_png(shot);
    EXPECT_EQ(picture.width, 320);
    EXPECT_TRUE(complete_gif(recording));
}

TEST(LostHost, AStoppedXServerLetsASignalEndTheRunWithCompleteFiles) {
    struct Case {
        const char* program;
        const char* title;  // of its window when the signal comes
        int signal;
        int status;
    };
    const Case cases[] = {
        {"firead", "^firead: speed ", SIGTERM, 143},
        {"firead", "^firead: speed ", SIGINT, 130},
        // Holding its end: the goodbye is what the server cannot take.
        {"mandala", "^mandala: ended", SIGTERM, 205},
    };
    for (const Case& c : cases) {
        e2e::VirtualDisplay display(800, 600);
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        const std::string shot = testsupport::temp_path("stopped.png");
        const std::string recording = testsupport::temp_path("stopped.gif");
        testsupport::Process program(testsupport::installed_path(c.program),
                                     {{"DOSVGA_HOST", "window"},
                                      {"DISPLAY", display.name()},
                                      {"DOSVGA_SPEED", "max"},  // mandala to its end at once
                                      {"DOSVGA_SHOT", shot},
                                      {"DOSVGA_RECORD", recording}});
        ASSERT_FALSE(e2e::await_window(display.name(), c.title).empty()) << c.program;
        display.stop();
        // Long enough for the program to be waiting on the server.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(kill(program.pid(), c.signal), 0);
        const auto run = program.wait(std::chrono::seconds(5));
        ASSERT_FALSE(run.timed_out) << c.program << " waited for its stopped display";
        EXPECT_EQ(run.exit_code, c.status) << c.program << ": " << run.err;
        EXPECT_TRUE(run.err.empty()) << c.program << ": " << run.err;
        EXPECT_EQ(testsupport::read_png(shot).width, 320) << c.program;
        EXPECT_TRUE(complete_gif(recording)) << c.program;
    }
}

}  // namespace
