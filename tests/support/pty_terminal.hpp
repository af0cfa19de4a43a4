#pragma once
// A pseudo-terminal of the test's own, of any size: a program runs on its far side (standard
// input, output and error: testsupport::StartOptions::terminal), and the test reads what it is
// sent, or stops reading, as a stalled connection or a pane nobody reads would, or fills it up
// beforehand, and types keys.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace e2e {

class PtyTerminal {
  public:
    using Clock = std::chrono::steady_clock;

    // `width` and `height`: the window's pixels, as the terminal tells them (0: not told).
    PtyTerminal(int columns, int rows, int width = 0, int height = 0) {
        near_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[64];
        if (near_ < 0 || grantpt(near_) != 0 || unlockpt(near_) != 0 ||
            ptsname_r(near_, name, sizeof name) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        far_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_xpixel = static_cast<unsigned short>(width);
        size.ws_ypixel = static_cast<unsigned short>(height);
        if (far_ < 0 || ioctl(near_, TIOCSWINSZ, &size) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
    }
    ~PtyTerminal() {
        close(far_);
        close(near_);
    }
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // For the program (it stays open here too, so the terminal outlives it).
    int far_side() const { return far_; }

    // All the program has sent that was read.
    const std::string& received() const { return received_; }
    // Reads until what was received holds `text` after `from` (true), or `limit` has passed.
    bool read_until(std::string_view text, std::chrono::milliseconds limit, size_t from = 0) {
        const Clock::time_point deadline = Clock::now() + limit;
        while (received_.find(text, from) == std::string::npos) {
            if (!read_some(deadline)) return false;
        }
        return true;
    }
    // Reads whatever arrives for `period`.
    void read_for(std::chrono::milliseconds period) {
        const Clock::time_point deadline = Clock::now() + period;
        while (read_some(deadline)) {
        }
    }

    // Fills the terminal up with output nobody has read, as in a pane nobody reads: it takes
    // nothing more until it is read.
    void fill() const {
        const std::string path = "/proc/self/fd/" + std::to_string(far_);
        const int writer = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) throw std::runtime_error("the pseudo-terminal cannot be filled");
        const std::string lines(4096, 'x');
        // The terminal passes what it holds on in steps: full once a pause makes no more room.
        for (bool took = true; took; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            took = false;
            while (write(writer, lines.data(), lines.size()) > 0) took = true;
        }
        close(writer);
    }

    void type(std::string_view keys) const {
        if (write(near_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            throw std::runtime_error("the pseudo-terminal took no keys");
        }
    }
    // Types as much of `keys` as the terminal takes at once, without waiting; how much that is.
    size_t type_without_waiting(std::string_view keys) const {
        pollfd room{near_, POLLOUT, 0};
        if (poll(&room, 1, 0) <= 0) return 0;
        const ssize_t put = write(near_, keys.data(), keys.size());
        return put > 0 ? static_cast<size_t>(put) : 0;
    }
    // The terminal's modes, as the program has set them or left them.
    termios modes() const {
        termios now{};
        tcgetattr(far_, &now);
        return now;
    }

  private:
    // One read of what has arrived, waiting for it until `deadline`; false once that has passed.
    bool read_some(Clock::time_point deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{near_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t got = read(near_, buffer, sizeof buffer);
        if (got > 0) received_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    int near_ = -1, far_ = -1;
    std::string received_;
};

}  // namespace e2e
