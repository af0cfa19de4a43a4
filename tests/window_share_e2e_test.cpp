// Ctrl+F5 in the window shares the picture as a 4:3 screen shows it: a 320 x 200 picture each
// pixel a 5 x 6 block, 1600 x 1200 with square pixels, the same indices and palette as the
// DOSVGA_SHOT of the same moment.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/window_display.hpp"

namespace {

struct Case {
    const char* program;
    const char* still_title;  // the window's title once its picture stands still
    const char* before;       // keys that make it stand still
    const char* after;        // keys that end the run after the shot; none: SIGTERM
    int exit_code;
};

TEST(WindowShare, CtrlF5IsTheShotEnlargedToFourByThree) {
    const e2e::VirtualDisplay display(1280, 1024);
    // mandala held at its end; firead paused, then ended by SIGTERM, which writes the shot of
    // the paused picture.
    for (const Case& c : {Case{"mandala", "^mandala: ended", "", "space", 205},
                          Case{"firead", "^firead: paused", "Pause", "", 143}}) {
        SCOPED_TRACE(c.program);
        const std::string directory = testsupport::temp_path(std::string(c.program) + "-share");
        std::filesystem::create_directories(directory);
        const std::string shot = directory + "/shot.png";
        testsupport::StartOptions options;
        options.directory = directory;
        testsupport::Process run(testsupport::installed_path(c.program),
                                 {{"DOSVGA_HOST", "window"},
                                  {"DISPLAY", display.name()},
                                  {"DOSVGA_SPEED", "max"},
                                  {"DOSVGA_SHOT", shot}},
                                 {}, options);
        std::string id = e2e::await_window(display.name(), std::string("^") + c.program);
        ASSERT_FALSE(id.empty()) << "no window";
        if (*c.before != '\0') e2e::type_into(display.name(), id, c.before);
        id = e2e::await_window(display.name(), c.still_title);
        ASSERT_FALSE(id.empty()) << "the picture never stood still";
        e2e::type_into(display.name(), id, "ctrl+F5");
        const std::string shared = directory + "/dosvga-001.png";
        EXPECT_TRUE(
            e2e::await([&] { return std::filesystem::exists(shared); }, std::chrono::seconds(10)));
        if (*c.after != '\0') {
            e2e::type_into(display.name(), id, c.after);
        } else {
            kill(run.pid(), SIGTERM);
        }
        const testsupport::RunResult result = run.wait(std::chrono::seconds(60));
        ASSERT_EQ(result.exit_code, c.exit_code) << result.err;
        const testsupport::Picture picture = testsupport::read_png(shared);
        EXPECT_EQ(picture.width, 1600);
        EXPECT_EQ(picture.height, 1200);
        EXPECT_TRUE(testsupport::pictures_equal(
            testsupport::enlarged(testsupport::read_png(shot), 5, 6), picture, "shared"));
    }
}

}  // namespace
