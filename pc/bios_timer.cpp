/*
 * Turns the emulated clock into the BIOS tick count. Each advance compares the periods elapsed
 * since time zero with those already accounted for, so rounding errors do not build up.
 */
#include "pc/bios_timer.hpp"

namespace pc {

namespace {

// The PIT runs at 105/88 MHz and divides by 65,536: one period is 65,536 * 88,000 / 105 ns.
constexpr uint64_t periods_at(uint64_t ns) {
    // The first tick falls at 54,925,410 ns. The product fits 64 bits for about five and a half
    // years of emulated time.
    return ns * 105 / (88'000ull * 65'536ull);
}
constexpr uint32_t ticks_per_day = 0x1800B0;

}  // namespace

void BiosTimer::reset(SystemMemory& memory) {
    ticks_due_ = 0;
    pending_ = false;
    memory.write_dword(bda::timer_ticks, 0);
    memory.write(bda::timer_rollover, 0);
}

void BiosTimer::tick(SystemMemory& memory, uint64_t count) {
    uint64_t ticks = memory.read_dword(bda::timer_ticks) + count;
    if (ticks >= ticks_per_day) {
        // A count of 0x1800AF plus one tick wraps to 0 and sets the rollover flag.
        ticks %= ticks_per_day;
        memory.write(bda::timer_rollover, 1);
    }
    memory.write_dword(bda::timer_ticks, static_cast<uint32_t>(ticks));
}

void BiosTimer::advance(uint64_t now_ns, bool interrupts_enabled, SystemMemory& memory) {
    const uint64_t due = periods_at(now_ns);
    if (due <= ticks_due_) return;
    const uint64_t elapsed = due - ticks_due_;
    // Periods are marked as accounted for even while interrupts are off, so several missed ones
    // leave only a single pending tick.
    ticks_due_ = due;
    if (!interrupts_enabled) {
        pending_ = true;
        return;
    }
    pending_ = false;
    tick(memory, elapsed);
}

void BiosTimer::serve_pending(SystemMemory& memory) {
    if (!pending_) return;
    pending_ = false;
    tick(memory, 1);
}

}  // namespace pc
