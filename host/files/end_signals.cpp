#include "host/files/end_signals.hpp"

#include <signal.h>

namespace host {
namespace {

// Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) cannot wait for a turn; SIGTRAP and SIGSYS
// can, since nothing here raises them as faults (no breakpoints, no filter on system calls):
// whoever sends them means to end the run. SIGPIPE is ignored, so that a reader gone from a
// pipe is only a failed write.
constexpr int fixed_end_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTRAP, SIGUSR1, SIGUSR2,
                                     SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                     SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

volatile sig_atomic_t arrived = 0;
void (*volatile first_arrival_hook)() = nullptr;

void note_signal(int number) {
    const bool first = arrived == 0;
    arrived = number;
    if (first && first_arrival_hook != nullptr) first_arrival_hook();
}

}  // namespace

void catch_end_signals() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a host asleep in a wait wakes up and takes its turn.
    for (int number : fixed_end_signals) sigaction(number, &action, nullptr);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaction(number, &action, nullptr);
}

int pending_end_signal() {
    return arrived;
}

void on_first_end_signal(void (*hook)()) {
    first_arrival_hook = hook;
    if (hook != nullptr && arrived != 0) hook();
}

}  // namespace host
