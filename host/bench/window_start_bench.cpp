// window_start_bench [--runs N] [--seconds S] PROGRAM: what a window costs from outside. Each run
// starts PROGRAM (with this process's environment: set DOSVGA_HOST=window) and times it from the
// fork to the mapping of its window, seen on the display as a MapNotify; the last run then goes
// on for S seconds (default 10), over which the processor time of all its threads and their
// voluntary context switches (wake-ups) are read from /proc, reported a second and a refresh
// (70.09 Hz, the programs' modes). Run it on a display (a virtual one will do):
//   DOSVGA_HOST=window xvfb-run -a build/host/window_start_bench build/stage/bin/firead
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr double refreshes_a_second = 70.09;

struct Usage {
    double cpu_seconds = 0;
    long wake_ups = 0;
};

// The user and system time and the voluntary context switches of every thread of `pid`.
Usage usage_of(pid_t pid) {
    Usage usage;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return usage;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream stat(task + "/stat");
        std::string line;
        std::getline(stat, line);
        // The fields after the command's name, which is in parentheses and may hold spaces.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14) {
                usage.cpu_seconds +=
                    std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));  // utime, stime
            }
        }
        std::ifstream status(task + "/status");
        for (std::string row; std::getline(status, row);) {
            if (row.rfind("voluntary_ctxt_switches:", 0) == 0) {
                usage.wake_ups += std::atol(row.c_str() + std::strlen("voluntary_ctxt_switches:"));
            }
        }
    }
    closedir(dir);
    return usage;
}

pid_t start(const char* program) {
    const pid_t child = fork();
    if (child == 0) {
        char* argv[] = {const_cast<char*>(program), nullptr};
        execve(program, argv, environ);
        std::fprintf(stderr, "window_start_bench: cannot start %s: %s\n", program,
                     std::strerror(errno));
        _exit(127);
    }
    return child;
}

// Milliseconds from the fork to the first window mapped on the display; negative when none is
// within ten seconds.
double until_mapped(Display* display, pid_t& child, const char* program) {
    XSync(display, True);  // what came before this run is not its window
    const auto from = std::chrono::steady_clock::now();
    child = start(program);
    const int fd = ConnectionNumber(display);
    while (std::chrono::steady_clock::now() - from < std::chrono::seconds(10)) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) {
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 from)
                    .count();
            }
        }
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(fd, &ready);
        timeval tick{0, 1000};
        select(fd + 1, &ready, nullptr, nullptr, &tick);
    }
    return -1;
}

void stop(pid_t child) {
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    int seconds = 10;
    const char* program = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--seconds" && i + 1 < argc) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else {
            program = argv[i];
        }
    }
    if (program == nullptr || access(program, X_OK) != 0) {
        std::fprintf(stderr, "usage: window_start_bench [--runs N] [--seconds S] PROGRAM\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_start_bench: no display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<double> mapped;
    Usage used;
    for (int run = 0; run < runs; ++run) {
        pid_t child = -1;
        const double ms = until_mapped(display, child, program);
        if (ms < 0) {
            std::fprintf(stderr, "window_start_bench: no window mapped within 10 s\n");
            stop(child);
            return 1;
        }
        mapped.push_back(ms);
        if (run + 1 == runs) {
            std::this_thread::sleep_for(std::chrono::seconds(1));  // past the start
            const Usage before = usage_of(child);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            const Usage after = usage_of(child);
            used = {after.cpu_seconds - before.cpu_seconds, after.wake_ups - before.wake_ups};
        }
        stop(child);
    }
    std::sort(mapped.begin(), mapped.end());
    const double wake_ups_a_second = static_cast<double>(used.wake_ups) / seconds;
    std::printf("%s\n", program);
    std::printf("  exec to window mapped: median %.1f ms, p10 %.1f, p90 %.1f (%d runs)\n",
                mapped[mapped.size() / 2], mapped[mapped.size() / 10],
                mapped[mapped.size() * 9 / 10], runs);
    std::printf(
        "  running, over %d s: %.2f %% of one core, %.0f wake-ups a second, %.1f a refresh\n",
        seconds, 100 * used.cpu_seconds / seconds, wake_ups_a_second,
        wake_ups_a_second / refreshes_a_second);
    XCloseDisplay(display);
    return 0;
}
