#pragma once
// Display timing derived from the CRTC, the sequencer's clocking mode and the misc output clock
// select, anchored at an emulated time: where the beam is, when the retrace bit next changes.
#include <cstdint>

#include "pc/vga_registers.hpp"

namespace pc {

struct VgaTiming {
    uint64_t clock_hz = 1;
    uint32_t dots_per_line = 1;  // horizontal total in dot clocks
    uint32_t display_dots = 0;   // horizontal display end
    uint32_t lines = 1;          // vertical total
    uint32_t display_lines = 0;  // vertical display end
    uint32_t retrace_start = 0;  // vertical retrace lines [start, end)
    uint32_t retrace_end = 0;

    static VgaTiming from(const VgaRegisters& regs);
    uint64_t frame_dots() const { return uint64_t{dots_per_line} * lines; }
    // One refresh, from a retrace's start to the next, to the nearest nanosecond.
    uint64_t frame_ns() const;
    bool has_retrace_edges() const {
        return retrace_start < retrace_end && !(retrace_start == 0 && retrace_end >= lines);
    }
};

class VgaClock {
  public:
    static constexpr uint64_t never = ~uint64_t{0};
    static constexpr uint8_t display_inactive = 0x01, vertical_retrace = 0x08;

    void retime(const VgaTiming& timing, uint64_t epoch_ns);
    uint8_t status_bits(uint64_t now_ns) const;         // input status 1 bits 0 and 3
    uint64_t next_retrace_edge(uint64_t now_ns) const;  // `never` when the bit cannot change
    uint64_t next_retrace_start(uint64_t after_ns) const;
    const VgaTiming& timing() const { return timing_; }

  private:
    uint64_t dots_at(uint64_t ns) const;    // dot clocks since the epoch, rounded down
    uint64_t time_of(uint64_t dots) const;  // first ns at which `dots` have elapsed

    VgaTiming timing_{};
    uint64_t epoch_ns_ = 0;
};

}  // namespace pc
