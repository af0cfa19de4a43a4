#pragma once
// A refresh as a picture: double-scanned lines once, the DAC widened to 8-bit components, and
// the pixel aspect of a 4:3 screen.
#include "host/indexed_png.hpp"
#include "pc/frame.hpp"

namespace host {

// A 6-bit DAC component as 8 bits: c << 2 | c >> 4, so 63 becomes 255.
uint8_t widen_dac_component(uint8_t component);

IndexedImage frame_picture(const pc::Frame& frame);

}  // namespace host
