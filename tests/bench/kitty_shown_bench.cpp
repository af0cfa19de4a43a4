// How many of 1,000 refreshes of firead a real kitty is sent, and the processor time firead
// takes and the bytes it sends a refresh, in kitty windows of 640 x 400, 1280 x 960 and 1600 x 1200
// (the picture enlarged here: DOSVGA_TERMINAL=kitty, so kitty is not asked and not left to enlarge
// it). A refresh the terminal has not taken in time is skipped: the ones sent are the ones shown.
// Between kitty and firead runs this program itself (--relay), passing everything on both
// ways and counting the synchronized updates firead sends.
// Usage (a display needed, for instance a virtual one):
//   xvfb-run -a -s "-screen 0 1700x1300x24" tests/kitty_shown_bench [bin-dir]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr int refreshes = 1000;
constexpr std::string_view update_end = "\x1b[?2026l";

// Runs `program` on a terminal of its own the size of this one, passing on what each side
// sends; writes the updates counted and the program's processor time (s) to `result`.
int relay(const char* result, const char* program) {
    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    int near = -1;
    const pid_t child = forkpty(&near, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("DOSVGA_HOST", "terminal", 1);
        setenv("DOSVGA_TERMINAL", "kitty", 1);
        setenv("DOSVGA_KEYS", (std::to_string(refreshes) + ":01").c_str(), 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    long updates = 0, bytes = 0;
    std::string tail;  // the end of what came before, where an update's end may begin
    for (;;) {
        pollfd ready[] = {{near, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) continue;
        char buffer[65536];
        if ((ready[1].revents & POLLIN) != 0) {
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0 && write(near, buffer, static_cast<size_t>(got)) < 0) break;
        }
        if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t got = read(near, buffer, sizeof buffer);
        if (got <= 0) break;
        bytes += got;
        std::string seen = tail + std::string(buffer, static_cast<size_t>(got));
        for (size_t at = seen.find(update_end); at != std::string::npos;
             at = seen.find(update_end, at + 1)) {
            ++updates;
        }
        tail = seen.substr(seen.size() - std::min(seen.size(), update_end.size() - 1));
        // The terminal takes it as fast as it draws: firead feels that as a full terminal.
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote =
                write(STDOUT_FILENO, buffer + sent, static_cast<size_t>(got - sent));
            if (wrote <= 0) break;
            sent += wrote;
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::ofstream(result) << updates << " " << cpu << " " << bytes << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--relay") return relay(argv[2], argv[3]);
    const std::string bin = argc > 1 ? argv[1] : PLOTS_STAGE_BIN;
    const std::string self = std::string("/proc/") + std::to_string(getpid()) + "/exe";
    char path[4096];
    const ssize_t length = readlink(self.c_str(), path, sizeof path - 1);
    if (length <= 0) return 1;
    path[length] = '\0';
    for (const auto& [width, height] :
         {std::pair{640, 400}, std::pair{1280, 960}, std::pair{1600, 1200}}) {
        const std::string result = "/tmp/kitty_shown_bench." + std::to_string(getpid());
        std::remove(result.c_str());
        const std::string command =
            "LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o window_padding_width=0"
            " -o remember_window_size=no -o initial_window_width=" +
            std::to_string(width) + " -o initial_window_height=" + std::to_string(height) + " " +
            path + " --relay " + result + " " + bin + "/firead >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "kitty did not run\n");
            return 1;
        }
        long updates = 0, bytes = 0;
        double cpu = 0;
        std::ifstream(result) >> updates >> cpu >> bytes;
        std::remove(result.c_str());
        std::printf(
            "kitty %4d x %4d: %4ld of %d refreshes shown, %.2f ms of processor time and %.0f "
            "bytes a refresh\n",
            width, height, updates, refreshes, cpu * 1e3 / refreshes,
            static_cast<double>(bytes) / static_cast<double>(refreshes));
    }
    return 0;
}
