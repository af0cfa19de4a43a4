#pragma once
// The colour DAC: 256 entries of three 6-bit components, loaded and read back one component
// at a time through an auto-incrementing index, plus the pel mask applied to every pixel.
#include <array>
#include <cstdint>

#include "pc/frame.hpp"

namespace pc {

class Dac {
  public:
    void reset();
    void set_write_index(uint8_t index);  // 3C8h
    void set_read_index(uint8_t index);   // 3C7h
    void write_component(uint8_t value);  // 3C9h write: keeps the low six bits
    uint8_t read_component();             // 3C9h read
    uint8_t write_index() const { return write_index_; }
    uint8_t state() const { return reading_ ? 0x03 : 0x00; }  // 3C7h read
    void set_pel_mask(uint8_t mask) { pel_mask_ = mask; }
    uint8_t pel_mask() const { return pel_mask_; }

    const std::array<DacEntry, 256>& entries() const { return entries_; }

  private:
    std::array<DacEntry, 256> entries_{};
    uint8_t write_index_ = 0, read_index_ = 0;
    uint8_t component_ = 0;  // 0 red, 1 green, 2 blue of the entry in progress
    DacEntry pending_{};     // a write takes effect when its blue arrives
    bool reading_ = false;
    uint8_t pel_mask_ = 0xFF;
};

}  // namespace pc
