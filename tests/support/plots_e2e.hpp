#pragma once
// What the plot programs' end-to-end tests share: a run with a key script and a shot, and the
// standard VGA colours the pictures are judged in.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "tests/support/harness.hpp"

namespace plots_e2e {

struct ShotRun {
    testsupport::RunResult result;
    testsupport::Picture shot;
};

// Runs the installed program headless with DOSVGA_KEYS = `keys` and reads its shot.
inline ShotRun run_with_shot(const std::string& program, const std::string& keys,
                             const std::string& leaf = "shot.png") {
    const std::string path = testsupport::temp_path(leaf);
    ShotRun run;
    run.result = testsupport::run_program(program, {{"DOSVGA_KEYS", keys}, {"DOSVGA_SHOT", path}});
    run.shot = testsupport::read_png(path);
    return run;
}

// A picture of the same size and palette as `like`, every pixel 0: what a cleared screen shows.
inline testsupport::Picture blank_like(const testsupport::Picture& like) {
    testsupport::Picture picture;
    static_cast<host::IndexedImage&>(picture) = like;
    std::fill(picture.pixels.begin(), picture.pixels.end(), uint8_t{0});
    return picture;
}

inline void set_pixel(testsupport::Picture& picture, int x, int y, uint8_t value) {
    picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                   static_cast<size_t>(x)] = value;
}

using Rgb = std::array<uint8_t, 3>;

// A 6-bit DAC component as the shot stores it.
constexpr uint8_t eight_bit(uint8_t six_bit) {
    return static_cast<uint8_t>((six_bit << 2) | (six_bit >> 4));
}

constexpr Rgb rgb6(uint8_t red, uint8_t green, uint8_t blue) {
    return {eight_bit(red), eight_bit(green), eight_bit(blue)};
}

// The 16 standard text/16-colour colours, black to white.
inline constexpr std::array<Rgb, 16> standard_colours{
    rgb6(0, 0, 0),    rgb6(0, 0, 42),   rgb6(0, 42, 0),   rgb6(0, 42, 42),
    rgb6(42, 0, 0),   rgb6(42, 0, 42),  rgb6(42, 21, 0),  rgb6(42, 42, 42),
    rgb6(21, 21, 21), rgb6(21, 21, 63), rgb6(21, 63, 21), rgb6(21, 63, 63),
    rgb6(63, 21, 21), rgb6(63, 21, 63), rgb6(63, 63, 21), rgb6(63, 63, 63)};

// Mode 12h's attribute palette: the DAC entry each of the 16 colours is sent to.
inline constexpr std::array<uint8_t, 16> mode12_dac_index{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace plots_e2e
