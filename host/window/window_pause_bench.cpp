// What a program costs the machine in a window while it runs and while it is paused: the
// installed program is started in a window, run for a while, paused with the Pause key (typed
// by xdotool) and left paused as long; its processor time is read from /proc. Run it on a
// display (a virtual one will do):
//   xvfb-run -a host/window/window_pause_bench stage/bin/sinetrail [seconds]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// User and system time of process `pid`, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's name, which is in parentheses and may hold spaces.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::stod(field);  // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

// The share of one core `pid` uses over `seconds`.
double core_share(pid_t pid, int seconds) {
    const double before = cpu_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * (cpu_seconds(pid) - before) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [seconds]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    setenv("DOSVGA_HOST", "window", 1);
    char* program_argv[] = {argv[1], nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, program_argv, environ) != 0) return 1;
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
        window = output_of("xdotool search --onlyvisible --pid " + std::to_string(pid));
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    window = window.substr(0, window.find('\n'));
    if (window.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 1;
    }
    const double running = core_share(pid, seconds);
    output_of("xdotool windowfocus --sync " + window + " key Pause");
    const std::string title = output_of("xdotool getwindowname " + window);
    const double paused = core_share(pid, seconds);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("running: %.2f %% of one core over %d s\n", running, seconds);
    std::printf("paused (%s): %.2f %% of one core over %d s\n",
                title.substr(0, title.find('\n')).c_str(), paused, seconds);
    return 0;
}
