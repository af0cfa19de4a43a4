#pragma once
// The advertisement's frame loop and what it runs on: the start-up into the 80 x 50 block
// display with the fire palette, one frame per retrace (scroll, fire, compose, upload) and the
// exit back to text mode.
#include <cstdint>

#include "firead/scroller.hpp"

namespace firead {

// The main routine's locals that live from frame to frame.
struct FrameLoopState {
    ScrollState scroll;
    uint16_t frame_parity;  // the fire advances when it is 1, on frames 2, 4, 6, ...
};

void setup_block_display();  // from mode 13h; leaves interrupts disabled
void upload_show_grid();     // ShowGrid low bytes to video memory 0-3,999
// One frame after its Esc test: scroll, fire, compose, wait for the retrace, upload.
void run_frame(FrameLoopState& loop);
// Runs until the key port holds Esc's make code; returns in text mode, interrupts enabled.
void main_routine();

}  // namespace firead
