#pragma once
// The DAC contents the video BIOS loads at a mode set.
#include <array>

#include "pc/frame.hpp"

namespace pc {

// 256-colour modes: the 16 EGA colours, 16 greys, nine 24-entry hue rings, eight blacks.
const std::array<DacEntry, 256>& default_dac_256();
// 16-colour and text modes: the 64 colours of the EGA's 6-bit rgbRGB attribute values.
const std::array<DacEntry, 64>& default_dac_64();

}  // namespace pc
