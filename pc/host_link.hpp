#pragma once
// What the emulated PC asks of whatever shows it. host/ implements this; pc/ never includes host/.
#include <cstdint>

#include "pc/frame.hpp"

namespace pc {

class HostLink {
  public:
    virtual ~HostLink() = default;
    // A refresh completed (vertical retrace started at emulated time `now_ns`).
    virtual void frame_ready(const Frame& frame, uint64_t now_ns) = 0;
    // The host's turn: pump input, present, maybe move the emulated clock (Machine::advance_to).
    // Called from inside platform calls, rate-limited by the machine; with a machine speed, also
    // at every emulated millisecond computed, so that a real-time host can hold the run back.
    virtual void service(uint64_t now_ns) = 0;
    // The program cannot observe anything new before `until_ns` (e.g. polling the retrace bit):
    // a real-time host sleeps until then; a headless one returns at once.
    virtual void wait_until(uint64_t until_ns) = 0;
    // The program spins on the key port and nothing else: sleep until the next refresh or input.
    virtual void idle(uint64_t now_ns) = 0;
    // One byte of DOS console output (the program's standard output, byte for byte).
    virtual void console_out(uint8_t byte) = 0;
};

}  // namespace pc
