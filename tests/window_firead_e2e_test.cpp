// The window host on a virtual X display: firead opens a real window, the X screen shows its
// fire at 4:3 in the middle of the screen, and the scripted Esc ends it with exit code 0;
// keys typed in the window reach the program, Ctrl+F5 takes screenshots, and SIGTERM and
// closing the window end it with 143 and 130.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/window_display.hpp"

namespace {

using e2e::ask_to_close;
using e2e::black;
using e2e::capture;
using e2e::Rgb;
using e2e::Screen;
using e2e::VirtualDisplay;

// The cyan advertisement text's colours in rows 6 to 14 of the 80 x 50 blocks, each block read
// at its centre; every block of the layout is 12 x 14.4 screen pixels of the 960 x 720 window.
constexpr int left = 32, top = 24, width = 960, height = 720;
Rgb block_colour(const Screen& screen, int column, int row) {
    return screen.at(left + column * width / 80 + width / 160,
                     top + row * height / 50 + height / 100);
}
std::set<Rgb> text_colours(const Screen& screen) {
    std::set<Rgb> text;
    for (int row = 6; row <= 14; ++row) {
        for (int column = 0; column < 80; ++column) {
            const Rgb colour = block_colour(screen, column, row);
            if (colour[1] == colour[2] && colour[1] > colour[0]) text.insert(colour);
        }
    }
    return text;
}

TEST(WindowHost, FireadShowsItsFireAtFourByThreeAndEndsOnEsc) {
    const std::set<Rgb> palette = e2e::firead_colours();
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    testsupport::Process firead(testsupport::installed_path("firead"),
                                {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}});
    // The default 960 x 720 window, centred: the 320 x 200 picture fills it at 4:3. The
    // advertisement text comes into view about two seconds on.
    Screen screen;
    e2e::await(
        [&] {
            screen = capture(display.name());
            return screen.width > 0 && !text_colours(screen).empty();
        },
        std::chrono::seconds(20), std::chrono::milliseconds(100));
    const std::string id = e2e::await_window(display.name(), "^firead: speed ");
    ASSERT_FALSE(id.empty());
    e2e::type_into(display.name(), id, "Escape");
    const testsupport::RunResult run = firead.wait(std::chrono::seconds(60));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);

    // Black bars around the window, nothing of the picture outside it.
    for (int x = 0; x < 1024; x += 7) {
        EXPECT_EQ(screen.at(x, top - 1), black) << x;
        EXPECT_EQ(screen.at(x, top + height), black) << x;
    }
    for (int y = 0; y < 768; y += 7) {
        EXPECT_EQ(screen.at(left - 1, y), black) << y;
        EXPECT_EQ(screen.at(left + width, y), black) << y;
    }
    // Every block's centre shows one of the fire palette's colours exactly.
    std::set<Rgb> fire;
    for (int row = 0; row < 50; ++row) {
        for (int column = 0; column < 80; ++column) {
            const Rgb colour = block_colour(screen, column, row);
            ASSERT_TRUE(palette.count(colour)) << "block " << column << "," << row;
            if (row >= 40) fire.insert(colour);
        }
    }
    EXPECT_GE(fire.size(), 10u) << "the fire's many shades at the bottom";
    EXPECT_FALSE(text_colours(screen).empty()) << "the cyan advertisement text";
    // The fire reaches both edges of the picture at the bottom.
    bool left_lit = false, right_lit = false;
    for (int y = top + height - 60; y < top + height; ++y) {
        left_lit = left_lit || screen.at(left, y) != black;
        right_lit = right_lit || screen.at(left + width - 1, y) != black;
    }
    EXPECT_TRUE(left_lit);
    EXPECT_TRUE(right_lit);
}

// The window's X id once the window is on the screen, empty until then.
std::string window_id(const std::string& display) {
    return e2e::window_id(display, "^firead: speed ");
}

std::string await_window(const std::string& display) {
    return e2e::await_window(display, "^firead: speed ");
}

TEST(WindowHost, KeysTypedInTheWindowReachThePortAndSigtermEndsWith143) {
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const testsupport::Environment window = {{"DOSVGA_HOST", "window"},
                                             {"DISPLAY", display.name()}};
    {
        testsupport::Process firead(testsupport::installed_path("firead"), window);
        const std::string id = await_window(display.name());
        ASSERT_FALSE(id.empty()) << "no window";
        e2e::type_into(display.name(), id, "Escape");
        const testsupport::RunResult run = firead.wait(std::chrono::seconds(20));
        EXPECT_FALSE(run.timed_out) << "Esc typed in the window did not end firead";
        EXPECT_EQ(run.exit_code, 0) << run.err;
    }
    testsupport::Process firead(testsupport::installed_path("firead"), window);
    ASSERT_FALSE(await_window(display.name()).empty()) << "no window";
    ASSERT_TRUE(firead.catches(SIGTERM));
    kill(firead.pid(), SIGTERM);
    const testsupport::RunResult run = firead.wait(std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, 143) << run.err;
    EXPECT_TRUE(window_id(display.name()).empty()) << "the window outlived the program";
}

// Starts firead in `directory` (through `runner`, a command that runs it) and presses Ctrl+F5
// once for each of the `expected` shots, each time until that file is there; then Esc.
void take_shots(const std::string& directory, const std::vector<std::string>& expected,
                const std::string& runner = "") {
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    // Started by a shell, so that it runs in the directory the shots go to.
    const std::string started =
        e2e::command_output("cd " + e2e::quoted(directory) +
                            " && (env -u DOSVGA_KEYS -u DOSVGA_SHOT -u DOSVGA_RECORD -u "
                            "DOSVGA_SPEED DOSVGA_HOST=window DISPLAY=" +
                            e2e::quoted(display.name()) + " " + runner +
                            testsupport::installed_path("firead") + " >/dev/null 2>&1 & echo $!)");
    const pid_t pid = std::stoi(started);
    const std::string id = await_window(display.name());
    ASSERT_FALSE(id.empty()) << "no window";
    for (const std::string& name : expected) {
        e2e::type_into(display.name(), id, "ctrl+F5");
        const std::string shot = directory + "/" + name;
        e2e::await([&] { return std::filesystem::exists(shot); }, std::chrono::seconds(5));
    }
    e2e::type_into(display.name(), id, "Escape");
    EXPECT_TRUE(e2e::await([&] { return kill(pid, 0) != 0; }, std::chrono::seconds(5)))
        << "Esc after Ctrl+F5 did not end firead";
}

TEST(WindowHost, CtrlF5WritesNumberedScreenshotsIntoTheWorkingDirectory) {
    const std::string directory = testsupport::temp_path("shots");
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/dosvga-004.png") << "an older shot";
    const std::string shot = directory + "/dosvga-005.png";
    take_shots(directory, {"dosvga-005.png"});

    ASSERT_TRUE(std::filesystem::exists(shot));
    const testsupport::Picture picture = testsupport::read_png(shot);
    // At 4:3 with square pixels (see window_share_e2e_test.cpp).
    EXPECT_EQ(picture.width, 1600);
    EXPECT_EQ(picture.height, 1200);
    EXPECT_EQ(picture.phys_x, 1u);
    EXPECT_EQ(picture.phys_y, 1u);
    EXPECT_EQ(picture.palette_size, 256);
    // The 80 x 50 blocks, each one colour.
    for (int y = 0; y < 1200; ++y) {
        for (int x = 0; x < 1600; ++x) {
            ASSERT_EQ(picture.at(x, y), picture.at(x / 20 * 20, y / 24 * 24)) << x << "," << y;
        }
    }
}

// Each shot is a new file: past the highest number there the count goes on, and a name that
// is taken is never written again.
TEST(WindowHost, CtrlF5NeverReplacesAFile) {
    const std::string directory = testsupport::temp_path("numbered");
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/dosvga-999999999.png") << "an older shot";
    take_shots(directory, {"dosvga-1000000000.png", "dosvga-1000000001.png"});
    EXPECT_EQ(testsupport::file_contents(directory + "/dosvga-999999999.png"), "an older shot");
    for (const char* name : {"dosvga-1000000000.png", "dosvga-1000000001.png"}) {
        ASSERT_TRUE(std::filesystem::exists(directory + "/" + name)) << name;
        EXPECT_EQ(testsupport::read_png(directory + "/" + name).width, 1600) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              3);
}

// Where the names cannot be read, counting starts again at 1: a file already there under a
// name is still never replaced.
TEST(WindowHost, CtrlF5InADirectoryThatCannotBeListedReplacesNothing) {
    namespace fs = std::filesystem;
    const std::string directory = testsupport::temp_path("unlisted");
    fs::create_directories(directory);
    std::ofstream(directory + "/dosvga-001.png") << "an older shot";
    // Root lists any directory: then the program runs as nobody, who owns this one.
    std::string runner;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);
        runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    fs::permissions(directory, fs::perms::owner_write | fs::perms::owner_exec);
    take_shots(directory, {"dosvga-002.png"}, runner);
    fs::permissions(directory, fs::perms::owner_all);
    EXPECT_EQ(testsupport::file_contents(directory + "/dosvga-001.png"), "an older shot");
    ASSERT_TRUE(fs::exists(directory + "/dosvga-002.png"));
    EXPECT_EQ(testsupport::read_png(directory + "/dosvga-002.png").width, 1600);
}

// A shot that cannot be written is reported once the window has closed: a standard error that
// nobody reads (a full pipe) never holds the window up.
TEST(WindowHost, CtrlF5ThatFailsNeverWaitsForStandardError) {
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string directory = testsupport::temp_path("gone");
    std::filesystem::create_directories(directory);
    testsupport::StartOptions options;
    options.directory = directory;
    options.error_full = true;
    testsupport::Process firead(testsupport::installed_path("firead"),
                                {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}}, {},
                                options);
    const std::string id = await_window(display.name());
    ASSERT_FALSE(id.empty()) << "no window";
    // With its working directory gone, no shot can be written there.
    std::filesystem::remove(directory);
    e2e::type_into(display.name(), id, "ctrl+F5 Escape");
    EXPECT_TRUE(e2e::await([&] { return window_id(display.name()).empty(); }))
        << "the window did not take Esc after the failed Ctrl+F5";
    const testsupport::RunResult run = firead.wait(std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0);
    const std::string said = run.err.substr(run.err.find_first_not_of('.'));
    EXPECT_EQ(said.rfind("firead: ", 0), 0u) << said;
    EXPECT_NE(said.find("dosvga-001.png"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// The recording is opened before the window: one that cannot be written shows nothing.
TEST(WindowHost, AnUnwritableRecordingStopsTheStartBeforeAnyWindow) {
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    e2e::WindowsMade windows(display.name());
    ASSERT_TRUE(windows.watching());
    const std::string recording = testsupport::temp_path("missing") + "/fire.gif";
    const testsupport::Environment window = {
        {"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_KEYS", "3:01"}};
    testsupport::Environment refused = window;
    refused.emplace_back("DOSVGA_RECORD", recording);
    const auto run = testsupport::run_program("firead", refused);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err,
              "firead: cannot write recording " + recording + ": No such file or directory\n");
    EXPECT_EQ(windows.count(), 0);
    // The same run with nothing refused does make its window.
    EXPECT_EQ(testsupport::run_program("firead", window).exit_code, 0);
    EXPECT_GT(windows.count(), 0);
}

TEST(WindowHost, ClosingTheWindowEndsLikeAnInterrupt) {
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process firead(testsupport::installed_path("firead"),
                                {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}});
    const std::string id = await_window(display.name());
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(ask_to_close(display.name(), id));
    const testsupport::RunResult run = firead.wait(std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, 130) << run.err;
    EXPECT_TRUE(window_id(display.name()).empty());
}

}  // namespace
