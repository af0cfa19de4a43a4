#include "host/terminal/pending_output.hpp"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace host {

bool PendingOutput::flush_within(std::chrono::milliseconds wait) {
    if (empty()) return true;
    const long taken =
        write_until(fd_, std::string_view(bytes_).substr(sent_), monotonic_ms() + wait.count());
    sent_ = taken < 0 ? bytes_.size() : sent_ + static_cast<size_t>(taken);
    if (!empty()) return false;
    bytes_.clear();  // keeps its room for the next
    sent_ = 0;
    return true;
}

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

}  // namespace host
