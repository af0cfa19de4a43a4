#pragma once
// A refresh's picture as the recorders that live in plugins compare and encode it: one
// 0xAARRGGBB word per pixel, its colours through the DAC, double-scanned lines shown once; and
// the picture such a recorder holds until the next one shows how long it stayed.
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/frame.hpp"

namespace host {

struct Argb {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int colours = 0;  // how many different ones it shows

    bool operator==(const Argb&) const = default;
};

// `frame`'s picture into `picture`, whose memory is reused.
void take_picture(const pc::Frame& frame, Argb& picture);

// The latest picture a recorder was shown, with its start in the recording's own units
// (milliseconds, ticks) from the first picture's, each start rounded from the emulated time so
// that the rounding never accumulates.
class PendingPicture {
  public:
    explicit PendingPicture(uint64_t units_per_second) : units_per_second_(units_per_second) {}

    // A refresh at `at_ns`; false when it changes nothing in the recording (the same picture as
    // the latest, or one of another size than the first). The latest picture is handed to
    // `write(picture, duration)` first (the picture may be moved from) unless it started in
    // the same unit, when the new one takes its place.
    template <typename Write>
    bool show(const pc::Frame& frame, uint64_t at_ns, Write write) {
        if (!started_) {
            origin_ns_ = at_ns;
            take_picture(frame, latest_);
            started_ = true;
            return true;
        }
        if (frame.width != latest_.width || frame.picture_height() != latest_.height) {
            return false;
        }
        take_picture(frame, next_);
        if (next_ == latest_) return false;  // an unchanged refresh shows the last one longer
        const uint64_t at = units_from_origin(at_ns);
        if (at > start_) {
            write(latest_, at - start_);
            start_ = at;
        }
        std::swap(latest_, next_);
        return true;
    }

    bool started() const { return started_; }
    // The latest picture, and when it started; before the first, what a recording of no
    // picture should show may be put here.
    Argb& latest() { return latest_; }
    uint64_t start() const { return start_; }
    // How long the latest picture lasts until `end_ns`: at least one unit.
    uint64_t lasts_until(uint64_t end_ns) const {
        const uint64_t end = units_from_origin(end_ns);
        return end > start_ ? end - start_ : 1;
    }

  private:
    uint64_t units_from_origin(uint64_t ns) const {
        constexpr uint64_t ns_per_second = 1'000'000'000;
        const uint64_t elapsed = ns > origin_ns_ ? ns - origin_ns_ : 0;
        return (elapsed * units_per_second_ + ns_per_second / 2) / ns_per_second;
    }

    uint64_t units_per_second_;
    bool started_ = false;
    uint64_t origin_ns_ = 0;
    Argb latest_;  // how long it shows is not known yet
    uint64_t start_ = 0;
    Argb next_;  // the refresh just reported, until it is known to differ from latest_
};

}  // namespace host
