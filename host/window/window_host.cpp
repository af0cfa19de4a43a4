// The PC in an SDL2 window: the latest refresh at 4:3, sharp, centred; keys to port 60h.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/files/shot_names.hpp"
#include "host/picture/frame_picture.hpp"
#include "host/picture/picture_fit.hpp"
#include "host/picture/picture_scaler.hpp"
#include "host/real_time_host.hpp"
#include "host/window/display_grace.hpp"
#include "host/window/display_link.hpp"
#include "host/window/event_wait.hpp"
#include "host/window/scan_codes.hpp"

namespace host {
namespace {

// Ending by closing the window counts as an interrupt, as Ctrl+C would.
constexpr uint8_t exit_window_closed = 130;

// How often the window looks for a key while it holds the end in view.
constexpr auto held_poll = std::chrono::milliseconds(20);
// SDL's events are pumped when the display has sent something, and at least this often all the
// same: SDL keeps the screen saver away from inside its pump.
constexpr auto pump_at_least_every = std::chrono::seconds(1);

[[noreturn]] void sdl_failed(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

class WindowHost final : public RealTimeHost {
  public:
    using RealTimeHost::RealTimeHost;
    ~WindowHost() override { shutdown(); }

    void start(pc::Machine& machine) override {
        // Our own SIGINT and SIGTERM handling stays in place.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window's pixels go straight to the display server (shared memory on X11): a
        // GL context would only add a driver's threads, or a software rasterizer's cores.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        open_display(settings().display);
        sdl_started_ = true;
        // Hidden until the first picture, which decides its size: it never shows at another.
        window_ = SDL_CreateWindow(settings().program_name.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, 960, 720,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (window_ == nullptr) sdl_failed("cannot open a window");
        watch_display(window_);
        RealTimeHost::start(machine);
    }

    void shutdown() override {
        if (staging_ != nullptr) SDL_FreeSurface(std::exchange(staging_, nullptr));
        // A broken display takes no goodbye: every call would only meet the loss or the
        // destroyed window again (and SDL_Quit, with the X library's own error handling back,
        // would exit on it); a loss first found here, or a server that let an end signal's
        // grace pass (pc::ProgramEnd), ends the goodbye and the window is abandoned.
        try {
            if (display_broken()) {
                window_ = nullptr;
                sdl_started_ = false;
            }
            if (window_ != nullptr) SDL_DestroyWindow(std::exchange(window_, nullptr));
            if (std::exchange(sdl_started_, false)) SDL_Quit();
        } catch (...) {
            window_ = nullptr;
            sdl_started_ = false;
        }
        end_display_grace();
        HostBase::shutdown();
    }

    // A server given up on at an end signal in the hold ends the hold, as the signal does: the
    // status stays the program's own.
    void hold_end(int code) override {
        try {
            RealTimeHost::hold_end(code);
        } catch (const pc::ProgramEnd&) {
        }
    }

  protected:
    // One pump, and only when the display has news (or SDL has events queued, or a second
    // has passed): each pump reads the connection several times, and most turns find nothing.
    void take_input() override {
        const Clock::time_point now = clock_now();
        if (display_has_news() || now >= next_pump_ ||
            SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            next_pump_ = now + pump_at_least_every;
            SDL_PumpEvents();
            SDL_Event event;
            while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
                handle(event);
            }
        }
        end_if_display_lost();
        if (!window_destroyed_from_outside()) return;
        // Destroyed while holding the end: the hold is over and the status the program's own.
        if (holding()) {
            let_go();
            return;
        }
        end_run(exit_window_closed);
    }

    void wait_for_input(Clock::time_point deadline) override {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock_now());
        if (left.count() <= 0) return;
        if (holding()) {
            // Polled: a blocking wait that an event ends has SDL wake itself with a message
            // sent to the window over a second display connection, and when a key lets the
            // hold go the window is destroyed at once; the message can reach the display
            // after that and draw an error. The error handler set before SDL starts passes
            // it by, but the end of a hold does not lean on that.
            SDL_Delay(static_cast<Uint32>(std::min<int64_t>(left.count(), held_poll.count())));
            return;
        }
        // On X11 one wake-up, at the deadline itself or at the display's news, which the turn
        // after it takes; elsewhere SDL's wait, to the millisecond.
        if (wait_for_display(deadline)) return;
        SDL_Event event;
        if (wait_for_event(event, static_cast<int>(left.count()))) handle(event);
    }

    // Input waits for the next turn, at most a refresh away, wherever the window sleeps.
    bool leads_by_a_refresh() const override { return true; }

    // A wait on the X connection is precise by itself: no second, precise sleep after it.
    Clock::duration precise_stretch() const override {
        return waits_on_display() ? Clock::duration::zero() : RealTimeHost::precise_stretch();
    }

    void show(const pc::Frame& frame) override {
        colours_ = pc::rgb888_palette(frame.dac, 0xFF000000u);
        present();
    }

  private:
    // The window's own pixels, copied to the display once complete: never a half-drawn
    // picture, and no waiting for the display's refresh, since the emulated one sets the pace.
    void present() {
        const pc::Frame* frame = latest_frame();
        if (frame == nullptr) return;
        if (!shown_) open_for(*frame);
        SDL_Surface* window_surface = SDL_GetWindowSurface(window_);
        if (window_surface == nullptr) return;
        // Drawn in 0RGB; a window of another pixel format gets it converted.
        SDL_Surface* target = window_surface;
        if (window_surface->format->format != SDL_PIXELFORMAT_RGB888 &&
            window_surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
            if (staging_ == nullptr || staging_->w != window_surface->w ||
                staging_->h != window_surface->h) {
                if (staging_ != nullptr) SDL_FreeSurface(staging_);
                staging_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h,
                                                          32, SDL_PIXELFORMAT_RGB888);
                if (staging_ == nullptr) sdl_failed("cannot draw in the window");
            }
            target = staging_;
        }
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        const Surface surface{static_cast<uint32_t*>(target->pixels), target->w, target->h,
                              target->pitch / 4};
        const std::vector<Band> bands =
            scaler_.draw(*frame, colours_,
                         fit_picture(frame->width, frame->picture_height(), target->w, target->h),
                         surface, 0xFF000000u);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (target != window_surface) SDL_BlitSurface(target, nullptr, window_surface, nullptr);
        // Only the lines that changed travel to the display.
        std::vector<SDL_Rect> rects;
        for (const Band& band : bands) rects.push_back({0, band.y, target->w, band.height});
        if (!rects.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        }
    }

    // The largest whole-number enlargement of the picture that fits the desktop's usable area
    // with the frame a window manager puts around the window, centred there.
    void open_for(const pc::Frame& frame) {
        shown_ = true;
        const WindowSize size = window_size_fitting(frame);
        place(size);
        SDL_ShowWindow(window_);
        // A window manager's frame is known once the window is on the screen and its events
        // are in; one too big with it takes the next size down, before anything is drawn.
        SDL_PumpEvents();
        const WindowSize framed = window_size_fitting(frame);
        if (framed.width != size.width || framed.height != size.height) place(framed);
    }

    WindowSize window_size_fitting(const pc::Frame& frame) const {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(display(), &usable) != 0) usable = {};
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
            top = left = bottom = right = 0;
        }
        return window_size_for(frame.width, usable.w - left - right, usable.h - top - bottom);
    }

    void place(WindowSize size) {
        SDL_SetWindowSize(window_, size.width, size.height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display()),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display()));
    }

    int display() const { return std::max(SDL_GetWindowDisplayIndex(window_), 0); }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                if (holding()) {
                    let_go();
                    break;
                }
                end_run(exit_window_closed);
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    scaler_.invalidate();
                    present();
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                handle_key(event.key);
                break;
            default:
                break;
        }
    }

    void handle_key(const SDL_KeyboardEvent& key) {
        const bool down = key.state == SDL_PRESSED;
        const SDL_Scancode code = key.keysym.scancode;
        // Alt+Enter, Ctrl+F5, Ctrl+F6 and the speed's keys belong to the window; the program
        // sees none.
        if (down && key.repeat == 0) {
            if (code == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
                toggle_fullscreen();
                swallowed_ = code;
                return;
            }
            if (code == SDL_SCANCODE_F5 && (key.keysym.mod & KMOD_CTRL) != 0) {
                take_screenshot();
                swallowed_ = code;
                return;
            }
            if (code == SDL_SCANCODE_F6 && (key.keysym.mod & KMOD_CTRL) != 0) {
                if (!holding()) toggle_recording();
                swallowed_ = code;
                return;
            }
            if (const auto request = speed_request(key.keysym)) {
                if (!holding()) take_request(*request);
                swallowed_ = code;
                return;
            }
        }
        if (code == swallowed_) {
            if (!down) swallowed_ = SDL_SCANCODE_UNKNOWN;
            return;
        }
        // A paused program takes no keys; a key let go meanwhile is still let go.
        if (paused() && down) return;
        if (holding()) {
            // A fresh press of a key of its own, not a modifier alone or one held from before.
            if (down && key.repeat == 0 && !is_modifier(code)) let_go();
            return;
        }
        // A held key repeats its make code, as the keyboard's typematic does.
        const ScanBytes bytes = scan_code_bytes(code, down);
        for (int i = 0; i < bytes.count; ++i) send_key_byte(bytes.bytes[i]);
    }

    // Pause, with Alt or not, pauses and resumes; the rest as in every host.
    static std::optional<SpeedRequest> speed_request(const SDL_Keysym& key) {
        if (key.scancode == SDL_SCANCODE_PAUSE) return SpeedRequest::pause_or_resume;
        const ScanBytes bytes = scan_code_bytes(key.scancode, true);
        if (bytes.count != 1) return std::nullopt;
        return speed_request_for_key(bytes.bytes[0], (key.mod & KMOD_CTRL) != 0);
    }

    static bool is_modifier(SDL_Scancode code) {
        return code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI;
    }

    void show_state(const std::string& title) override {
        SDL_SetWindowTitle(window_, title.c_str());
    }

    void show_end(int code) override {
        const std::string title = settings().program_name + ": ended with status " +
                                  std::to_string(code) + " (press a key to close)";
        SDL_SetWindowTitle(window_, title.c_str());
    }

    void toggle_fullscreen() {
        const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void take_screenshot() {
        const auto frame = std::make_unique<pc::Frame>();
        if (!machine().graphics_picture(*frame)) return;
        try {
            const unsigned long first = next_shot_number(".", ".png");
            OutputFile file(OutputFile::InDirectory{"."}, shot_name(first, ".png"));
            write_indexed_png(picture_to_share(*frame), file);
            name_new_shot(file, first, ".png");
        } catch (const std::exception& error) {
            note(error.what());
        }
    }

    bool sdl_started_ = false;
    SDL_Window* window_ = nullptr;
    bool shown_ = false;
    SDL_Surface* staging_ = nullptr;
    Clock::time_point next_pump_{};
    PictureScaler scaler_;
    std::array<uint32_t, 256> colours_{};
    SDL_Scancode swallowed_ = SDL_SCANCODE_UNKNOWN;
};

}  // namespace

std::unique_ptr<Host> make_window_host(const HostSettings& settings) {
    return std::make_unique<WindowHost>(settings);
}

}  // namespace host
