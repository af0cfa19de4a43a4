#include "pc/vga_timing.hpp"

#include <algorithm>

namespace pc {

namespace {

__extension__ typedef unsigned __int128 Wide;
constexpr uint64_t ns_per_second = 1'000'000'000;
constexpr uint64_t clock_25mhz = 25'175'000, clock_28mhz = 28'322'000;

}  // namespace

VgaTiming VgaTiming::from(const VgaRegisters& regs) {
    VgaTiming t;
    t.clock_hz = regs.misc().clock_28mhz() ? clock_28mhz : clock_25mhz;
    const seq::ClockingMode clocking = regs.seq_clocking_mode();
    const auto dots_per_char =
        static_cast<uint32_t>(clocking.dots_per_char() * (clocking.half_dot_clock() ? 2 : 1));
    t.dots_per_line = (regs.crtc[crtc::horizontal_total] + 5u) * dots_per_char;
    t.display_dots = (regs.crtc[crtc::horizontal_display_end] + 1u) * dots_per_char;

    const uint32_t line_scale = regs.crtc_mode_control().line_divide_by_2() ? 2u : 1u;
    t.lines = (regs.vertical_total() + 2u) * line_scale;
    t.display_lines = (regs.vertical_display_end() + 1u) * line_scale;
    const uint32_t start = regs.vertical_retrace_start();
    uint32_t length = (regs.crtc_retrace_end().end_low_bits() - (start & 0x0Fu)) & 0x0Fu;
    if (length == 0) length = 16;
    t.retrace_start = std::min(start * line_scale, t.lines);
    t.retrace_end = std::min((start + length) * line_scale, t.lines);
    return t;
}

uint64_t VgaTiming::frame_ns() const {
    return static_cast<uint64_t>((Wide{frame_dots()} * ns_per_second + clock_hz / 2) / clock_hz);
}

void VgaClock::retime(const VgaTiming& timing, uint64_t epoch_ns) {
    timing_ = timing;
    epoch_ns_ = epoch_ns;
}

uint64_t VgaClock::dots_at(uint64_t ns) const {
    const uint64_t elapsed = ns > epoch_ns_ ? ns - epoch_ns_ : 0;
    return static_cast<uint64_t>(Wide{elapsed} * timing_.clock_hz / ns_per_second);
}

uint64_t VgaClock::time_of(uint64_t dots) const {
    const Wide scaled = Wide{dots} * ns_per_second;
    const Wide ns = (scaled + timing_.clock_hz - 1) / timing_.clock_hz + epoch_ns_;
    return ns > Wide{never} ? never : static_cast<uint64_t>(ns);
}

uint8_t VgaClock::status_bits(uint64_t now_ns) const {
    const uint64_t position = dots_at(now_ns) % timing_.frame_dots();
    const uint64_t line = position / timing_.dots_per_line;
    const uint64_t dot = position % timing_.dots_per_line;
    uint8_t bits = 0;
    if (dot >= timing_.display_dots || line >= timing_.display_lines) bits |= display_inactive;
    if (line >= timing_.retrace_start && line < timing_.retrace_end) bits |= vertical_retrace;
    return bits;
}

uint64_t VgaClock::next_retrace_edge(uint64_t now_ns) const {
    if (!timing_.has_retrace_edges()) return never;
    const uint64_t dots = dots_at(now_ns);
    const uint64_t frame = timing_.frame_dots();
    const uint64_t frame_start = dots - dots % frame;
    const uint64_t line = (dots - frame_start) / timing_.dots_per_line;
    uint64_t edge_line = timing_.retrace_start;
    if (line >= timing_.retrace_start && line < timing_.retrace_end) {
        edge_line = timing_.retrace_end;
    } else if (line >= timing_.retrace_end) {
        edge_line += timing_.lines;
    }
    return time_of(frame_start + edge_line * timing_.dots_per_line);
}

uint64_t VgaClock::next_retrace_start(uint64_t after_ns) const {
    if (!timing_.has_retrace_edges()) return never;
    const uint64_t dots = dots_at(after_ns);
    const uint64_t frame = timing_.frame_dots();
    uint64_t start = dots - dots % frame + uint64_t{timing_.retrace_start} * timing_.dots_per_line;
    if (start <= dots) start += frame;
    return time_of(start);
}

}  // namespace pc
