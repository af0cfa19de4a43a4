#pragma once
// A refresh as a picture: double-scanned lines once, the DAC widened to 8-bit components, and
// the pixel aspect of a 4:3 screen.
#include "host/indexed_png.hpp"
#include "pc/frame.hpp"

namespace host {

IndexedImage frame_picture(const pc::Frame& frame);

}  // namespace host
