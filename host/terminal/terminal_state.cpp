#include "host/terminal/terminal_state.hpp"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace host {
namespace {

// Alternate screen, no autowrap (the last cell must not scroll), cursor hidden, screen black.
constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Shared with the fault handler, so plain data only.
volatile sig_atomic_t taken_over = 0;
int saved_input_fd = -1;
int saved_output_fd = -1;
bool have_saved_modes = false;
termios saved_modes{};
struct sigaction previous_actions[sizeof fault_signals / sizeof fault_signals[0]];

void restore_now() {
    if (taken_over == 0) return;
    taken_over = 0;
    if (terminal_hung_up(saved_output_fd)) return;
    write_all(saved_output_fd, leave_sequence);
    if (have_saved_modes) tcsetattr(saved_input_fd, TCSAFLUSH, &saved_modes);
}

void on_fault(int number) {
    restore_now();
    // SA_RESETHAND put the default action back; raised again, it ends the process as it would
    // have without us.
    raise(number);
}

}  // namespace

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
}

bool terminal_hung_up(int fd) {
    pollfd terminal{fd, POLLOUT, 0};
    return poll(&terminal, 1, 0) == 1 && (terminal.revents & (POLLHUP | POLLERR)) != 0;
}

void take_over_terminal(int input_fd, int output_fd) {
    if (taken_over != 0) return;
    saved_input_fd = input_fd;
    saved_output_fd = output_fd;
    have_saved_modes = input_fd >= 0 && tcgetattr(input_fd, &saved_modes) == 0;
    if (have_saved_modes) {
        termios raw = saved_modes;
        // Keys one by one, unechoed; Ctrl+C still interrupts.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
        raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(input_fd, TCSAFLUSH, &raw);
    }
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(give_back_terminal) == 0;
    struct sigaction action {};
    action.sa_handler = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (size_t i = 0; i < sizeof fault_signals / sizeof fault_signals[0]; ++i) {
        sigaction(fault_signals[i], &action, &previous_actions[i]);
    }
    taken_over = 1;
    write_all(output_fd, enter_sequence);
}

void give_back_terminal() {
    if (taken_over == 0) return;
    restore_now();
    for (size_t i = 0; i < sizeof fault_signals / sizeof fault_signals[0]; ++i) {
        sigaction(fault_signals[i], &previous_actions[i], nullptr);
    }
}

}  // namespace host
