#pragma once
// The terminal as the host found it, given back on every way out: a normal end, a signal
// that ends the program, and a fault or abort (from the signal handler, by async-safe calls).
// While it is taken over, nothing written to it ever blocks: a terminal nobody reads must not
// hold the run up.
#include <string_view>

#include "host/terminal/pending_output.hpp"

namespace host {

// Saves the modes of `input_fd` (may be -1: no keyboard) and switches it to raw input. From
// here on `output` writes to the terminal on `output_fd` without blocking, and the first thing
// it sends is the switch to the alternate screen with the cursor hidden.
void take_over_terminal(int input_fd, int output_fd, PendingOutput& output);
// Undoes take_over_terminal: what `output` still holds, the way back to the main screen, and
// then `after` (what the program wrote to the console) are written, waiting half a second at
// most for the terminal to take them: one that has not taken them by then is not being read,
// and is given up on. The modes are put back at once. Does nothing when the terminal is not
// taken over. A terminal that has been hung up (its window closed, its session killed) is
// written nothing more.
void give_back_terminal(PendingOutput& output, std::string_view after = {});

}  // namespace host
