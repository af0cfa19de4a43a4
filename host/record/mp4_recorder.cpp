#include "host/record/mp4_recorder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/record/argb_picture.hpp"

namespace host {
namespace {

// The video's clock: MP4's usual 90 kHz, far finer than a refresh.
constexpr int ticks_per_second = 90'000;
constexpr AVRational time_base{1, ticks_per_second};

// How the encoder works, chosen by measurement (tests/record_mp4_e2e_test): x264's preset, and
// the constant quantizer that keeps every frame's luma of firead, mandala and sinetrail within
// 45 dB of the exact enlargement's with some 4 dB to spare (quantizer 26 leaves 2.8 dB, 30 none).
// For a minute of firead "veryfast" writes 48 MB in 78 s of processor time, "ultrafast" 73 MB
// in 38 s, "superfast" 50 MB in 62 s, "faster" 53 MB in 98 s. No B-frames, so that each
// frame's time is its own.
constexpr char preset[] = "veryfast";
constexpr char quantizer[] = "24";

// Pictures waiting for the encoder, at most: a second of refreshes (18 MB at 320 x 200). A run
// that shows them faster than the encoder takes them waits for it beyond that.
constexpr size_t most_waiting = 70;

// The shortest video that players show: at least 960 lines.
constexpr int least_lines = 960;
// The fastest the VGA refreshes (modes 13h and 03h): the rate the stream's level is chosen for,
// which no frame comes faster than.
constexpr AVRational fastest_refresh{70, 1};

// BT.709 with video levels (luma 16 to 235, chroma 16 to 240), as the stream is tagged.
constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;

struct Yuv {
    std::vector<uint8_t> luma;               // one a picture pixel
    std::vector<float> blue_diff, red_diff;  // Cb and Cr less 128, unrounded
};

void to_yuv(const Argb& picture, Yuv& yuv) {
    const size_t count = picture.pixels.size();
    yuv.luma.resize(count);
    yuv.blue_diff.resize(count);
    yuv.red_diff.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = picture.pixels[i];
        const double r = (pixel >> 16 & 0xFF) / 255.0, g = (pixel >> 8 & 0xFF) / 255.0,
                     b = (pixel & 0xFF) / 255.0;
        const double y = kr * r + kg * g + kb * b;
        yuv.luma[i] = static_cast<uint8_t>(std::lround(16 + 219 * y));
        yuv.blue_diff[i] = static_cast<float>(224 * (b - y) / (2 * (1 - kb)));
        yuv.red_diff[i] = static_cast<float>(224 * (r - y) / (2 * (1 - kr)));
    }
}

uint8_t chroma(float sum_of_four) {
    return static_cast<uint8_t>(std::clamp(std::lround(128 + sum_of_four / 4), 16L, 240L));
}

[[noreturn]] void failed(const OutputFile& file, const std::string& what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    file.fail(what + ": " + text);
}

// The stream written as the run goes: a picture reaches the encoder once the next one shows
// how long it stayed, so that every frame's duration is known, the last one's too. A picture
// that starts in the same tick as the one before takes its place; one of another size than the
// first is left out, as the WebP's are. The pictures are enlarged, encoded and written by a
// thread of the recorder's own, so that a run shown as it happens is not held up by them; the
// first failure there is thrown at the next picture, or at the end.
class Mp4Recorder final : public Recorder {
  public:
    explicit Mp4Recorder(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
    Mp4Recorder(const Mp4Recorder&) = delete;
    Mp4Recorder& operator=(const Mp4Recorder&) = delete;
    ~Mp4Recorder() override {
        {
            const std::lock_guard lock(mutex_);
            jobs_.clear();
            closing_ = true;
        }
        work_.notify_one();
        if (worker_.joinable()) worker_.join();
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&encoder_);
        if (io_ != nullptr) av_freep(&io_->buffer);
        avio_context_free(&io_);
        avformat_free_context(muxer_);
    }

    void deliver() override {
        if (finished_) file_->deliver();
    }

  private:
    bool show(const pc::Frame& frame, uint64_t at_ns) override {
        if (failed_) return false;
        const uint64_t start = pending_.start();
        return pending_.show(frame, at_ns, [&](Argb& picture, uint64_t duration) {
            guarded([&] { submit(std::move(picture), start, duration); });
        });
    }

    void close(uint64_t end_ns) override {
        if (failed_) return;
        Argb& last = pending_.latest();
        // Nothing graphic was shown: a black 4:3 picture keeps the file a video.
        if (!pending_.started()) last = {4, 3, std::vector<uint32_t>(12, 0xFF000000), 1};
        guarded([&] {
            submit(std::move(last), pending_.start(), pending_.lasts_until(end_ns));
            finish_encoding();
            check(avcodec_send_frame(encoder_, nullptr), "the H.264 encoder failed");
            drain();
            check(av_write_trailer(muxer_), "the MP4 could not be completed");
            file_->commit();
        });
        finished_ = true;
    }

    // `picture` shown from tick `at` for `duration` ticks, for the encoding thread; throws what
    // failed there.
    void submit(Argb picture, uint64_t at, uint64_t duration) {
        std::unique_lock lock(mutex_);
        if (!worker_.joinable()) worker_ = std::thread([this] { encode_waiting(); });
        room_.wait(lock, [&] { return jobs_.size() < most_waiting || error_; });
        if (error_) std::rethrow_exception(error_);
        jobs_.push_back(
            {std::move(picture), static_cast<int64_t>(at), static_cast<int64_t>(duration)});
        work_.notify_one();
    }

    // Once every picture submitted is encoded, the encoding thread ends; throws what failed
    // there.
    void finish_encoding() {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        work_.notify_one();
        if (worker_.joinable()) worker_.join();
        if (error_) std::rethrow_exception(error_);
    }

    // The encoding thread: the pictures in turn, until the end or the first failure.
    void encode_waiting() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return !jobs_.empty() || closing_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            room_.notify_one();
            try {
                encode(job.picture, job.at, job.duration);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                error_ = std::current_exception();
                jobs_.clear();
                room_.notify_all();
                return;
            }
        }
    }

    // Runs `write`; a failure leaves nothing more to write.
    template <typename Write>
    void guarded(Write write) {
        failed_ = true;
        write();
        failed_ = false;
    }

    // A failed write is told by what the system said; anything else by FFmpeg's words.
    void check(int code, const std::string& what) const {
        if (code >= 0) return;
        if (write_error_ != 0) file_->fail(std::strerror(write_error_));
        failed(*file_, what, code);
    }

    void open(int width, int height) {
        // What goes wrong is told in the recorder's own line, never by the libraries' logs.
        av_log_set_level(AV_LOG_QUIET);
        const VideoBlocks blocks = video_blocks(width, height);
        blocks_ = blocks;
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr) file_->fail("FFmpeg's libavcodec has no H.264 encoder (libx264)");
        check(avformat_alloc_output_context2(&muxer_, nullptr, "mp4", nullptr),
              "FFmpeg cannot write MP4");
        constexpr int buffer_size = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(buffer_size));
        io_ = avio_alloc_context(buffer, buffer_size, 1, this, nullptr, &write_out, &seek);
        if (io_ == nullptr) {
            av_free(buffer);
            file_->fail("out of memory");
        }
        muxer_->pb = io_;
        muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVStream* stream = avformat_new_stream(muxer_, nullptr);
        encoder_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (stream == nullptr || encoder_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
            file_->fail("out of memory");
        }
        encoder_->width = width * blocks.across;
        encoder_->height = height * blocks.down;
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder_->time_base = time_base;
        encoder_->framerate = fastest_refresh;
        encoder_->max_b_frames = 0;
        encoder_->color_range = AVCOL_RANGE_MPEG;
        encoder_->colorspace = AVCOL_SPC_BT709;
        encoder_->color_primaries = AVCOL_PRI_BT709;
        encoder_->color_trc = AVCOL_TRC_BT709;
        encoder_->thread_count = 0;  // as many as the machine has cores
        if ((muxer_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        av_opt_set(encoder_->priv_data, "preset", preset, 0);
        av_opt_set(encoder_->priv_data, "qp", quantizer, 0);
        check(avcodec_open2(encoder_, codec, nullptr), "the H.264 encoder cannot start");
        check(avcodec_parameters_from_context(stream->codecpar, encoder_), "FFmpeg failed");
        stream->time_base = time_base;
        check(avformat_write_header(muxer_, nullptr), "cannot start the MP4");
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = encoder_->width;
        frame_->height = encoder_->height;
        check(av_frame_get_buffer(frame_, 0), "out of memory");
    }

    // `picture` shown from tick `at` for `duration` ticks.
    void encode(const Argb& picture, int64_t at, int64_t duration) {
        if (encoder_ == nullptr) open(picture.width, picture.height);
        check(av_frame_make_writable(frame_), "out of memory");
        enlarge(picture);
        frame_->pts = at;
        durations_[at] = duration;
        check(avcodec_send_frame(encoder_, frame_), "the H.264 encoder failed");
        drain();
    }

    // The picture into the frame's planes, each pixel a block: luma for every screen pixel,
    // chroma for every two by two from the mean of the pixels they show.
    void enlarge(const Argb& picture) {
        to_yuv(picture, yuv_);
        const int width = frame_->width, height = frame_->height;
        std::vector<int>& from = column_from_;
        from.resize(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) from[static_cast<size_t>(x)] = x / blocks_.across;
        for (int y = 0; y < height; ++y) {
            uint8_t* line = frame_->data[0] + static_cast<ptrdiff_t>(y) * frame_->linesize[0];
            if (y % blocks_.down != 0) {
                std::memcpy(line, line - frame_->linesize[0], static_cast<size_t>(width));
                continue;
            }
            const uint8_t* row = yuv_.luma.data() + static_cast<size_t>(y / blocks_.down) *
                                                        static_cast<size_t>(picture.width);
            for (int x = 0; x < width; ++x) line[x] = row[from[static_cast<size_t>(x)]];
        }
        for (int y = 0; y < height / 2; ++y) {
            const size_t top = static_cast<size_t>(2 * y / blocks_.down) * picture.width;
            const size_t bottom = static_cast<size_t>((2 * y + 1) / blocks_.down) * picture.width;
            uint8_t* cb = frame_->data[1] + static_cast<ptrdiff_t>(y) * frame_->linesize[1];
            uint8_t* cr = frame_->data[2] + static_cast<ptrdiff_t>(y) * frame_->linesize[2];
            for (int x = 0; x < width / 2; ++x) {
                const size_t left = static_cast<size_t>(from[static_cast<size_t>(2 * x)]);
                const size_t right = static_cast<size_t>(from[static_cast<size_t>(2 * x + 1)]);
                const auto sum = [&](const std::vector<float>& plane) {
                    return plane[top + left] + plane[top + right] + plane[bottom + left] +
                           plane[bottom + right];
                };
                cb[x] = chroma(sum(yuv_.blue_diff));
                cr[x] = chroma(sum(yuv_.red_diff));
            }
        }
    }

    // What the encoder has ready goes into the file, each packet lasting as its picture did.
    void drain() {
        for (;;) {
            const int got = avcodec_receive_packet(encoder_, packet_);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "the H.264 encoder failed");
            const auto duration = durations_.find(packet_->pts);
            if (duration != durations_.end()) {
                packet_->duration = duration->second;
                durations_.erase(duration);
            }
            packet_->stream_index = 0;
            av_packet_rescale_ts(packet_, time_base, muxer_->streams[0]->time_base);
            check(av_interleaved_write_frame(muxer_, packet_), "cannot write the MP4");
        }
    }

    static int write_out(void* opaque, uint8_t* bytes, int size) {
        auto* self = static_cast<Mp4Recorder*>(opaque);
        for (int done = 0; done < size;) {
            const ssize_t written =
                ::write(self->file_->fd(), bytes + done, static_cast<size_t>(size - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                self->write_error_ = written < 0 ? errno : ENOSPC;
                return AVERROR(self->write_error_);
            }
            done += static_cast<int>(written);
        }
        return size;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        const int fd = static_cast<Mp4Recorder*>(opaque)->file_->fd();
        if ((whence & AVSEEK_SIZE) != 0) {
            struct stat status {};
            return fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
        }
        const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
    }

    struct Job {
        Argb picture;
        int64_t at = 0, duration = 0;
    };

    std::unique_ptr<OutputFile> file_;
    // Shared with the encoding thread.
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    std::exception_ptr error_;
    std::thread worker_;
    // The encoding thread's own until it ends.
    AVFormatContext* muxer_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    VideoBlocks blocks_;
    std::map<int64_t, int64_t> durations_;  // of the pictures sent, by their start
    int write_error_ = 0;
    Yuv yuv_;
    std::vector<int> column_from_;  // the picture's column for each of the video's
    // The run's.
    PendingPicture pending_{ticks_per_second};
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace

VideoBlocks video_blocks(int width, int height) {
    // Across : down = 4 height : 3 width, in the smallest whole numbers.
    const int common = std::gcd(4 * height, 3 * width);
    const int across = 4 * height / common, down = 3 * width / common;
    int times = 1;
    while (height * down * times < least_lines || (width * across * times) % 2 != 0 ||
           (height * down * times) % 2 != 0) {
        ++times;
    }
    return {across * times, down * times};
}

std::unique_ptr<Recorder> make_mp4_recorder(std::unique_ptr<OutputFile> file) {
    return std::make_unique<Mp4Recorder>(std::move(file));
}

}  // namespace host
