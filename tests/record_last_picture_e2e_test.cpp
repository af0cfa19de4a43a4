// Every recording ends with the run's last picture, the one DOSVGA_SHOT writes, in either
// format and host: firead's last step drawn after its last refresh, mandala's error line, and
// xyshade's product shading, which a headless run without a speed shows at no refresh at all.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/recording_pictures.hpp"
#include "tests/support/window_display.hpp"

namespace {

struct Case {
    const char* program;
    const char* keys;  // empty: none
    int exit_code;
    const char* held_title;  // a window held at the end: its title; null: not held
};

const Case cases[] = {
    {"firead", "141:01", 0, nullptr},
    {"mandala", "", 205, "^mandala: ended"},
    {"xyshade", "307300:01", 0, nullptr},
};

void expect_last_picture_is_the_shot(const Case& c, const std::string& format,
                                     const testsupport::Environment& host,
                                     const e2e::VirtualDisplay* display) {
    SCOPED_TRACE(std::string(c.program) + " " + format + (display ? " window" : " headless"));
    const std::string leaf = std::string(c.program) + (display ? "-window" : "-headless");
    const std::string recording = testsupport::temp_path(leaf + "." + format);
    const std::string shot = testsupport::temp_path(leaf + ".png");
    testsupport::Environment env = host;
    env.emplace_back("DOSVGA_RECORD", recording);
    env.emplace_back("DOSVGA_SHOT", shot);
    if (*c.keys != '\0') env.emplace_back("DOSVGA_KEYS", c.keys);
    testsupport::Process run(testsupport::installed_path(c.program), env);
    if (display != nullptr && c.held_title != nullptr) {
        const std::string id = e2e::await_window(display->name(), c.held_title);
        ASSERT_FALSE(id.empty());
        e2e::type_into(display->name(), id, "space");
    }
    const testsupport::RunResult result = run.wait(std::chrono::seconds(120));
    ASSERT_EQ(result.exit_code, c.exit_code) << result.err;
    const testrecording::Colours expected = testrecording::shot_colours(shot);
    const testrecording::Colours last = testrecording::last_picture(recording);
    ASSERT_EQ(last.size(), expected.size());
    EXPECT_TRUE(last == expected) << "the recording's end is not the shot";
}

TEST(RecordingEnd, HeadlessRecordingsEndWithTheShot) {
    for (const char* format : {"gif", "webp"}) {
        for (const Case& c : cases) expect_last_picture_is_the_shot(c, format, {}, nullptr);
        // Without a speed or a retrace wait there is no refresh: the shot is all there is.
        expect_last_picture_is_the_shot({"xyshade", "", 0, nullptr}, format, {}, nullptr);
    }
}

TEST(RecordingEnd, WindowRecordingsEndWithTheShot) {
    const e2e::VirtualDisplay display(1280, 1024);
    // As fast as the host computes, as headless: the window's own speed would take a minute.
    const testsupport::Environment in_window = {
        {"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_SPEED", "max"}};
    for (const char* format : {"gif", "webp"}) {
        for (const Case& c : cases) expect_last_picture_is_the_shot(c, format, in_window, &display);
    }
}

}  // namespace
