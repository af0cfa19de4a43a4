#pragma once
// Drives the machine with operations decoded from arbitrary bytes: port writes and reads,
// memory accesses anywhere, BIOS and DOS calls, keys, clock moves and scan-outs. Shared by
// the randomized test and the fuzz target.
#include <cstddef>
#include <cstdint>

#include "pc/frame.hpp"
#include "pc/machine.hpp"

namespace pc {

class ByteSource {
  public:
    ByteSource(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    uint8_t byte() { return empty() ? 0 : data_[position_++]; }
    uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Runs operations until the bytes run out. False as soon as a scan-out produces a frame
// whose size does not fit its buffer.
bool exercise(Machine& machine, ByteSource& bytes, Frame& scratch);

}  // namespace pc
