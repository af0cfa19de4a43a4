// sineplot at a machine speed: its recording lasts as long as its counted operations take at
// that speed, and in a window the run takes that long on the wall clock. The operations are
// counted here, by running the same program body in this process.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/program.hpp"
#include "pc/machine.hpp"
#include "tests/support/gif_file.hpp"
#include "tests/support/window_display.hpp"

namespace {

uint64_t sineplot_operations() {
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    const uint64_t before = pc::counted_operations;
    try {
        program_main();
    } catch (const pc::ProgramEnd&) {
    }
    return pc::counted_operations - before;
}

using testgif::total_delay_cs;

TEST(SpeedSineplot, RecordingLastsTheCountedOperationsDividedByTheSpeed) {
    const uint64_t operations = sineplot_operations();
    ASSERT_GT(operations, 100'000u);
    // The recording starts with the first refresh after the mode set, at most one refresh in,
    // and is rounded to centiseconds.
    const double refresh_ms = 800.0 * 449 / 25'175.0;
    for (uint64_t speed : {20u, 173u}) {
        const std::string gif =
            testsupport::temp_path("sineplot-" + std::to_string(speed) + ".gif");
        const auto run = testsupport::run_program(
            "sineplot", {{"DOSVGA_SPEED", std::to_string(speed)}, {"DOSVGA_RECORD", gif}});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const double run_ms = static_cast<double>(operations) / static_cast<double>(speed);
        const double recorded_ms = 10.0 * total_delay_cs(gif);
        EXPECT_LE(recorded_ms, run_ms + 5.0) << speed;
        EXPECT_GE(recorded_ms, run_ms - refresh_ms - 5.0) << speed;
    }
}

// Wall seconds from sineplot's window showing its first picture to the window saying that it
// has ended (it then holds the picture until a key lets it go), on a display of its own.
double window_run_seconds(const std::string& speed) {
    const e2e::VirtualDisplay display(1024, 768);
    EXPECT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process sineplot(
        testsupport::installed_path("sineplot"),
        {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_SPEED", speed}});
    // Each look is an xdotool run, about as long at the first picture as at the end.
    auto await_title = [&](const std::string& title) {
        std::string window;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (window.empty() && std::chrono::steady_clock::now() < limit &&
               kill(sineplot.pid(), 0) == 0) {
            window = e2e::window_id(display.name(), title);
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return window;
    };
    const bool shown = !await_title("^sineplot: speed ").empty();
    const auto start = std::chrono::steady_clock::now();
    const std::string ended = await_title("^sineplot: ended");
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!ended.empty()) e2e::type_into(display.name(), ended, "space");
    const auto run = sineplot.wait(std::chrono::seconds(20));
    EXPECT_TRUE(shown) << "no window showing sineplot: " << run.err;
    EXPECT_FALSE(ended.empty()) << "no window saying that sineplot has ended: " << run.err;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return wall.count();
}

TEST(SpeedSineplot, WindowRunTakesItsEmulatedTimeOnTheWallClock) {
    // A speed at which the whole run is two seconds of emulated time, from the mode set on.
    const uint64_t speed = sineplot_operations() / 2'000;
    const double paced = window_run_seconds(std::to_string(speed));
    EXPECT_NEAR(paced, 2.0, 0.2) << paced << " s at " << speed;
}

}  // namespace
