// The window from its first picture to its last: it opens at a whole-number enlargement of
// the picture that fits the desktop, so the product shading shows its own colours; a program
// that ends by itself keeps its last picture in view, the title saying how it ended, until a
// key or the window's closing lets it go, and the exit status stays the program's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/support/window_display.hpp"

namespace {

using e2e::Rgb;
using e2e::Screen;

// As fast as the host computes: these runs are about the picture and the end, which come
// sooner so.
testsupport::Environment in_window(const e2e::VirtualDisplay& display) {
    return {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_SPEED", "max"}};
}

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

Geometry geometry_of(const std::string& display, const std::string& window) {
    const std::string shell = e2e::command_output("DISPLAY=" + e2e::quoted(display) +
                                                  " xdotool getwindowgeometry --shell " + window);
    Geometry g;
    auto value = [&](const std::string& name) {
        const size_t at = shell.find(name + "=");
        return at == std::string::npos ? -1 : std::stoi(shell.substr(at + name.size() + 1));
    };
    g.x = value("X");
    g.y = value("Y");
    g.width = value("WIDTH");
    g.height = value("HEIGHT");
    return g;
}

// Where the window is, once its size has been checked.
Geometry expect_size(const std::string& display, const std::string& window, int width, int height) {
    const Geometry g = geometry_of(display, window);
    EXPECT_EQ(g.width, width);
    EXPECT_EQ(g.height, height);
    return g;
}

bool alive(pid_t pid) {
    return kill(pid, 0) == 0;
}

TEST(WindowSize, AFreshWindowShowsTheProductShadingInItsOwnColours) {
    // The colours of its picture, once drawn (Esc in the wait after the last pixel).
    const std::set<Rgb> palette = e2e::shot_colours("xyshade", "307300:01", true);
    ASSERT_GE(palette.size(), 10u);
    e2e::VirtualDisplay display(1920, 1200);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process xyshade(testsupport::installed_path("xyshade"), in_window(display));
    const std::string id = e2e::await_window(display.name(), "^xyshade: speed ");
    ASSERT_FALSE(id.empty()) << "no window";
    // Twice 640 x 480, in the middle of the screen.
    const Geometry g = expect_size(display.name(), id, 1280, 960);
    EXPECT_EQ(g.x, 320);
    EXPECT_EQ(g.y, 120);

    // Drawn to its last pixel (x . y is far from black there), then counted.
    Screen screen;
    e2e::await(
        [&] {
            screen = e2e::capture(display.name());
            return screen.width == 1920 && screen.at(320 + 1278, 120 + 958) != e2e::black;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(100));
    ASSERT_EQ(screen.width, 1920);
    long exact = 0;
    for (int y = 120; y < 120 + 960; ++y) {
        for (int x = 320; x < 320 + 1280; ++x) exact += palette.count(screen.at(x, y));
    }
    EXPECT_GE(exact, 1280L * 960 * 95 / 100);

    // Ended by Esc: nothing is held.
    e2e::type_into(display.name(), id, "Escape");
    const testsupport::RunResult run = xyshade.wait(std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out) << "held after Esc";
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

TEST(WindowSize, AFramedWindowStillFitsTheDesktop) {
    e2e::VirtualDisplay display(1920, 1200);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const e2e::FramingWindowManager manager(display.name());
    ASSERT_TRUE(manager.running()) << "no window manager";
    // 1600 x 1200 would fill the screen's height, and the frame would push it over the edge:
    // four times across instead.
    testsupport::Process sineplot(testsupport::installed_path("sineplot"), in_window(display));
    const std::string id = e2e::await_window(display.name(), "^sineplot: ended");
    ASSERT_FALSE(id.empty()) << "no window saying that sineplot has ended";
    const Geometry g = expect_size(display.name(), id, 1280, 960);
    EXPECT_GT(g.y, 0) << "no frame above the window";
    e2e::type_into(display.name(), id, "space");
    const testsupport::RunResult run = sineplot.wait(std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

TEST(WindowEnd, MandalaKeepsItsSquareAndErrorLineUntilAKeyIsPressed) {
    e2e::VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Environment env = in_window(display);
    // A key pressed and let go early: the script runs out, and that lets nothing go.
    env.emplace_back("DOSVGA_KEYS", "5:1E,6:9E");
    testsupport::Process mandala(testsupport::installed_path("mandala"), env);
    const std::string id = e2e::await_window(
        display.name(), "^mandala: ended with status 205 \\(press a key to close\\)$");
    ASSERT_FALSE(id.empty()) << "no window saying that mandala has ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(alive(mandala.pid())) << "the end was not held";

    // 320 x 200 three times across in 960 x 720 at (32, 24): the square of its last pass, all
    // red, around column 150, row 100, and the error line in grey across the top rows.
    const Screen screen = e2e::capture(display.name());
    ASSERT_EQ(screen.width, 1024);
    const Rgb red{0xAA, 0, 0}, grey{0xAA, 0xAA, 0xAA};
    for (int dx = -45; dx <= 45; dx += 15) {
        for (int dy = -45; dy <= 45; dy += 15) {
            EXPECT_EQ(screen.at(32 + (150 + dx) * 3 + 1, 24 + (100 + dy) * 36 / 10 + 1), red)
                << dx << "," << dy;
        }
    }
    int lettering = 0;
    for (int y = 24; y < 24 + 29; ++y) {
        for (int x = 32; x < 32 + 960; ++x) lettering += screen.at(x, y) == grey;
    }
    EXPECT_GT(lettering, 2000) << "no error line in the picture";

    e2e::type_into(display.name(), id, "space");
    const testsupport::RunResult run = mandala.wait(std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out) << "a key did not let the end go";
    EXPECT_EQ(run.exit_code, 205) << run.err;
    EXPECT_EQ(run.out.rfind("Runtime error 205 at ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - 3), ".\r\n");
}

TEST(WindowEnd, SineplotKeepsItsCurveUntilTheWindowIsClosedAndEndsWithZero) {
    e2e::VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process sineplot(testsupport::installed_path("sineplot"), in_window(display));
    const std::string id = e2e::await_window(display.name(), "^sineplot: ended with status 0 ");
    ASSERT_FALSE(id.empty()) << "no window saying that sineplot has ended";
    // Its 1,638 points, each 3 x 3.6 window pixels, though it has switched back to text mode.
    const Screen screen = e2e::capture(display.name());
    ASSERT_EQ(screen.width, 1024);
    long lit = 0;
    for (int y = 24; y < 24 + 720; ++y) {
        for (int x = 32; x < 32 + 960; ++x) lit += screen.at(x, y) != e2e::black;
    }
    EXPECT_GT(lit, 1638L * 5);
    EXPECT_TRUE(alive(sineplot.pid()));

    ASSERT_TRUE(e2e::ask_to_close(display.name(), id));
    const testsupport::RunResult run = sineplot.wait(std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out) << "closing the window did not let the end go";
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

TEST(WindowEnd, ASignalDuringTheHoldEndsItWithTheProgramsOwnStatus) {
    e2e::VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process mandala(testsupport::installed_path("mandala"), in_window(display));
    ASSERT_FALSE(e2e::await_window(display.name(), "^mandala: ended").empty());
    ASSERT_EQ(kill(mandala.pid(), SIGTERM), 0);
    const testsupport::RunResult run = mandala.wait(std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out) << "SIGTERM did not let the end go";
    EXPECT_EQ(run.exit_code, 205) << run.err;
    EXPECT_TRUE(e2e::window_id(display.name(), "^mandala").empty());
}

TEST(WindowEnd, AHeldWindowDestroyedByAnotherClientEndsWithTheProgramsOwnStatus) {
    struct Case {
        const char* program;
        int status;
    };
    for (const Case c : {Case{"mandala", 205}, Case{"sineplot", 0}}) {
        e2e::VirtualDisplay display(1024, 768);
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        testsupport::Process program(testsupport::installed_path(c.program), in_window(display));
        const std::string id =
            e2e::await_window(display.name(), std::string("^") + c.program + ": ended");
        ASSERT_FALSE(id.empty()) << c.program << ": no window saying that it has ended";
        e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool windowclose " +
                            id);
        const testsupport::RunResult run = program.wait(std::chrono::seconds(20));
        EXPECT_FALSE(run.timed_out) << c.program << ": the destroyed window did not end the hold";
        EXPECT_EQ(run.term_signal, 0) << c.program << ": " << run.err;
        EXPECT_EQ(run.exit_code, c.status) << c.program << ": " << run.err;
        EXPECT_TRUE(run.err.empty()) << c.program << ": " << run.err;
    }
}

// Desktops match a window to its menu entry by the window's class: the entries' StartupWMClass
// is the program's name (see the menu entries' tests).
TEST(WindowClass, IsTheProgramsName) {
    e2e::VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process sineplot(testsupport::installed_path("sineplot"), in_window(display));
    const std::string id = e2e::await_window(display.name(), "^sineplot: ended");
    ASSERT_FALSE(id.empty()) << "no window saying that sineplot has ended";
    const std::string by_class = e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) +
                                                     " xdotool search --class '^sineplot$'");
    EXPECT_EQ(by_class, id + "\n");
    e2e::type_into(display.name(), id, "space");
    EXPECT_EQ(sineplot.wait(std::chrono::seconds(20)).exit_code, 0);
}

}  // namespace
