#include "host/terminal/terminal_state.hpp"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace host {
namespace {

// Alternate screen, no autowrap (the last cell must not scroll), cursor hidden, screen black.
constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
// A synchronized update's end, for one that a fault may have cut short.
constexpr char update_end[] = "\x1b[?2026l";
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Shared with the fault handler, so plain data only.
volatile sig_atomic_t taken_over = 0;
int saved_input_fd = -1;
UnblockedTerminal saved_output;  // the description written to, which never blocks
bool have_saved_modes = false;
termios saved_modes{};
struct sigaction previous_actions[sizeof fault_signals / sizeof fault_signals[0]];

bool terminal_hung_up(int fd) {
    pollfd terminal{fd, POLLOUT, 0};
    return poll(&terminal, 1, 0) == 1 && (terminal.revents & (POLLHUP | POLLERR)) != 0;
}

// The modes and the description as they were. Async-signal-safe. Keys typed during the run are
// not left for the shell.
void restore_modes() {
    taken_over = 0;
    if (have_saved_modes) {
        tcsetattr(saved_input_fd, TCSANOW, &saved_modes);
        tcflush(saved_input_fd, TCIFLUSH);
    }
    release_unblocked(saved_output);
}

void restore_after_fault() {
    if (taken_over == 0) return;
    if (!terminal_hung_up(saved_output.fd)) {
        const long deadline = monotonic_ms() + unread_terminal_wait.count();
        write_until(saved_output.fd, update_end, deadline);
        write_until(saved_output.fd, leave_sequence, deadline);
    }
    restore_modes();
}

void on_fault(int number) {
    restore_after_fault();
    // SA_RESETHAND put the default action back; raised again, it ends the process as it would
    // have without us.
    raise(number);
}

void reset_fault_actions() {
    for (size_t i = 0; i < sizeof fault_signals / sizeof fault_signals[0]; ++i) {
        sigaction(fault_signals[i], &previous_actions[i], nullptr);
    }
}

// An exit that did not pass through the host's shutdown.
void restore_at_exit() {
    if (taken_over == 0) return;
    restore_after_fault();
    reset_fault_actions();
}

}  // namespace

void take_over_terminal(int input_fd, int output_fd, PendingOutput& output) {
    if (taken_over != 0) return;
    saved_input_fd = input_fd;
    saved_output = unblocked_terminal(output_fd);
    have_saved_modes = input_fd >= 0 && tcgetattr(input_fd, &saved_modes) == 0;
    if (have_saved_modes) {
        termios raw = saved_modes;
        // Keys one by one, unechoed; Ctrl+C still interrupts.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
        raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        // Not TCSAFLUSH, which would wait for the terminal to take what it was sent before.
        tcsetattr(input_fd, TCSANOW, &raw);
        tcflush(input_fd, TCIFLUSH);
    }
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(restore_at_exit) == 0;
    struct sigaction action {};
    action.sa_handler = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (size_t i = 0; i < sizeof fault_signals / sizeof fault_signals[0]; ++i) {
        sigaction(fault_signals[i], &action, &previous_actions[i]);
    }
    taken_over = 1;
    output = PendingOutput(saved_output.fd);
    output.add(enter_sequence);
    output.try_flush();
}

void give_back_terminal(PendingOutput& output, std::string_view after) {
    if (taken_over == 0) return;
    if (!terminal_hung_up(saved_output.fd)) {
        output.add(leave_sequence);
        output.add(after);
        if (!output.flush_within(unread_terminal_wait)) note_terminal_unread(saved_output.fd);
    }
    restore_modes();
    reset_fault_actions();
    output = PendingOutput();
}

}  // namespace host
