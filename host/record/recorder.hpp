#pragma once
// DOSVGA_RECORD: the emulated refreshes as an animated GIF.
#include <cstdint>
#include <memory>
#include <string>

#include "pc/frame.hpp"

namespace host {

class Recorder {
  public:
    // Opens `path` for writing; throws std::runtime_error with a clear message if it cannot.
    static std::unique_ptr<Recorder> open(const std::string& path);
    virtual ~Recorder() = default;
    // One refresh at emulated time `now_ns`; delays are derived from successive times.
    virtual void add_frame(const pc::Frame& frame, uint64_t now_ns) = 0;
    // Writes the last frame's delay (up to `end_ns`) and the trailer; throws on I/O error.
    virtual void finish(uint64_t end_ns) = 0;
};

}  // namespace host
