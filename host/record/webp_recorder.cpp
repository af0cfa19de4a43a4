#include "host/record/webp_recorder.hpp"

#include <unistd.h>
#include <webp/encode.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/picture/changed_area.hpp"
#include "host/record/argb_picture.hpp"
#include "host/record/webp_stream.hpp"

namespace host {
namespace {

// Frames start and last in whole milliseconds.
constexpr uint64_t ms_per_second = 1000;

// How hard the encoder works on each picture, chosen by measurement (record_bench): libwebp's
// method (0 to 6) and quality (0 to 100, for lossless pictures effort too). Pictures of a few
// colours (the 16-colour mode, the plots' rings) come out smaller with more effort, the fire's
// many colours with less; more method buys next to nothing at several times the time.
constexpr int effort_method = 1;
constexpr int few_colours = 16;
constexpr float few_colours_quality = 75;
constexpr float many_colours_quality = 25;

// The longest a frame can last (ANMF keeps milliseconds in 24 bits); a picture shown longer
// is followed by frames that change nothing.
constexpr uint64_t longest_frame_ms = 0xFFFFFF;

// Where `next` differs from `shown` (the same size), widened to even x and y as a frame's
// place must be; none where nothing differs.
FrameArea changed_area(const Argb& shown, const Argb& next) {
    const ChangedRectangle changed = changed_bounds(next.width, next.height, [&](int y) {
        const size_t line = static_cast<size_t>(y) * static_cast<size_t>(next.width);
        return [now = next.pixels.data() + line, before = shown.pixels.data() + line](int x) {
            return now[x] == before[x];
        };
    });
    if (changed.empty()) return {};
    const int left = changed.left & ~1, top = changed.top & ~1;
    return {left, top, changed.right - left, changed.bottom - top};
}

// A picture reaches the file once the next one shows how long it stayed, each with its start
// in whole milliseconds rounded from the emulated time, so the rounding never accumulates. A
// picture that starts in the same millisecond as the one before takes its place. The first is
// written whole; each after it only where it changed. A recording of one picture is a still
// WebP.
class WebpRecorder final : public Recorder {
  public:
    explicit WebpRecorder(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
        if (!WebPConfigInit(&config_)) throw std::bad_alloc();
        config_.lossless = 1;
        config_.exact = 1;
        config_.method = effort_method;
    }
    WebpRecorder(const WebpRecorder&) = delete;
    WebpRecorder& operator=(const WebpRecorder&) = delete;

    void deliver() override {
        if (finished_) file_->deliver();
    }

  private:
    // One WebP has one picture size: a picture of another is left out.
    bool show(const pc::Frame& frame, uint64_t at_ns) override {
        if (failed_) return false;
        return pending_.show(frame, at_ns, [&](const Argb& picture, uint64_t duration_ms) {
            guarded([&] { write_frame(picture, duration_ms); });
        });
    }

    void close(uint64_t end_ns) override {
        if (failed_) return;
        Argb& last = pending_.latest();
        // Nothing graphic was shown: a single black pixel keeps the file a valid picture.
        if (!pending_.started()) last = {1, 1, {0xFF000000}, 1};
        guarded([&] {
            if (stream_ == nullptr) {
                const std::string still = encoded(last.pixels.data(), last.width,
                                                  {0, 0, last.width, last.height}, last.colours);
                write_all(*file_, still);
            } else {
                // Every picture is shown for at least a millisecond.
                write_frame(last, pending_.lasts_until(end_ns));
                stream_->finish();
            }
            file_->commit();
        });
        finished_ = true;
    }

    // Runs `write`; a failure leaves nothing more to write.
    template <typename Write>
    void guarded(Write write) {
        failed_ = true;
        write();
        failed_ = false;
    }

    void write_frame(const Argb& picture, uint64_t duration_ms) {
        FrameArea area{0, 0, picture.width, picture.height};
        bool blend = false;
        std::string image;
        if (stream_ == nullptr) {
            stream_ = std::make_unique<WebpStream>(*file_, picture.width, picture.height);
            image = encoded(picture.pixels.data(), picture.width, area, picture.colours);
        } else {
            area = changed_area(canvas_, picture);
            if (area.width == 0) area = {0, 0, 1, 1};  // the picture shown before, again
            // Where more than half the area kept its colour, those pixels go transparent and the
            // frame is drawn over the one before, which packs them smaller; otherwise the area is
            // drawn again whole. (Encoding both and keeping the smaller was measured to cost 1.9
            // times the time for 0.15 % less.)
            kept_.assign(static_cast<size_t>(area.width) * area.height, 0);
            size_t kept = 0;
            for (int y = 0; y < area.height; ++y) {
                const size_t from = static_cast<size_t>(area.y + y) * picture.width + area.x;
                for (int x = 0; x < area.width; ++x) {
                    const uint32_t pixel = picture.pixels[from + x];
                    if (pixel != canvas_.pixels[from + x]) {
                        kept_[static_cast<size_t>(y) * area.width + x] = pixel;
                    } else {
                        ++kept;
                    }
                }
            }
            blend = 2 * kept > kept_.size();
            image = blend ? encoded(kept_.data(), area.width, {0, 0, area.width, area.height},
                                    picture.colours)
                          : encoded(picture.pixels.data(), picture.width, area, picture.colours);
        }
        stream_->frame(area, std::min(duration_ms, longest_frame_ms), blend, image);
        canvas_ = picture;
        // Shown longer than a frame can last: frames of one pixel as it is, for the rest.
        for (uint64_t left = duration_ms; left > longest_frame_ms;) {
            left -= longest_frame_ms;
            stream_->frame({0, 0, 1, 1}, std::min(left, longest_frame_ms), false,
                           encoded(picture.pixels.data(), picture.width, {0, 0, 1, 1}, 1));
        }
    }

    // `area` of the pixels at `pixels`, `stride` to a line, as a lossless WebP file; how hard
    // the encoder works depends on how many `colours` the picture shows.
    std::string encoded(const uint32_t* pixels, int stride, const FrameArea& area, int colours) {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) throw std::bad_alloc();
        picture.use_argb = 1;
        picture.width = area.width;
        picture.height = area.height;
        // The encoder reads the pixels it is given and copies what it keeps.
        picture.argb =
            const_cast<uint32_t*>(pixels) + static_cast<size_t>(area.y) * stride + area.x;
        picture.argb_stride = stride;
        WebPMemoryWriter memory;
        WebPMemoryWriterInit(&memory);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &memory;
        config_.quality = colours <= few_colours ? few_colours_quality : many_colours_quality;
        const bool done = WebPEncode(&config_, &picture) != 0;
        std::string image(reinterpret_cast<const char*>(memory.mem), memory.size);
        WebPMemoryWriterClear(&memory);
        WebPPictureFree(&picture);  // what the encoder may have added; the pixels stay ours
        if (!done) {
            file_->fail("the WebP encoder failed (error " + std::to_string(picture.error_code) +
                        ")");
        }
        return image;
    }

    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<WebpStream> stream_;  // from the first frame written on
    WebPConfig config_{};
    PendingPicture pending_{ms_per_second};
    Argb canvas_;                 // what the frames written so far show
    std::vector<uint32_t> kept_;  // a frame's area with what kept its colour transparent
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<Recorder> make_webp_recorder(std::unique_ptr<OutputFile> file) {
    return std::make_unique<WebpRecorder>(std::move(file));
}

}  // namespace host
