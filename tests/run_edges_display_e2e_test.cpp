// A window without a usable display: none set, one that does not answer, one whose server has
// died, or a driver that shows nothing. Each is refused at once in one line of ours (exit 2,
// no picture); in the automatic choice such a display counts as none. And a window destroyed
// by another X client ends the run as closing it does.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/window_display.hpp"

namespace {

// A display whose server has died: its socket left behind in /tmp/.X11-unix with nobody
// listening. The display number stays held until the end (its abstract socket bound, not
// listening), so that no X server a test beside this one starts takes it over meanwhile.
class DeadDisplay {
  public:
    DeadDisplay() {
        for (int number = 0; number < 1000 && name_.empty(); ++number) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(path)) continue;
            const int held = bound(path, true);
            if (held < 0) continue;
            held_ = held;
            left_behind_ = bound(path, false);
            if (left_behind_ >= 0) path_ = path;
            char display[16];
            std::snprintf(display, sizeof display, ":%d", number);
            name_ = display;
        }
    }
    ~DeadDisplay() {
        if (left_behind_ >= 0) close(left_behind_);
        if (!path_.empty()) unlink(path_.c_str());
        if (held_ >= 0) close(held_);
    }
    DeadDisplay(const DeadDisplay&) = delete;
    DeadDisplay& operator=(const DeadDisplay&) = delete;
    const std::string& name() const { return name_; }

  private:
    // A socket bound to `path` (with `abstract`, the same name in Linux's abstract namespace)
    // and never listening; -1 when the name is taken.
    static int bound(const std::string& path, bool abstract) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            return fd;
        }
        if (fd >= 0) close(fd);
        return -1;
    }

    int held_ = -1;
    int left_behind_ = -1;
    std::string path_;
    std::string name_;
};

TEST(NoDisplay, AWindowWithoutAUsableDisplayIsRefusedInOneLine) {
    const DeadDisplay dead;
    ASSERT_FALSE(dead.name().empty()) << "no display number is free";
    struct Case {
        testsupport::Environment env;
        std::string names;  // what the message must name
    };
    const Case cases[] = {
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {{{"DISPLAY", dead.name()}}, "DISPLAY=\"" + dead.name() + "\""},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "dosvga-no-such-socket"}},
         "WAYLAND_DISPLAY=\"dosvga-no-such-socket\""},
    };
    for (const Case& c : cases) {
        const std::string shot = testsupport::temp_path("none.png");
        testsupport::Environment env = c.env;
        env.push_back({"DOSVGA_HOST", "window"});
        env.push_back({"DOSVGA_SHOT", shot});
        testsupport::Process firead(testsupport::installed_path("firead"), env);
        const auto run = firead.wait(std::chrono::seconds(3));
        ASSERT_FALSE(run.timed_out) << c.names << ": firead ran on without a display";
        EXPECT_EQ(run.exit_code, 2) << c.names;
        EXPECT_EQ(run.err.rfind("firead: cannot open a window", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(std::filesystem::exists(shot)) << c.names;
    }
    // Left to choose, a display that does not answer is no display: headless, and an end.
    const auto chosen = testsupport::run_program(
        "firead", {{"DOSVGA_HOST", ""}, {"DISPLAY", dead.name()}, {"DOSVGA_KEYS", "3:01"}});
    EXPECT_EQ(chosen.exit_code, 0) << chosen.err;
    EXPECT_TRUE(chosen.err.empty()) << chosen.err;
}

TEST(NoDisplay, ADriverThatShowsNoWindowIsRefused) {
    e2e::VirtualDisplay display(320, 240);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process firead(
        testsupport::installed_path("firead"),
        {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"SDL_VIDEODRIVER", "offscreen"}});
    const auto run = firead.wait(std::chrono::seconds(3));
    ASSERT_FALSE(run.timed_out) << "firead ran on, shown nowhere";
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "firead: cannot open a window: the video driver \"offscreen\" shows none\n");
}

TEST(DestroyedWindow, AWindowDestroyedByAnotherClientEndsTheRunLikeClosingIt) {
    e2e::VirtualDisplay display(800, 600);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Process firead(testsupport::installed_path("firead"),
                                {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}});
    const std::string id = e2e::await_window(display.name(), "^firead$");
    ASSERT_FALSE(id.empty()) << "no window";
    e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool windowclose " + id);
    const auto run = firead.wait(std::chrono::seconds(20));
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 130) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

}  // namespace
