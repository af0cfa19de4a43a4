#include "host/files/bounded_write.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace host {
namespace {

// The terminal that was not read, by its device number; 0: none.
dev_t unread_device = 0;

dev_t terminal_device(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? status.st_rdev : 0;
}

}  // namespace

long monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

long write_until(int fd, std::string_view text, long deadline) {
    size_t taken = 0;
    while (taken < text.size()) {
        const ssize_t written = write(fd, text.data() + taken, text.size() - taken);
        if (written >= 0) {
            taken += static_cast<size_t>(written);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        const long left = deadline - monotonic_ms();
        if (left <= 0) break;
        pollfd terminal{fd, POLLOUT, 0};
        poll(&terminal, 1, static_cast<int>(left));
    }
    return static_cast<long>(taken);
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

void note_terminal_unread(int fd) {
    unread_device = terminal_device(fd);
}

bool write_out(int fd, std::string_view text) {
    if (text.empty()) return true;
    if (isatty(fd) != 1) {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t written = write(fd, text.data() + sent, text.size() - sent);
            if (written < 0) return false;
            sent += static_cast<size_t>(written);
        }
        return true;
    }
    const bool unread = unread_device != 0 && terminal_device(fd) == unread_device;
    const UnblockedTerminal terminal = unblocked_terminal(fd);
    const long taken = write_until(terminal.fd, text,
                                   monotonic_ms() + (unread ? 0 : unread_terminal_wait.count()));
    if (taken >= 0 && static_cast<size_t>(taken) < text.size()) note_terminal_unread(fd);
    release_unblocked(terminal);
    return taken == static_cast<long>(text.size());
}

}  // namespace host
