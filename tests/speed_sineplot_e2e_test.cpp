// sineplot at a machine speed: its recording lasts as long as its counted operations take at
// that speed, and in a window the run takes that long on the wall clock. The operations are
// counted here, by running the same program body in this process.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/program.hpp"
#include "pc/machine.hpp"
#include "tests/window_e2e_tools.hpp"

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

// The delays of all images of a GIF, in centiseconds.
int total_delay_cs(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return -1;
    int total = -1;
    if (DGifSlurp(gif) == GIF_OK) {
        total = 0;
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock control{};
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) total += control.DelayTime;
        }
    }
    DGifCloseFile(gif, &error);
    return total;
}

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

// Wall seconds from the start of a window run of sineplot to its end, start-up included: the
// window then says so in its title and holds the picture until a key lets it go.
double window_run_seconds(const std::string& speed) {
    testsupport::Environment env = {{"DOSVGA_HOST", "window"}};
    if (!speed.empty()) env.emplace_back("DOSVGA_SPEED", speed);
    const auto start = std::chrono::steady_clock::now();
    testsupport::Process sineplot(testsupport::installed_path("sineplot"), env);
    const std::string ended = "xdotool search --all --onlyvisible --pid " +
                              std::to_string(sineplot.pid()) + " --name '^sineplot: ended'";
    std::string window;
    while (window.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        window = e2e::command_output(ended);
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(window.empty()) << "no window saying that sineplot has ended";
    e2e::command_output("xdotool windowfocus --sync " + window.substr(0, window.find('\n')) +
                        " key space");
    const auto run = sineplot.wait(std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return wall.count();
}

TEST(SpeedSineplot, WindowRunTakesItsEmulatedTimeOnTheWallClock) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    // A speed at which the whole run is two seconds of emulated time; opening the window, as
    // long as a run without a speed takes, comes on top.
    const uint64_t speed = sineplot_operations() / 2'000;
    const double unlimited = window_run_seconds("");
    const double paced = window_run_seconds(std::to_string(speed));
    EXPECT_NEAR(paced - unlimited, 2.0, 0.2)
        << paced << " s at " << speed << ", " << unlimited << " s without a speed";
}

}  // namespace
