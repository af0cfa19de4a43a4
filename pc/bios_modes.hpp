#pragma once
// The video BIOS's parameter table for the modes it sets: the standard VGA register values
// and the shape of each mode as the BIOS services need it.
#include <array>
#include <cstdint>

#include "pc/vga_registers.hpp"

namespace pc {

enum class ModeKind : uint8_t { text, planar16, linear256 };

struct VideoModeTable {
    uint8_t mode;
    ModeKind kind;
    uint16_t width, height;  // pixels (text modes: the character grid in pixels)
    uint8_t columns, rows, char_height;
    uint16_t segment;  // where the processor sees the mode's memory
    uint8_t misc_output;
    std::array<uint8_t, seq::count> seq;
    std::array<uint8_t, crtc::count> crtc;
    std::array<uint8_t, gc::count> gc;
    std::array<uint8_t, ac::count> ac;
};

// Null for a mode this BIOS does not know.
const VideoModeTable* find_video_mode(uint8_t mode);

}  // namespace pc
