#pragma once
// The timer interrupt (PIT channel 0, 1,193,182 Hz / 65,536, about 18.2 per second) and the
// BIOS tick count it keeps in the data area. With interrupts disabled ticks are not served;
// the interrupt controller holds one request until they are enabled again.
#include <cstdint>

#include "pc/system_memory.hpp"

namespace pc {

class BiosTimer {
  public:
    void reset(SystemMemory& memory);
    // The emulated clock reached `now_ns`.
    void advance(uint64_t now_ns, bool interrupts_enabled, SystemMemory& memory);
    void serve_pending(SystemMemory& memory);  // interrupts were enabled again

  private:
    static void tick(SystemMemory& memory, uint64_t count);

    uint64_t ticks_due_ = 0;  // timer periods elapsed up to the last advance
    bool pending_ = false;
};

}  // namespace pc
