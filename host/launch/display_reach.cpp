#include "host/launch/display_reach.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "host/launch/settings.hpp"
#include "host/messages.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// How long a display has to answer, from the first connection tried to the reply.
constexpr auto answer_time = std::chrono::seconds(1);
constexpr int x_tcp_port_base = 6000;

// What a client says first and a server answers at once: an X connection setup (byte order
// 'l', little-endian; protocol 11.0; no authorization), or Wayland's sync on the display
// object (object 1, opcode 0, 12 bytes, a new callback object 2), in the machine's own order.
const std::string x_greeting{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

std::string wayland_greeting() {
    const uint32_t words[] = {1, 12u << 16, 2};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// Until `events` can be had on `fd`, false once `deadline` has passed. A signal that is
// caught (none is, before a host starts) only shortens one round.
bool await_events(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Connects, says `greeting` and waits for the first byte of the reply, all before `deadline`:
// a server that accepts and then stays silent (stopped, or hung) does not answer. A blocking
// connect that gives up at the deadline: a server that is busy accepting others keeps a Unix
// socket's caller waiting, where a non-blocking one would fail at once.
bool answers(int family, const sockaddr* address, socklen_t length, const std::string& greeting,
             Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const timeval timeout{static_cast<time_t>(left.count() / 1'000'000),
                          static_cast<suseconds_t>(left.count() % 1'000'000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // An interrupted connect goes on by itself; writable once it is through.
    const bool connected = connect(fd, address, length) == 0 ||
                           (errno == EINTR && await_events(fd, POLLOUT, deadline));
    char reply;
    const bool answered = connected &&
                          send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                              static_cast<ssize_t>(greeting.size()) &&
                          await_events(fd, POLLIN, deadline) &&
                          recv(fd, &reply, 1, MSG_DONTWAIT) == 1;
    close(fd);
    return answered;
}

// A path socket, or with `abstract` the same name in Linux's abstract namespace.
bool unix_socket_answers(const std::string& path, bool abstract, const std::string& greeting,
                         Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // With its NUL, or behind the abstract namespace's leading NUL: one byte more either way.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return answers(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, greeting,
                   deadline);
}

bool tcp_answers(const std::string& host, int port, Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool any = false;
    for (const addrinfo* a = found; a != nullptr && !any; a = a->ai_next) {
        any = answers(a->ai_family, a->ai_addr, a->ai_addrlen, x_greeting, deadline);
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
    const Clock::time_point deadline = Clock::now() + answer_time;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        return unix_socket_answers(path, true, x_greeting, deadline) ||
               unix_socket_answers(path, false, x_greeting, deadline);
    }
    return tcp_answers(host, x_tcp_port_base + std::stoi(number), deadline);
}

bool wayland_display_answers(const std::string& display, const std::string& runtime_dir) {
    const std::string path = display[0] == '/'     ? display
                             : runtime_dir.empty() ? ""
                                                   : runtime_dir + "/" + display;
    return !path.empty() &&
           unix_socket_answers(path, false, wayland_greeting(), Clock::now() + answer_time);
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
