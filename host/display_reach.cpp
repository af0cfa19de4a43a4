#include "host/display_reach.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/settings.hpp"
#include "host/settings_error.hpp"

namespace host {
namespace {

constexpr int connect_timeout_ms = 1000;
constexpr int x_tcp_port_base = 6000;

// Connects and closes the connection again. A blocking connect that gives up after the timeout:
// a server that is busy accepting others keeps a Unix socket's caller waiting, where a
// non-blocking one would fail at once.
bool answers(int family, const sockaddr* address, socklen_t length) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const timeval timeout{connect_timeout_ms / 1000, connect_timeout_ms % 1000 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int connected;
    do {
        connected = connect(fd, address, length);
    } while (connected != 0 && errno == EINTR);
    close(fd);
    return connected == 0;
}

// A path socket, or with `abstract` the same name in Linux's abstract namespace.
bool unix_socket_answers(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // With its NUL, or behind the abstract namespace's leading NUL: one byte more either way.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return answers(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool tcp_answers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool any = false;
    for (const addrinfo* a = found; a != nullptr && !any; a = a->ai_next) {
        any = answers(a->ai_family, a->ai_addr, a->ai_addrlen);
    }
    freeaddrinfo(found);
    return any;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is the local socket.
bool x_display_answers(const std::string& display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 5) {
        return false;
    }
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        return unix_socket_answers(path, true) || unix_socket_answers(path, false);
    }
    return tcp_answers(host, x_tcp_port_base + std::stoi(number));
}

bool wayland_display_answers(const std::string& display, const std::string& runtime_dir) {
    if (display[0] == '/') return unix_socket_answers(display, false);
    return !runtime_dir.empty() && unix_socket_answers(runtime_dir + "/" + display, false);
}

}  // namespace

DisplayReach reach_display(const std::string& x_display, const std::string& wayland_display,
                           const std::string& runtime_dir) {
    if (x_display.empty() && wayland_display.empty()) {
        return {"", "DISPLAY and WAYLAND_DISPLAY are not set"};
    }
    if (!x_display.empty() && x_display_answers(x_display)) return {"x11", ""};
    if (!wayland_display.empty() && wayland_display_answers(wayland_display, runtime_dir)) {
        return {"wayland", ""};
    }
    std::string tried;
    if (!x_display.empty()) tried = "DISPLAY=" + shown_value(x_display);
    if (!wayland_display.empty()) {
        tried += (tried.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY=") +
                 shown_value(wayland_display);
    }
    return {"", "no display answers at " + tried};
}

void reach_display_for_window(Surroundings& surroundings) {
    const std::string host = surroundings.variable("DOSVGA_HOST");
    if (!host.empty() && host != "window") return;
    surroundings.display =
        reach_display(surroundings.variable("DISPLAY"), surroundings.variable("WAYLAND_DISPLAY"),
                      surroundings.variable("XDG_RUNTIME_DIR"));
}

}  // namespace host
