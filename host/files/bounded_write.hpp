#pragma once
// Writing to what may be a terminal nobody reads (a stalled connection, a pane nobody reads)
// without being held up by it for longer than a bounded wait. A pipe or a file is no such
// terminal: it is written as it always is.
#include <chrono>
#include <string_view>

namespace host {

// How long a terminal gets to take what is written to it at the end (the way back, the console
// output, a message) before it counts as not read and is given up on.
constexpr std::chrono::milliseconds unread_terminal_wait(500);

// The monotonic clock in milliseconds. Async-signal-safe.
long monotonic_ms();

// Writes `text` to the non-blocking `fd`, waiting for room until `deadline` (of monotonic_ms();
// one already passed: no wait). How many bytes it took, or -1 once it has gone (an error other
// than being full). Async-signal-safe.
long write_until(int fd, std::string_view text, long deadline);

// A description of the terminal on `fd` that never blocks: one of its own, opened again with
// O_NONBLOCK, so that the shared one (standard input, output and error, and the shell's) keeps
// its flags; where the terminal cannot be opened again (one that belongs to another user), the
// shared one, unblocked until it is released.
struct UnblockedTerminal {
    int fd = -1;
    bool own = false;     // opened for it, closed at the release
    int saved_flags = 0;  // of the shared one
};
UnblockedTerminal unblocked_terminal(int fd);
// Closes the description of its own, or gives the shared one its flags back. Async-signal-safe.
void release_unblocked(const UnblockedTerminal& terminal);

// A terminal that did not take what it was given within unread_terminal_wait is not being
// read: what is written to it later (through any description) does not wait for it.
void note_terminal_unread(int fd);

// Writes `text` to `fd` whole, as a message or the console output. A terminal gets
// unread_terminal_wait at most to take it, and the rest is then dropped; anything else (a pipe,
// a file) is written as long as that takes, until a write fails (one that a signal cuts short
// among them). False where not all of it was written.
bool write_out(int fd, std::string_view text);

}  // namespace host
