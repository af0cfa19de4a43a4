#include "host/bounded_write.hpp"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace host {

long monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

long write_until(int fd, std::string_view text, long deadline) {
    long taken = 0;
    while (static_cast<size_t>(taken) < text.size()) {
        const ssize_t written = write(fd, text.data() + taken, text.size() - taken);
        if (written >= 0) {
            taken += written;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        const long left = deadline - monotonic_ms();
        if (left <= 0) break;
        pollfd terminal{fd, POLLOUT, 0};
        poll(&terminal, 1, static_cast<int>(left));
    }
    return taken;
}

UnblockedTerminal unblocked_terminal(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    UnblockedTerminal terminal;
    terminal.fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    terminal.own = terminal.fd >= 0;
    if (terminal.own) return terminal;
    terminal.fd = fd;
    terminal.saved_flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, terminal.saved_flags | O_NONBLOCK);
    return terminal;
}

void release_unblocked(const UnblockedTerminal& terminal) {
    if (terminal.own) {
        close(terminal.fd);
    } else {
        fcntl(terminal.fd, F_SETFL, terminal.saved_flags);
    }
}

}  // namespace host
