#pragma once
// The window tests' X side: a private virtual display, the screen as it shows, the program's
// window found by its title, and a window manager's request to close it.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/window_e2e_tools.hpp"

// Last: its macros (None, Bool, Status...) would clash with the test framework's names.
#include <X11/Xlib.h>

extern char** environ;

namespace e2e {

// A private Xvfb server on a free display number, black root window, no window manager.
class VirtualDisplay {
  public:
    VirtualDisplay(int width, int height) {
        int ready[2];
        if (pipe(ready) != 0) return;
        const std::string fd = std::to_string(ready[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                         screen, "-nolisten",  "tcp", "-br",     "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        close(ready[1]);
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() { end(SIGTERM); }
    const std::string& name() const { return name_; }
    // Ends the server with `signal` (SIGKILL: as if it crashed) and waits for it; a stopped
    // one is continued to take it.
    void end(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        kill(pid_, SIGCONT);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Stops the server (SIGSTOP): its sockets still take connections, and nothing answers.
    void stop() {
        if (pid_ > 0) kill(pid_, SIGSTOP);
    }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

struct Screen {
    int width = 0, height = 0;
    std::string rgb;
    Rgb at(int x, int y) const {
        const size_t i = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + x);
        return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]),
                static_cast<uint8_t>(rgb[i + 2])};
    }
};

// The whole X screen as ImageMagick's import captures it.
inline Screen capture(const std::string& display) {
    const std::string ppm = e2e::command_output("import -display " + e2e::quoted(display) +
                                                " -window root -depth 8 ppm:- 2>/dev/null");
    Screen screen;
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> screen.width >> screen.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255) return {};
    screen.rgb = ppm.substr(static_cast<size_t>(in.tellg()));
    if (screen.rgb.size() < 3 * static_cast<size_t>(screen.width * screen.height)) return {};
    return screen;
}

inline constexpr Rgb black{0, 0, 0};

// The X id of a visible window whose title matches `title` (a regular expression), empty
// while there is none.
inline std::string window_id(const std::string& display, const std::string& title) {
    std::string id = command_output("DISPLAY=" + quoted(display) +
                                    " xdotool search --onlyvisible --name " + quoted(title));
    return id.substr(0, id.find('\n'));
}

// Waits up to ten seconds for such a window.
inline std::string await_window(const std::string& display, const std::string& title) {
    std::string id;
    await([&] { return !(id = window_id(display, title)).empty(); }, std::chrono::seconds(10),
          std::chrono::milliseconds(100));
    return id;
}

// Types `keys` (xdotool's names) into the window.
inline void type_into(const std::string& display, const std::string& window,
                      const std::string& keys) {
    command_output("DISPLAY=" + quoted(display) + " xdotool windowfocus --sync " + window +
                   " key " + keys);
}

// Asks the window to close as a window manager does (WM_DELETE_WINDOW), through the X
// library loaded at run time.
inline bool ask_to_close(const std::string& display, const std::string& window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto intern =
        reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
        dlsym(x11, "XSendEvent"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    Display* connection = open != nullptr ? open(display.c_str()) : nullptr;
    bool sent = false;
    if (connection != nullptr && intern != nullptr && send != nullptr && close != nullptr) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = std::stoul(window);
        event.xclient.message_type = intern(connection, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(intern(connection, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = send(connection, event.xclient.window, False, NoEventMask, &event) != 0;
        close(connection);  // flushes the request
    }
    dlclose(x11);
    return sent;
}

// Counts the windows made on `display` from its construction on (X's CreateNotify on the root
// window), through the X library loaded at run time.
class WindowsMade {
  public:
    explicit WindowsMade(const std::string& display) {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        if (x11_ == nullptr) return;
        auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        auto select =
            reinterpret_cast<int (*)(Display*, Window, long)>(dlsym(x11_, "XSelectInput"));
        auto root = reinterpret_cast<Window (*)(Display*)>(dlsym(x11_, "XDefaultRootWindow"));
        sync_ = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11_, "XSync"));
        pending_ = reinterpret_cast<int (*)(Display*)>(dlsym(x11_, "XPending"));
        next_ = reinterpret_cast<int (*)(Display*, XEvent*)>(dlsym(x11_, "XNextEvent"));
        close_ = reinterpret_cast<int (*)(Display*)>(dlsym(x11_, "XCloseDisplay"));
        if (!open || !select || !root || !sync_ || !pending_ || !next_ || !close_) return;
        connection_ = open(display.c_str());
        if (connection_ == nullptr) return;
        select(connection_, root(connection_), SubstructureNotifyMask);
        sync_(connection_, False);
    }
    ~WindowsMade() {
        if (connection_ != nullptr) close_(connection_);
        if (x11_ != nullptr) dlclose(x11_);
    }
    WindowsMade(const WindowsMade&) = delete;
    WindowsMade& operator=(const WindowsMade&) = delete;

    bool watching() const { return connection_ != nullptr; }
    // The windows made so far.
    int count() {
        sync_(connection_, False);
        while (pending_(connection_) > 0) {
            XEvent event;
            next_(connection_, &event);
            if (event.type == CreateNotify) ++made_;
        }
        return made_;
    }

  private:
    void* x11_ = nullptr;
    Display* connection_ = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;
    int (*pending_)(Display*) = nullptr;
    int (*next_)(Display*, XEvent*) = nullptr;
    int (*close_)(Display*) = nullptr;
    int made_ = 0;
};

// A window manager that puts a frame around each window, running on `display` until the end.
class FramingWindowManager {
  public:
    explicit FramingWindowManager(const std::string& display) {
        const std::string ready = testsupport::temp_path("window-manager-ready");
        const std::string started = e2e::command_output(
            "(DISPLAY=" + e2e::quoted(display) + " openbox --startup " +
            e2e::quoted("touch " + e2e::quoted(ready)) + " >/dev/null 2>&1 & echo $!)");
        pid_ = started.empty() ? -1 : std::stoi(started);
        running_ =
            e2e::await([&] { return std::filesystem::exists(ready); }, std::chrono::seconds(5));
    }
    ~FramingWindowManager() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    bool running() const { return running_; }

  private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace e2e
