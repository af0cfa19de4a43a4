#include "host/window/display_link.hpp"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/files/end_signals.hpp"
#include "host/messages.hpp"
#include "host/window/display_grace.hpp"
#include "pc/machine.hpp"

namespace host {
namespace {

constexpr int x_bad_window = 3, x_bad_drawable = 9;  // X protocol error codes

std::string display_name = "the display";
bool lost = false;
bool window_destroyed = false;
unsigned long watched_window = 0;
// The X connection SDL opened, once watched: its descriptor, and how many events the library
// holds already read (XEventsQueued with QueuedAlready, which reads nothing).
Display* x_display = nullptr;
int x_connection = -1;
int (*events_queued)(Display*, int) = nullptr;
constexpr int queued_already = 0;

// Standard error sent to /dev/null while it lives: the libraries' lines are not ours.
class QuietStandardError {
  public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;
};

// A protocol error about our window means another client destroyed it; any other is left alone
// (SDL traps those it expects with handlers of its own).
int on_x_error(Display*, XErrorEvent* error) {
    if ((error->error_code == x_bad_window || error->error_code == x_bad_drawable) &&
        watched_window != 0 && error->resourceid == watched_window) {
        window_destroyed = true;
    }
    return 0;
}

// Xlib exits when this returns, so it never does: the exception unwinds through the library
// call that found the connection gone, to the launcher, which completes the files and reports.
// A connection shut down because the server let an end signal's grace pass is that signal's
// end of the run, the window abandoned. (libX11's XSetIOErrorExitHandler would let the handler
// return instead, but the library's waits for an event, XIfEvent, with which SDL waits for the
// window to be mapped or unmapped, then never return on the dead connection.)
int on_x_connection_lost(Display*) {
    lost = true;
    if (display_grace_ran_out()) {
        throw pc::ProgramEnd{static_cast<uint8_t>(128 + pending_end_signal())};
    }
    throw std::runtime_error(display_name + " was lost");
}

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using ConnectionHandler = int (*)(Display*);
using ConnectionNumber = int (*)(Display*);

// The X library SDL loads, by its own name (the program links none); `loaded_only` leaves it
// alone unless SDL has loaded it already. Kept loaded: its handlers point into this file.
void* x_library(bool loaded_only) {
    return dlopen("libX11.so.6", RTLD_NOW | (loaded_only ? RTLD_NOLOAD : 0));
}

// Without a session bus's address, D-Bus would start a bus of its own for SDL (forking
// dbus-launch, which mostly is not there and fails) only to tell the screen saver to wait: the
// address of no bus instead, unless a bus answers where the library looks first.
void no_bus_to_launch() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        struct stat bus {};
        if (stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode)) {
            return;
        }
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

void set_error_handler(void* x11) {
    const auto set =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
    if (set != nullptr) set(on_x_error);
}

}  // namespace

void open_display(const DisplayReach& display) {
    const char* variable = display.driver == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY";
    const char* value = std::getenv(variable);
    display_name =
        std::string("the display at ") + variable + "=" + shown_value(value ? value : "");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver.c_str());
    // In place before SDL starts, so that SDL keeps it as the handler to put back when it
    // ends: a wake-up SDL sent to the window over its second connection can reach the
    // server after the window has gone, and that error is read as SDL closes the connection.
    // With the X library's own handler back, it would end the process with status 1.
    if (display.driver == "x11") {
        if (void* x11 = x_library(false)) set_error_handler(x11);
    }
    no_bus_to_launch();
    int failed;
    {
        const QuietStandardError quiet;
        failed = SDL_Init(SDL_INIT_VIDEO);
    }
    if (failed != 0) {
        throw std::runtime_error("cannot open a window on " + display_name + ": " + SDL_GetError());
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "none";
    if (name != "x11" && name != "wayland") {
        SDL_Quit();
        throw std::runtime_error("cannot open a window: the video driver \"" + std::string(name) +
                                 "\" shows none");
    }
}

void watch_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched_window = info.info.x11.window;
    void* x11 = x_library(true);
    if (x11 == nullptr) return;
    set_error_handler(x11);
    const auto set_connection = reinterpret_cast<ConnectionHandler (*)(ConnectionHandler)>(
        dlsym(x11, "XSetIOErrorHandler"));
    if (set_connection != nullptr) set_connection(on_x_connection_lost);
    const auto connection = reinterpret_cast<ConnectionNumber>(dlsym(x11, "XConnectionNumber"));
    if (connection != nullptr) give_display_grace(connection(info.info.x11.display));
    events_queued = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XEventsQueued"));
    if (connection != nullptr && events_queued != nullptr) {
        x_display = info.info.x11.display;
        x_connection = connection(x_display);
    }
}

bool display_has_news() {
    if (x_connection < 0 || events_queued(x_display, queued_already) > 0) return true;
    pollfd ready{x_connection, POLLIN, 0};
    return poll(&ready, 1, 0) != 0;
}

bool waits_on_display() {
    return x_connection >= 0;
}

bool wait_for_display(std::chrono::steady_clock::time_point deadline) {
    if (!waits_on_display()) return false;
    if (events_queued(x_display, queued_already) > 0) return true;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= left.zero()) return true;
    const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    pollfd ready{x_connection, POLLIN, 0};
    // A signal cuts the wait short, which is what it should do.
    ppoll(&ready, 1, &timeout, nullptr);
    return true;
}

void end_if_display_lost() {
    if (lost) throw std::runtime_error(display_name + " was lost");
}

bool window_destroyed_from_outside() {
    return window_destroyed;
}

bool display_broken() {
    return lost || window_destroyed || display_grace_ran_out();
}

}  // namespace host
