#pragma once
// Centisecond bookkeeping for GIF delays: each delay is rounded against the whole elapsed time,
// so the rounding never accumulates and the delays add up to the emulated time.
#include <cstdint>

namespace host {

class GifClock {
  public:
    explicit GifClock(uint64_t origin_ns) : origin_ns_(origin_ns) {}
    // Centiseconds from the end of what was committed so far up to `ns`.
    uint64_t due_cs(uint64_t ns) const {
        const uint64_t elapsed = ns > origin_ns_ ? ns - origin_ns_ : 0;
        const uint64_t total = (elapsed + ns_per_cs / 2) / ns_per_cs;
        return total > committed_cs_ ? total - committed_cs_ : 0;
    }
    void commit(uint64_t cs) { committed_cs_ += cs; }

  private:
    static constexpr uint64_t ns_per_cs = 10'000'000;
    uint64_t origin_ns_;
    uint64_t committed_cs_ = 0;
};

}  // namespace host
