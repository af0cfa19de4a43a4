#include "host/terminal/tmux_pane.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace host {
namespace {

// tmux always answers (it is the server this pane belongs to): the wait only bounds one that is
// stuck. Starting a process can take a loaded machine longer than a terminal's answer takes, and
// a corner not told means cells for the run, so it is longer than the terminal's wait.
constexpr int longest_wait_ms = 1000;

// What `arguments` (run from PATH) writes to its standard output within the wait; empty where
// it does not run or end in time.
std::string output_of(std::vector<std::string> arguments) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(longest_wait_ms);
    for (bool open = spawned; open;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            kill(pid, SIGKILL);
            text.clear();
            break;
        }
        char buffer[256];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        open = got > 0;
        if (open) text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    if (spawned) waitpid(pid, nullptr, 0);
    return text;
}

}  // namespace

std::optional<PaneCorner> tmux_pane_corner() {
    std::vector<std::string> arguments = {"tmux", "display-message", "-p"};
    if (const char* pane = std::getenv("TMUX_PANE"); pane != nullptr && *pane != '\0') {
        arguments.insert(arguments.end(), {"-t", pane});
    }
    arguments.push_back("#{pane_top} #{pane_left} #{status} #{status-position}");
    std::istringstream told(output_of(arguments));
    PaneCorner corner;
    std::string status, position;
    if (!(told >> corner.row >> corner.column >> status >> position)) return std::nullopt;
    // The status line, one or up to five of them, above the panes where it is at the top.
    if (position == "top" && status != "off") {
        corner.row += status == "on" ? 1 : std::atoi(status.c_str());
    }
    return corner;
}

}  // namespace host
