#pragma once
// DOSVGA_RECORD: the emulated refreshes as an animation, a GIF or a WebP, or as a video, an
// MP4, as the path's name ends. Every recording ends with the run's last picture, the one
// DOSVGA_SHOT writes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/frame.hpp"

namespace host {

// What DOSVGA_RECORD writes, by how the name ends (.gif, .webp, .mp4).
enum class RecordFormat : uint8_t { gif, webp, mp4 };

// How a recording's file name ends: ".gif", ".webp", ".mp4".
const char* record_ending(RecordFormat format);

class Recorder {
  public:
    // Prepares `path` as an OutputFile (nothing there changes until finish); throws
    // std::runtime_error with a clear message if it cannot be written, or for a WebP or an MP4
    // if the library that writes it cannot be loaded.
    static std::unique_ptr<Recorder> open(const std::string& path, RecordFormat format);
    // A recording the user asked for with a key: dosvga-001.webp, ... in the working
    // directory (one past the highest number of its kind there), named once complete; throws
    // as open() does.
    static std::unique_ptr<Recorder> open_numbered(RecordFormat format);
    virtual ~Recorder() = default;
    // One refresh at emulated time `now_ns`; delays are derived from successive times. Only
    // refreshes in a graphics mode are recorded.
    void add_frame(const pc::Frame& frame, uint64_t now_ns) {
        if (refreshed_ && now_ns > last_refresh_ns_) refresh_period_ns_ = now_ns - last_refresh_ns_;
        refreshed_ = true;
        last_refresh_ns_ = now_ns;
        if (frame.graphics) show(frame, now_ns);
    }
    // The program ended at `end_ns`, its last graphics picture `last_picture` (null when it
    // never showed one). A last picture unlike the last refresh (the program drew after it, as
    // the fire's final step or the error line are drawn) comes at the next refresh, as a
    // screen would show it, and stays for one refresh. Then writes the trailer and puts the
    // file in place; throws on I/O error. After an add_frame that threw, there is nothing more
    // to write: the file at the path is left as it was.
    void finish(uint64_t end_ns, const pc::Frame* last_picture) {
        const uint64_t period_ns =
            refresh_period_ns_ != 0 ? refresh_period_ns_ : default_refresh_period_ns;
        const uint64_t at_ns = refreshed_ ? std::max(end_ns, last_refresh_ns_ + period_ns) : end_ns;
        if (last_picture != nullptr && show(*last_picture, at_ns)) {
            close(at_ns + period_ns);
        } else {
            close(end_ns);
        }
    }
    // A finished recording for a pipe goes into it now (see OutputFile::deliver).
    virtual void deliver() = 0;

  protected:
    // The page's recorder lives in a module of its own, handed these two steps as the
    // program's module takes them (host/web/page_recorder.cpp).
    friend struct RecorderSteps;

    // A graphics picture shown from `at_ns` on; false when nothing changes in the recording
    // (the same picture as the one before, or one of another size than the first).
    virtual bool show(const pc::Frame& frame, uint64_t at_ns) = 0;
    // The picture shown last stays until `end_ns`; the file is completed and put in place.
    virtual void close(uint64_t end_ns) = 0;

  private:
    // Until two refreshes have shown the rate: about 70 Hz.
    static constexpr uint64_t default_refresh_period_ns = 14'268'000;

    uint64_t last_refresh_ns_ = 0;
    uint64_t refresh_period_ns_ = 0;
    bool refreshed_ = false;
};

}  // namespace host
