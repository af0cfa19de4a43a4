#include "host/record/webp_recorder.hpp"

#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

// A picture as the encoder takes it: one 0xAARRGGBB word per pixel, lines shown once.
struct Argb {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int colours = 0;  // how many different ones it shows

    bool operator==(const Argb&) const = default;
};

void take_picture(const pc::Frame& frame, Argb& picture) {
    picture.width = frame.width;
    picture.height = frame.picture_height();
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000 | pc::rgb888(frame.dac[i]);
    std::array<bool, 256> used{};
    uint32_t* out = picture.pixels.data();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t index = frame.picture_at(x, y);
            used[index] = true;
            *out++ = colours[index];
        }
    }
    std::vector<uint32_t> shown;
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i]) shown.push_back(colours[i]);
    }
    std::sort(shown.begin(), shown.end());
    picture.colours = static_cast<int>(std::unique(shown.begin(), shown.end()) - shown.begin());
}

constexpr uint64_t ns_per_ms = 1'000'000;

// How hard the encoder works on each picture, chosen by measurement (record_bench): libwebp's
// method (0 to 6) and quality (0 to 100, for lossless pictures effort too). Pictures of a few
// colours (the 16-colour mode, the plots' rings) come out smaller with more effort, the fire's
// many colours with less; more method buys next to nothing at several times the time.
constexpr int effort_method = 1;
constexpr int few_colours = 16;
constexpr float few_colours_quality = 75;
constexpr float many_colours_quality = 25;

// The whole file as the encoder assembles it.
struct Assembled {
    WebPData data{};
    Assembled() { WebPDataInit(&data); }
    ~Assembled() { WebPDataClear(&data); }
    Assembled(const Assembled&) = delete;
    Assembled& operator=(const Assembled&) = delete;
};

// A picture reaches the encoder once the next one shows how long it stayed: the encoder takes
// each with its start, in whole milliseconds rounded from the emulated time, so the rounding
// never accumulates. A picture that starts in the same millisecond as the one before takes its
// place.
class WebpRecorder final : public Recorder {
  public:
    explicit WebpRecorder(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
    ~WebpRecorder() override {
        if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
    }
    WebpRecorder(const WebpRecorder&) = delete;
    WebpRecorder& operator=(const WebpRecorder&) = delete;

    void deliver() override {
        if (finished_) file_->deliver();
    }

  private:
    bool show(const pc::Frame& frame, uint64_t at_ns) override {
        if (failed_) return false;
        if (encoder_ == nullptr) {
            origin_ns_ = at_ns;
            take_picture(frame, pending_);
            open_encoder();
            return true;
        }
        if (frame.width != pending_.width || frame.picture_height() != pending_.height) {
            return false;  // one WebP has one picture size
        }
        take_picture(frame, next_);
        if (next_ == pending_) return false;  // an unchanged refresh shows the last one longer
        const uint64_t at_ms = ms_from_origin(at_ns);
        if (at_ms > pending_ms_) {
            add(pending_, pending_ms_);
            pending_ms_ = at_ms;
        }
        std::swap(pending_, next_);
        return true;
    }

    void close(uint64_t end_ns) override {
        if (failed_) return;
        if (encoder_ == nullptr) {
            // Nothing graphic was shown: a single black pixel keeps the file a valid picture.
            pending_ = {1, 1, {0xFF000000}};
            open_encoder();
        }
        add(pending_, pending_ms_);
        // Every picture is shown for at least a millisecond.
        const uint64_t end_ms = std::max(ms_from_origin(end_ns), pending_ms_ + 1);
        if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end_ms), nullptr))
            fail_encoding();
        Assembled file;
        const bool assembled = WebPAnimEncoderAssemble(encoder_, &file.data) != 0;
        WebPAnimEncoderDelete(std::exchange(encoder_, nullptr));
        failed_ = true;  // until it is in place
        if (!assembled) file_->fail("the WebP encoder could not assemble the animation");
        write_all(file.data);
        file_->commit();
        failed_ = false;
        finished_ = true;
    }

    uint64_t ms_from_origin(uint64_t ns) const {
        const uint64_t elapsed = ns > origin_ns_ ? ns - origin_ns_ : 0;
        return (elapsed + ns_per_ms / 2) / ns_per_ms;
    }

    void open_encoder() {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) throw std::bad_alloc();
        options.anim_params.loop_count = 0;  // play in a loop, as a browser shows a recording
        options.kmax = 0;                    // no key frames: each picture is only what changed
        options.allow_mixed = 0;
        encoder_ = WebPAnimEncoderNew(pending_.width, pending_.height, &options);
        if (encoder_ == nullptr) throw std::bad_alloc();
        if (!WebPConfigInit(&config_)) throw std::bad_alloc();
        config_.lossless = 1;
        config_.exact = 1;
        config_.method = effort_method;
        if (!WebPPictureInit(&picture_)) throw std::bad_alloc();
        picture_.use_argb = 1;
        picture_.width = pending_.width;
        picture_.height = pending_.height;
        picture_.argb_stride = pending_.width;
    }

    void add(Argb& argb, uint64_t at_ms) {
        // The encoder reads the pixels it is given and copies what it keeps.
        picture_.argb = argb.pixels.data();
        config_.quality = argb.colours <= few_colours ? few_colours_quality : many_colours_quality;
        if (!WebPAnimEncoderAdd(encoder_, &picture_, static_cast<int>(at_ms), &config_)) {
            fail_encoding();
        }
    }

    [[noreturn]] void fail_encoding() {
        failed_ = true;
        file_->fail(std::string("the WebP encoder failed: ") + WebPAnimEncoderGetError(encoder_));
    }

    void write_all(const WebPData& data) {
        const uint8_t* bytes = data.bytes;
        size_t left = data.size;
        while (left > 0) {
            const ssize_t written = ::write(file_->fd(), bytes, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                file_->fail(written < 0 ? std::strerror(errno) : "nothing written");
            }
            bytes += written;
            left -= static_cast<size_t>(written);
        }
    }

    std::unique_ptr<OutputFile> file_;
    WebPAnimEncoder* encoder_ = nullptr;
    WebPConfig config_{};
    WebPPicture picture_{};
    uint64_t origin_ns_ = 0;
    Argb pending_;  // the latest picture; how long it shows is not known yet
    uint64_t pending_ms_ = 0;
    Argb next_;  // the refresh just reported, until it is known to differ from pending_
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<Recorder> make_webp_recorder(std::unique_ptr<OutputFile> file) {
    return std::make_unique<WebpRecorder>(std::move(file));
}

}  // namespace host
