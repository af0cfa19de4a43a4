// Standard streams the caller closed or stopped reading: the run goes on as it would, the
// exit status and the shot stay the program's own, and no error message lands anywhere else.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/window_display.hpp"

namespace {

TEST(StandardStreams, AReaderGoneFromStandardOutputChangesNeitherStatusNorShot) {
    const std::string read_shot = testsupport::temp_path("read.png");
    const auto read = testsupport::run_program("mandala", {{"DOSVGA_SHOT", read_shot}});
    ASSERT_EQ(read.exit_code, 205) << read.err;

    const std::string unread_shot = testsupport::temp_path("unread.png");
    testsupport::StartOptions unread;
    unread.output_unread = true;
    testsupport::Process mandala(testsupport::installed_path("mandala"),
                                 {{"DOSVGA_SHOT", unread_shot}}, {}, unread);
    const auto run = mandala.wait(std::chrono::seconds(60));
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_EQ(run.exit_code, 205) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(testsupport::pictures_equal(testsupport::read_png(read_shot),
                                            testsupport::read_png(unread_shot), "unread output"));
}

TEST(StandardStreams, AClosedStandardErrorTakesTheMessageOfAFailedScreenshot) {
    e2e::VirtualDisplay display(800, 600);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    // Nothing can create a file in /proc, so Ctrl+F5 there fails and says so on standard
    // error, which must not be whatever the window host opened next.
    testsupport::StartOptions options;
    options.directory = "/proc";
    options.error_closed = true;
    testsupport::Process firead(testsupport::installed_path("firead"),
                                {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}}, {},
                                options);
    const std::string id = e2e::await_window(display.name(), "^firead: speed ");
    ASSERT_FALSE(id.empty()) << "no window";
    e2e::type_into(display.name(), id, "ctrl+F5 sleep 0.5 key Escape");
    const auto run = firead.wait(std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out) << "firead hung after the failed screenshot";
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
