#include "host/window/display_grace.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "host/files/end_signals.hpp"

namespace host {
namespace {

constexpr long grace_ns = 500'000'000;
// The timer's own signal: ignored by default and sent by nobody else, so that it is neither
// an end signal nor anyone's but ours.
constexpr int timer_signal = SIGURG;

timer_t timer;
volatile sig_atomic_t watched = -1;
volatile sig_atomic_t ran_out = 0;

// In the handler of the first end signal.
void start_grace() {
    itimerspec once{};
    once.it_value.tv_nsec = grace_ns;
    timer_settime(timer, 0, &once, nullptr);
}

void on_timer(int, siginfo_t* info, void*) {
    const int fd = watched;
    if (info->si_code != SI_TIMER || fd < 0) return;
    shutdown(fd, SHUT_RDWR);
    ran_out = 1;
}

}  // namespace

void give_display_grace(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    struct sigaction action {};
    action.sa_sigaction = on_timer;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = timer_signal;
    if (sigaction(timer_signal, &action, nullptr) != 0 ||
        timer_create(CLOCK_MONOTONIC, &expiry, &timer) != 0) {
        close(copy);
        return;
    }
    watched = copy;
    on_first_end_signal(start_grace);
}

bool display_grace_ran_out() {
    return ran_out != 0;
}

void end_display_grace() {
    const int fd = watched;
    if (fd < 0) return;
    on_first_end_signal(nullptr);
    watched = -1;
    timer_delete(timer);
    close(fd);
    signal(timer_signal, SIG_DFL);
}

}  // namespace host
