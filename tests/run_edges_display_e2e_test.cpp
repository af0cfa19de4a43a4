// A window without a usable display: none set, one that does not answer, one whose server has
// died or stopped, or a driver that shows nothing. Each is refused within a second in one line of
// ours (exit 2, no picture); in the automatic choice such a display counts as none. And a window
// destroyed by another X client ends the run as closing it does.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/window_display.hpp"

namespace {

// A socket bound to `path` (with `abstract`, the same name in Linux's abstract namespace),
// listening with `listening`; -1 when the name is taken.
int bound_socket(const std::string& path, bool abstract, bool listening = false) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        (!listening || listen(fd, 16) == 0)) {
        return fd;
    }
    if (fd >= 0) close(fd);
    return -1;
}

// A display whose server has died (`dead`: its socket left behind in /tmp/.X11-unix with
// nobody listening) or has hung (`silent`: connections are taken, into the socket's backlog,
// and never answered). The display number stays held until the end (its abstract socket
// bound, not listening), so that no X server a test beside this one starts takes it over
// meanwhile.
enum class Server { dead, silent };
class UnansweringDisplay {
  public:
    explicit UnansweringDisplay(Server server) {
        for (int number = 0; number < 1000 && name_.empty(); ++number) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(path)) continue;
            const int held = bound_socket(path, true);
            if (held < 0) continue;
            held_ = held;
            left_behind_ = bound_socket(path, false, server == Server::silent);
            if (left_behind_ >= 0) path_ = path;
            char display[16];
            std::snprintf(display, sizeof display, ":%d", number);
            name_ = display;
        }
    }
    ~UnansweringDisplay() {
        for (const int client : clients_) close(client);
        if (left_behind_ >= 0) close(left_behind_);
        if (!path_.empty()) unlink(path_.c_str());
        if (held_ >= 0) close(held_);
    }
    UnansweringDisplay(const UnansweringDisplay&) = delete;
    UnansweringDisplay& operator=(const UnansweringDisplay&) = delete;
    const std::string& name() const { return name_; }
    // A silent one's: true once a client has asked it something (taking its connections and
    // reading, never answering), within ten seconds.
    bool asked() {
        std::vector<pollfd> watched{{left_behind_, POLLIN, 0}};
        for (int round = 0; round < 100; ++round) {
            if (poll(watched.data(), watched.size(), 100) <= 0) continue;
            if ((watched[0].revents & POLLIN) != 0) {
                const int client = accept4(left_behind_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    clients_.push_back(client);
                    watched.push_back({client, POLLIN, 0});
                }
            }
            for (size_t i = 1; i < watched.size(); ++i) {
                if ((watched[i].revents & POLLIN) == 0) continue;
                char byte;
                if (recv(watched[i].fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1) return true;
                watched[i].fd = -1;  // gone without a word
            }
        }
        return false;
    }

  private:
    int held_ = -1;
    int left_behind_ = -1;
    std::vector<int> clients_;
    std::string path_;
    std::string name_;
};

// A Wayland socket that takes connections and never answers them, in a directory of its own
// in /tmp (a socket's path has to be short).
class SilentWaylandSocket {
  public:
    SilentWaylandSocket() {
        char directory[] = "/tmp/dosvga-wayland-XXXXXX";
        if (mkdtemp(directory) == nullptr) return;
        directory_ = directory;
        fd_ = bound_socket(path(), false, true);
    }
    ~SilentWaylandSocket() {
        if (fd_ >= 0) close(fd_);
        if (!directory_.empty()) std::filesystem::remove_all(directory_);
    }
    SilentWaylandSocket(const SilentWaylandSocket&) = delete;
    SilentWaylandSocket& operator=(const SilentWaylandSocket&) = delete;
    bool listening() const { return fd_ >= 0; }
    std::string path() const { return directory_ + "/wayland-0"; }

  private:
    std::string directory_;
    int fd_ = -1;
};

TEST(NoDisplay, AWindowWithoutAUsableDisplayIsRefusedInOneLine) {
    const UnansweringDisplay dead(Server::dead), silent(Server::silent);
    ASSERT_FALSE(dead.name().empty() || silent.name().empty()) << "no display number is free";
    const SilentWaylandSocket silent_wayland;
    ASSERT_TRUE(silent_wayland.listening());
    e2e::VirtualDisplay stopped(320, 240);
    ASSERT_FALSE(stopped.name().empty()) << "Xvfb did not start";
    stopped.stop();
    struct Case {
        testsupport::Environment env;
        std::string names;  // what the message must name
    };
    const Case cases[] = {
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {{{"DISPLAY", dead.name()}}, "DISPLAY=\"" + dead.name() + "\""},
        {{{"DISPLAY", silent.name()}}, "DISPLAY=\"" + silent.name() + "\""},
        {{{"DISPLAY", stopped.name()}}, "DISPLAY=\"" + stopped.name() + "\""},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "dosvga-no-such-socket"}},
         "WAYLAND_DISPLAY=\"dosvga-no-such-socket\""},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", silent_wayland.path()}},
         "WAYLAND_DISPLAY=\"" + silent_wayland.path() + "\""},
    };
    for (const Case& c : cases) {
        const std::string shot = testsupport::temp_path("none.png");
        testsupport::Environment env = c.env;
        env.push_back({"DOSVGA_HOST", "window"});
        env.push_back({"DOSVGA_SHOT", shot});
        testsupport::Process firead(testsupport::installed_path("firead"), env);
        const auto run = firead.wait(std::chrono::seconds(3));
        ASSERT_FALSE(run.timed_out) << c.names << ": firead waited on for the display";
        EXPECT_EQ(run.exit_code, 2) << c.names;
        EXPECT_EQ(run.err.rfind("firead: cannot open a window", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(std::filesystem::exists(shot)) << c.names;
    }
    // Left to choose, a display that does not answer is no display: headless, and an end.
    for (const std::string& display : {dead.name(), stopped.name()}) {
        testsupport::Process firead(
            testsupport::installed_path("firead"),
            {{"DOSVGA_HOST", ""}, {"DISPLAY", display}, {"DOSVGA_KEYS", "3:01"}});
        const auto chosen = firead.wait(std::chrono::seconds(3));
        ASSERT_FALSE(chosen.timed_out) << display << ": firead waited on for the display";
        EXPECT_EQ(chosen.exit_code, 0) << display << ": " << chosen.err;
        EXPECT_TRUE(chosen.err.empty()) << display << ": " << chosen.err;
    }
}

TEST(NoDisplay, ASignalWhileASilentDisplayIsAwaitedEndsTheStartAtOnce) {
    for (const int signal : {SIGINT, SIGTERM}) {
        UnansweringDisplay silent(Server::silent);
        ASSERT_FALSE(silent.name().empty()) << "no display number is free";
        testsupport::Process firead(testsupport::installed_path("firead"),
                                    {{"DOSVGA_HOST", "window"}, {"DISPLAY", silent.name()}});
        ASSERT_TRUE(silent.asked()) << "firead did not reach for the display";
        ASSERT_EQ(kill(firead.pid(), signal), 0);
        // Before the second the display has to answer: had the wait gone on, the start would
        // end refused (exit 2) instead.
        const auto run = firead.wait(std::chrono::seconds(3));
        ASSERT_FALSE(run.timed_out) << signal << ": firead waited on for the display";
        EXPECT_EQ(run.term_signal, signal) << run.exit_code << " " << run.err;
        EXPECT_TRUE(run.out.empty());
    }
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
    const std::string id = e2e::await_window(display.name(), "^firead: speed ");
    ASSERT_FALSE(id.empty()) << "no window";
    e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool windowclose " + id);
    const auto run = firead.wait(std::chrono::seconds(20));
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 130) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

}  // namespace
