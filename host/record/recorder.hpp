#pragma once
// DOSVGA_RECORD: the emulated refreshes as an animated GIF.
#include <cstdint>
#include <memory>
#include <string>

#include "pc/frame.hpp"

namespace host {

class Recorder {
  public:
    // Prepares `path` as an OutputFile (nothing there changes until finish); throws
    // std::runtime_error with a clear message if it cannot be written.
    static std::unique_ptr<Recorder> open(const std::string& path);
    virtual ~Recorder() = default;
    // One refresh at emulated time `now_ns`; delays are derived from successive times.
    virtual void add_frame(const pc::Frame& frame, uint64_t now_ns) = 0;
    // Writes the last frame's delay (up to `end_ns`) and the trailer and puts the file in place;
    // throws on I/O error. After an add_frame that threw, there is nothing more to write: the
    // file at the path is left as it was.
    virtual void finish(uint64_t end_ns) = 0;
    // A finished recording for a pipe goes into it now (see OutputFile::deliver).
    virtual void deliver() = 0;
};

}  // namespace host
