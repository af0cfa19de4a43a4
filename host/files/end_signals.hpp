#pragma once
// Every signal whose default would end the process, faults aside (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals...): caught, so that it ends the
// program at the host's next turn, after a clean shutdown, with 128 + its number.
namespace host {

void catch_end_signals();
// The signal that arrived, 0 while none has.
int pending_end_signal();
// `hook` runs when the first end signal arrives, inside its handler (so it does only what a
// signal handler may), or at once if one has arrived already; one hook at a time, null: none.
void on_first_end_signal(void (*hook)());

}  // namespace host
