#pragma once
// SIGINT and SIGTERM end the program at the host's next turn, after a clean shutdown.
namespace host {

void catch_end_signals();
// The signal that arrived (SIGINT or SIGTERM), 0 while none has.
int pending_end_signal();

}  // namespace host
