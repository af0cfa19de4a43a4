#pragma once
// A relay run by kitty in place of a program: the program runs on a pseudo-terminal of its own the
// size of kitty's, and what each side sends is passed on to the other, except that kitty's name in
// its answer to XTVERSION is given as that of a later kitty, which interpolates (so that the
// program enlarges the picture itself). What the program sends is counted on the way.
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace e2e {

struct RelayCounts {
    long updates = 0;      // synchronized updates
    long handed_over = 0;  // rectangles handed over in shared memory
    long sent_whole = 0;   // pictures sent whole after the first rectangle handed over
    long bytes = 0;
    double cpu_seconds = 0;  // the program's
    int status = 0;          // the program's, as wait gives it
};

namespace relay_detail {

inline void rename_kitty(std::string& answers) {
    constexpr std::string_view opening = "\x1bP>|kitty(";
    const size_t at = answers.find(opening);
    const size_t end = at == std::string::npos ? at : answers.find(')', at);
    if (end != std::string::npos) {
        answers.replace(at + opening.size(), end - at - opening.size(), "0.35.2");
    }
}

// How many times `part` occurs in `text` and ends past its first `old` bytes (counted before).
inline long occurrences(std::string_view text, std::string_view part, size_t old) {
    long n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        n += at + part.size() > old;
    }
    return n;
}

}  // namespace relay_detail

// Runs `program` (with this process's environment) to its end. Once its first picture has gone
// by, its output is held back for `stall` (not read), as from a terminal that has fallen behind.
inline RelayCounts relay(const char* program, std::chrono::milliseconds stall = {}) {
    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    int near = -1;
    const pid_t child = forkpty(&near, nullptr, nullptr, &size);
    if (child == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    RelayCounts counts;
    std::string tail;  // the end of what came before, where a counted sequence may begin
    for (bool stalled = stall.count() == 0;;) {
        pollfd ready[] = {{near, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) continue;
        char buffer[65536];
        if ((ready[1].revents & POLLIN) != 0) {
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                std::string answers(buffer, static_cast<size_t>(got));
                relay_detail::rename_kitty(answers);
                if (write(near, answers.data(), answers.size()) < 0) break;
            }
        }
        if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t got = read(near, buffer, sizeof buffer);
        if (got <= 0) break;
        counts.bytes += got;
        const size_t old = tail.size();
        const std::string seen = tail + std::string(buffer, static_cast<size_t>(got));
        const long updates = relay_detail::occurrences(seen, "\x1b[?2026l", old);
        counts.updates += updates;
        const size_t handed = seen.find(",t=s,f=24,s=");
        if (counts.handed_over > 0 || handed != std::string::npos) {
            const size_t from = counts.handed_over > 0 ? 0 : handed;
            counts.sent_whole += relay_detail::occurrences(std::string_view(seen).substr(from),
                                                           "\x1b_Ga=T", old - std::min(old, from));
        }
        counts.handed_over += relay_detail::occurrences(seen, ",t=s,f=24,s=", old);
        tail = seen.substr(seen.size() - std::min<size_t>(seen.size(), 15));
        // The terminal takes it as fast as it draws: the program feels that as a full terminal.
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote =
                write(STDOUT_FILENO, buffer + sent, static_cast<size_t>(got - sent));
            if (wrote <= 0) break;
            sent += wrote;
        }
        if (!stalled && updates > 0) {
            std::this_thread::sleep_for(stall);
            stalled = true;
        }
    }
    rusage usage{};
    wait4(child, &counts.status, 0, &usage);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    counts.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return counts;
}

}  // namespace e2e
