#include "host/end_signals.hpp"

#include <signal.h>

namespace host {
namespace {

volatile sig_atomic_t arrived = 0;

void note_signal(int number) {
    arrived = number;
}

}  // namespace

void catch_end_signals() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a host asleep in a wait wakes up and takes its turn.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int pending_end_signal() {
    return arrived;
}

}  // namespace host
