#pragma once
// Once an end signal has arrived, the display server has a short grace to take what the end
// still sends it (the last requests, the window's goodbye). A server that no longer answers
// (stopped, hung) would otherwise keep the run inside the display library's wait for its reply
// for ever, a wait that signals do not end. When the grace runs out, the connection is shut
// down under the library: whatever waits on it wakes to a lost connection.
namespace host {

// Watches `fd`, the display's connection (a copy of it, so that its number is never reused
// while watched), from here until end_display_grace().
void give_display_grace(int fd);
// True once the grace has run out and the connection has been shut down.
bool display_grace_ran_out();
// Stops watching; safe to call when not watching.
void end_display_grace();

}  // namespace host
