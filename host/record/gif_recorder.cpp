#include "host/record/gif_recorder.hpp"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/files/output_file.hpp"
#include "host/picture/frame_picture.hpp"
#include "host/record/gif_clock.hpp"
#include "host/record/gif_patch.hpp"

namespace host {
namespace {

// Browsers show shorter delays as a tenth of a second, so nothing shorter is ever written.
constexpr uint64_t min_delay_cs = 2;
constexpr uint64_t max_delay_cs = 65535;  // the field is 16 bits; longer holds repeat the frame

// A refresh as the shot shows it, with the colours as giflib takes them.
struct Picture {
    IndexedImage image;
    GifColours colours{};

    bool same_size(const pc::Frame& frame) const {
        return image.width == frame.width && image.height == frame.picture_height();
    }
};

void take_picture(const pc::Frame& frame, Picture& picture) {
    picture.image = frame_picture(frame);
    for (size_t i = 0; i < picture.colours.size(); ++i) {
        const auto& [red, green, blue] = picture.image.palette[i];
        picture.colours[i] = {red, green, blue};
    }
}

bool same_colours(const GifColours& a, const GifColours& b) {
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](const GifColorType& x, const GifColorType& y) {
                          return x.Red == y.Red && x.Green == y.Green && x.Blue == y.Blue;
                      });
}

// GIF's pixel aspect byte: (width / height of a pixel) * 64 - 15; 0 says square.
GifByteType aspect_byte(const IndexedImage& image) {
    if (image.phys_x == image.phys_y) return 0;
    const double ratio = static_cast<double>(image.phys_y) / image.phys_x;
    return static_cast<GifByteType>(ratio * 64.0 - 15.0 + 0.5);
}

class ColourMap {
  public:
    explicit ColourMap(const std::vector<GifColorType>& colours)
        : map_(GifMakeMapObject(static_cast<int>(colours.size()), colours.data())) {
        if (map_ == nullptr) throw std::bad_alloc();
    }
    ~ColourMap() { GifFreeMapObject(map_); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
    ColorMapObject* get() const { return map_; }

  private:
    ColorMapObject* map_;
};

// Refreshes arrive with their emulated times; a frame is written once the next one shows how
// long it stayed. One committed frame is held back so that a refresh closer than the shortest
// delay to the end can still be merged into it.
class GifRecorder final : public Recorder {
  public:
    GifRecorder(GifFileType* gif, std::unique_ptr<OutputFile> file)
        : gif_(gif), file_(std::move(file)) {}
    ~GifRecorder() override {
        if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    }

    bool show(const pc::Frame& frame, uint64_t at_ns) override {
        if (gif_ == nullptr) return false;
        if (!clock_) {
            clock_.emplace(at_ns);
            take_picture(frame, pending_);
            return true;
        }
        if (!pending_.same_size(frame)) return false;  // one GIF has one picture size
        take_picture(frame, next_);
        // An unchanged refresh only shows the latest one longer.
        if (next_.image.pixels == pending_.image.pixels &&
            same_colours(next_.colours, pending_.colours)) {
            return false;
        }
        const uint64_t due = clock_->due_cs(at_ns);
        if (due >= min_delay_cs) {
            if (held_delay_cs_ > 0) write(held_, held_delay_cs_);
            std::swap(held_, pending_);
            held_delay_cs_ = due;
            clock_->commit(due);
        }
        std::swap(pending_, next_);
        return true;
    }

    void close(uint64_t end_ns) override {
        if (gif_ == nullptr) return;
        if (!clock_) {
            // Nothing graphic was shown: a single black pixel keeps the file a valid picture.
            pending_.image.width = pending_.image.height = 1;
            pending_.image.pixels.assign(1, 0);
            write(pending_, min_delay_cs);
        } else {
            const uint64_t due = clock_->due_cs(end_ns);
            if (due >= min_delay_cs || held_delay_cs_ == 0) {
                if (held_delay_cs_ > 0) write(held_, held_delay_cs_);
                write(pending_, std::max(due, min_delay_cs));
            } else {
                write(pending_, held_delay_cs_ + due);
            }
        }
        GifFileType* gif = std::exchange(gif_, nullptr);
        int error = 0;
        if (EGifCloseFile(gif, &error) != GIF_OK) fail(error, errno);
        file_->commit();
        finished_ = true;
    }

    void deliver() override {
        if (finished_) file_->deliver();
    }

  private:
    // The first image is the whole picture in the screen's colours; each one after it only
    // what changed since the one before.
    void write(const Picture& picture, uint64_t delay_cs) {
        while (delay_cs > 0) {
            const uint64_t part = delay_cs > max_delay_cs ? max_delay_cs : delay_cs;
            delay_cs -= part;
            if (!screen_written_) {
                write_screen(picture);
                const IndexedImage& image = picture.image;
                write_image(
                    {0, 0, image.width, image.height, {}, NO_TRANSPARENT_COLOR, image.pixels},
                    part);
            } else {
                write_image(gif_patch(view(shown_), view(picture)), part);
            }
            shown_ = picture;
        }
    }

    static GifPicture view(const Picture& picture) {
        return {picture.image.width, picture.image.height, picture.image.pixels.data(),
                &picture.colours};
    }

    // An image without colours of its own takes the screen's.
    void write_image(const GifPatch& image, uint64_t delay_cs) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = static_cast<int>(delay_cs);
        control.TransparentColor = image.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        std::optional<ColourMap> colours;
        if (!image.colours.empty()) colours.emplace(image.colours);
        check(EGifPutImageDesc(gif_, image.left, image.top, image.width, image.height, false,
                               colours ? colours->get() : nullptr));
        // giflib takes a non-const line; it does not write to it.
        auto* pixels = const_cast<GifPixelType*>(image.pixels.data());
        check(EGifPutLine(gif_, pixels, static_cast<int>(image.pixels.size())));
    }

    void write_screen(const Picture& picture) {
        const ColourMap colours({picture.colours.begin(), picture.colours.end()});
        EGifSetGifVersion(gif_, true);
        gif_->AspectByte = aspect_byte(picture.image);
        check(EGifPutScreenDesc(gif_, picture.image.width, picture.image.height, 8, 0,
                                colours.get()));
        // Play in a loop, as a browser shows a recording.
        static const GifByteType netscape[] = "NETSCAPE2.0";
        static const GifByteType loop_forever[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, 11, netscape));
        check(EGifPutExtensionBlock(gif_, 3, loop_forever));
        check(EGifPutExtensionTrailer(gif_));
        screen_written_ = true;
    }

    // After a failure nothing more is written, so that it is reported once, and the file that
    // was at the path stays as it was.
    void check(int result) {
        if (result == GIF_OK) return;
        const int error = gif_->Error;
        const int system_error = errno;
        EGifCloseFile(std::exchange(gif_, nullptr), nullptr);
        fail(error, system_error);
    }
    // A failed write says why, as the system gave it.
    [[noreturn]] void fail(int error, int system_error) const {
        const bool written = error == E_GIF_ERR_WRITE_FAILED || error == E_GIF_ERR_DISK_IS_FULL ||
                             error == E_GIF_ERR_CLOSE_FAILED;
        file_->fail(written && system_error != 0 ? std::strerror(system_error)
                                                 : GifErrorString(error));
    }

    GifFileType* gif_;
    std::unique_ptr<OutputFile> file_;
    bool finished_ = false;
    std::optional<GifClock> clock_;
    Picture pending_;  // the latest refresh; how long it shows is not known yet
    Picture held_;     // committed with held_delay_cs_, not written yet
    Picture next_;     // the refresh just reported, until it is known to differ from pending_
    uint64_t held_delay_cs_ = 0;
    bool screen_written_ = false;
    Picture shown_;  // what a viewer sees once the images written so far are drawn
};

}  // namespace

std::unique_ptr<Recorder> make_gif_recorder(std::unique_ptr<OutputFile> file) {
    // giflib closes the descriptor it is given; the file keeps its own.
    const int fd = dup(file->fd());
    if (fd < 0) file->fail(std::strerror(errno));
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (gif == nullptr) {
        ::close(fd);
        file->fail(GifErrorString(error));
    }
    return std::make_unique<GifRecorder>(gif, std::move(file));
}

}  // namespace host
