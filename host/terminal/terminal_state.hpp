#pragma once
// The terminal as the host found it, given back on every way out: a normal end, a signal
// that ends the program, and a fault or abort (from the signal handler, by async-safe calls).
#include <string_view>

namespace host {

// Saves the modes of `input_fd` (may be -1: no keyboard), switches to raw input, the
// alternate screen and a hidden cursor on `output_fd`.
void take_over_terminal(int input_fd, int output_fd);
// Undoes take_over_terminal; does nothing when the terminal is not taken over. A terminal
// that has been hung up (its window closed, its session killed) is written nothing more.
void give_back_terminal();
// True once the terminal on `fd` has been hung up. Async-signal-safe.
bool terminal_hung_up(int fd);
// Writes all of `text` to `fd`, again where a signal interrupted it; stops at the first error
// (the terminal has gone: nothing more to show). Async-signal-safe.
void write_all(int fd, std::string_view text);

}  // namespace host
