// startup_bench [--runs N] [--pty] PROGRAM...: exec to exit and peak memory of whole runs.
// A PROGRAM without a slash is looked for on PATH, as a shell does; one that is not an
// executable file is refused before anything runs.
// Each round starts every PROGRAM once, in turn, so that two builds of one program compared
// side by side share the machine's load; the median and the spread of the wall time from
// the fork to the child's end are reported, with the median of the children's peak RSS.
// The programs get this process's environment (set DOSVGA_HOST, DOSVGA_KEYS...) and, with
// --pty, an 80 x 25 pseudo-terminal as their standard streams, read to the end by this process.
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double milliseconds;
    long peak_kilobytes;
    int status;
};

struct Streams {
    int terminal = -1;  // the pseudo-terminal's controlling side, -1 without one
    int program_side = -1;
};

Streams open_terminal() {
    Streams streams;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&streams.terminal, &streams.program_side, nullptr, nullptr, &size) != 0) {
        std::perror("startup_bench: openpty");
        std::exit(2);
    }
    return streams;
}

// Reads what the program writes until its side of the terminal is closed by its end.
void drain(int terminal) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = read(terminal, buffer.data(), buffer.size());
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        return;
    }
}

// fork and exec rather than posix_spawn: a child that shares its parent's memory until the exec
// would count the parent's pages as its own peak.
Run run_once(const char* program, bool with_terminal) {
    const Streams streams = with_terminal ? open_terminal() : Streams{};
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("startup_bench: fork");
        std::exit(2);
    }
    if (child == 0) {
        if (with_terminal) {
            setsid();
            for (int fd = 0; fd < 3; ++fd) dup2(streams.program_side, fd);
            close(streams.program_side);
            close(streams.terminal);
        }
        execve(program, argv, environ);
        std::fprintf(stderr, "startup_bench: cannot start %s: %s\n", program, std::strerror(errno));
        _exit(127);
    }
    if (with_terminal) {
        close(streams.program_side);
        drain(streams.terminal);
        close(streams.terminal);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss,
            status};
}

bool executable_file(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The file a shell would run for `program`; empty when there is none.
std::string program_file(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return executable_file(program) ? program : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        if (executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

template <typename T>
T at_fraction(std::vector<T> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    bool with_terminal = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--pty") {
            with_terminal = true;
        } else {
            const std::string file = program_file(argument);
            if (file.empty()) {
                std::fprintf(stderr, "startup_bench: %s is not a program (an executable file%s)\n",
                             argv[i], argument.find('/') == std::string::npos ? " on PATH" : "");
                return 2;
            }
            programs.push_back(file);
        }
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: startup_bench [--runs N] [--pty] PROGRAM...\n");
        return 2;
    }
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<long>> peaks(programs.size());
    std::vector<int> statuses(programs.size(), 0);
    for (int round = 0; round < runs; ++round) {
        for (size_t p = 0; p < programs.size(); ++p) {
            const Run run = run_once(programs[p].c_str(), with_terminal);
            times[p].push_back(run.milliseconds);
            peaks[p].push_back(run.peak_kilobytes);
            statuses[p] = run.status;
        }
    }
    std::printf("%-48s %9s %9s %9s %10s %6s\n", "program", "p10 ms", "median", "p90 ms", "peak KB",
                "exit");
    for (size_t p = 0; p < programs.size(); ++p) {
        const int exit_code = WIFEXITED(statuses[p]) ? WEXITSTATUS(statuses[p]) : -1;
        std::printf("%-48s %9.3f %9.3f %9.3f %10ld %6d\n", programs[p].c_str(),
                    at_fraction(times[p], 0.1), at_fraction(times[p], 0.5),
                    at_fraction(times[p], 0.9), at_fraction(peaks[p], 0.5), exit_code);
    }
    return 0;
}
