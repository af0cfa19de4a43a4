// Starting a program without a shell and collecting what it writes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/support/harness.hpp"

extern char** environ;

namespace testsupport {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The test's environment without DOSVGA_* (a developer's shell must not steer the tests).
std::vector<std::string> child_environment(const Environment& env) {
    std::map<std::string, std::string> vars;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals == std::string::npos || text.rfind("DOSVGA_", 0) == 0) continue;
        vars[text.substr(0, equals)] = text.substr(equals + 1);
    }
    vars["DOSVGA_HOST"] = "headless";
    for (const auto& [name, value] : env) vars[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : vars) result.push_back(name + "=" + value);
    return result;
}

// Writes '.' into the pipe `fd` until it takes no more, and leaves it blocking again.
void fill(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
    const std::string dots(4096, '.');
    while (write(fd, dots.data(), dots.size()) > 0) {
    }
    if (errno != EAGAIN || fcntl(fd, F_SETFL, flags) != 0) fail("filling a pipe");
}

std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::string installed_path(const std::string& name) {
    return std::string(DOSVGA_STAGE_BIN) + "/" + name;
}

Process::Process(const std::string& path, const Environment& env, const Arguments& args,
                 const StartOptions& options) {
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe");
    if (pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe");
    if (options.output_unread) close(std::exchange(out_pipe[0], -1));
    if (options.error_full) fill(err_pipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (options.error_closed) {
        posix_spawn_file_actions_addclose(&actions, 2);
    } else {
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    }
    // Later actions win: the terminal takes the place of all three (the pipes then only see
    // their ends).
    if (options.terminal >= 0) {
        for (int fd : {0, 1, 2}) posix_spawn_file_actions_adddup2(&actions, options.terminal, fd);
    }
    if (!options.directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
    }
    std::vector<std::string> env_texts = child_environment(env);
    std::vector<char*> envp = c_strings(env_texts);
    std::vector<std::string> arg_texts{path};
    arg_texts.insert(arg_texts.end(), args.begin(), args.end());
    std::vector<char*> argv = c_strings(arg_texts);
    const int spawned =
        posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    if (options.error_closed) close(std::exchange(err_fd_, -1));
    if (spawned != 0) {
        if (out_fd_ >= 0) close(out_fd_);
        if (err_fd_ >= 0) close(err_fd_);
        errno = spawned;
        fail("cannot start " + path);
    }
}

Process::~Process() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
}

bool Process::catches(int signal) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1U;
        }
    }
    return false;
}

bool Process::await_output(const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (out_so_far_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{out_fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t got = read(out_fd_, buffer, sizeof buffer);
        if (got == 0) return false;
        if (got > 0) out_so_far_.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

RunResult Process::wait(std::chrono::milliseconds limit) {
    RunResult result;
    result.out = std::move(out_so_far_);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_fds = (out_fd_ >= 0) + (err_fd_ >= 0);
    while (open_fds > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(pid_, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    out_fd_ = err_fd_ = -1;
    // Output closed is not yet an end (a program on a terminal has no pipes to close).
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid_, &status, result.timed_out ? 0 : WNOHANG);
        if (ended == pid_) break;
        if (ended < 0) {
            if (errno != EINTR) fail("waitpid");
        } else if (std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            kill(pid_, SIGKILL);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    pid_ = -1;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
    return result;
}

RunResult run_executable(const std::string& path, const Environment& env, const Arguments& args) {
    return Process(path, env, args).wait();
}

RunResult run_program(const std::string& name, const Environment& env, const Arguments& args) {
    return run_executable(installed_path(name), env, args);
}

}  // namespace testsupport
