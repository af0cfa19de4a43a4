#pragma once
// Output to a terminal that may not be read (a stalled connection, a pane nobody reads): bytes go
// out only as fast as the terminal takes them, and what it cannot take yet waits here, in order,
// for the next try. Whatever is added is sent whole, before anything added after it, so an
// escape sequence or a glyph is never cut off.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/files/bounded_write.hpp"

namespace host {

class PendingOutput {
  public:
    // Writes to `fd`, which must not block (O_NONBLOCK); -1: nowhere yet.
    explicit PendingOutput(int fd = -1) : fd_(fd) {}

    int fd() const { return fd_; }
    // Nothing waits to be written.
    bool empty() const { return sent_ == bytes_.size(); }
    void add(std::string_view bytes) { bytes_.append(bytes); }
    // Writes what the terminal takes now; true once nothing is left. A terminal that fails
    // otherwise than by being full has gone: what waited for it is dropped.
    bool try_flush() { return flush_within(std::chrono::milliseconds(0)); }
    // The same, waiting up to `wait` for the terminal to take everything; what it has not taken
    // by then is still pending.
    bool flush_within(std::chrono::milliseconds wait);

  private:
    int fd_;
    std::string bytes_;
    size_t sent_ = 0;  // of bytes_
};

}  // namespace host
