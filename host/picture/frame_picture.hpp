#pragma once
// A refresh as a picture: double-scanned lines once, the DAC widened to 8-bit components, and
// the pixel aspect of a 4:3 screen.
#include "host/picture/indexed_png.hpp"
#include "pc/frame.hpp"

namespace host {

IndexedImage frame_picture(const pc::Frame& frame);

// The picture as people see it on a 4:3 screen, to share (the window's Ctrl+F5, the page's
// Picture link): each pixel a block of square ones, so 320 x 200 becomes 1600 x 1200 (5 x 6 a
// pixel) and 640 x 480 stays as it is. The same indices and palette; pHYs 1 : 1.
IndexedImage picture_to_share(const pc::Frame& frame);

}  // namespace host
