#pragma once
// Turns video memory into a frame of DAC indices the way the CRTC, sequencer, graphics
// controller, attribute controller and DAC registers say, whatever they hold.
#include <cstdint>

#include "pc/frame.hpp"
#include "pc/vga.hpp"

namespace pc {

// The cell conversions a scan may use: the fastest this processor has, or the portable ones
// alone, which make the same frames.
enum class Conversions : uint8_t { fastest, portable };

// `frame_number` drives the text cursor and character blink (every 16 and 32 refreshes).
void scan_out(const Vga& vga, uint64_t frame_number, Frame& out,
              Conversions conversions = Conversions::fastest);

}  // namespace pc
