// The PC in an SDL2 window: the latest refresh at 4:3, sharp, centred; keys to port 60h.
#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/frame_picture.hpp"
#include "host/window/picture_fit.hpp"
#include "host/window/real_time_host.hpp"
#include "host/window/scan_codes.hpp"
#include "host/window/shot_names.hpp"

namespace host {
namespace {

// Ending by closing the window counts as an interrupt, as Ctrl+C would.
constexpr uint8_t exit_window_closed = 130;

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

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
        if (SDL_Init(SDL_INIT_VIDEO) != 0) sdl_failed("cannot open a window");
        sdl_started_ = true;
        window_ = SDL_CreateWindow(settings().program_name.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, 960, 720, SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) sdl_failed("cannot open a window");
        // Presenting never waits for the display's own refresh: the emulated one sets the pace.
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) sdl_failed("cannot draw in the window");
        RealTimeHost::start(machine);
    }

    void shutdown() override {
        scaled_.reset();
        picture_.reset();
        if (renderer_ != nullptr) SDL_DestroyRenderer(std::exchange(renderer_, nullptr));
        if (window_ != nullptr) SDL_DestroyWindow(std::exchange(window_, nullptr));
        if (std::exchange(sdl_started_, false)) SDL_Quit();
        HostBase::shutdown();
    }

  protected:
    void take_input() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
    }

    void wait_for_input(Clock::time_point deadline) override {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(left.count())) != 0) handle(event);
    }

    void show(const pc::Frame& frame) override {
        upload(frame);
        present();
    }

  private:
    void upload(const pc::Frame& frame) {
        const int width = frame.width;
        const int height = frame.picture_height();
        if (!picture_ || width != picture_width_ || height != picture_height_) {
            picture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height));
            if (!picture_) sdl_failed("cannot draw in the window");
            SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
            picture_width_ = width;
            picture_height_ = height;
            scaled_.reset();
        }
        std::array<uint32_t, 256> colours;
        for (size_t i = 0; i < colours.size(); ++i) {
            colours[i] = 0xFF000000u | uint32_t{widen_dac_component(frame.dac[i].red)} << 16 |
                         uint32_t{widen_dac_component(frame.dac[i].green)} << 8 |
                         widen_dac_component(frame.dac[i].blue);
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) != 0) {
            sdl_failed("cannot draw in the window");
        }
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                     static_cast<ptrdiff_t>(y) * pitch);
            for (int x = 0; x < width; ++x) line[x] = colours[frame.picture_at(x, y)];
        }
        SDL_UnlockTexture(picture_.get());
    }

    void present() {
        int window_width = 0, window_height = 0;
        SDL_GetRendererOutputSize(renderer_, &window_width, &window_height);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (picture_) {
            const Placement p =
                fit_picture(picture_width_, picture_height_, window_width, window_height);
            const SDL_Rect destination{p.x, p.y, p.width, p.height};
            SDL_Texture* source = p.exact ? picture_.get() : repeated(p);
            SDL_RenderCopy(renderer_, source, nullptr, &destination);
        }
        SDL_RenderPresent(renderer_);
    }

    // Sharp interpolation: the picture repeated by whole pixels first, so that only the
    // remaining fraction of a step is blended.
    SDL_Texture* repeated(const Placement& p) {
        const int width = picture_width_ * p.repeat_x;
        const int height = picture_height_ * p.repeat_y;
        if (!SDL_RenderTargetSupported(renderer_)) return picture_.get();
        if (!scaled_ || width != scaled_width_ || height != scaled_height_) {
            scaled_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, width, height));
            if (!scaled_) return picture_.get();
            SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
            scaled_width_ = width;
            scaled_height_ = height;
        }
        SDL_SetRenderTarget(renderer_, scaled_.get());
        SDL_RenderCopy(renderer_, picture_.get(), nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        return scaled_.get();
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                throw pc::ProgramEnd{exit_window_closed};
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED) {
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
        // Alt+Enter and Ctrl+F5 belong to the window; the program sees neither key.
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
        }
        if (code == swallowed_) {
            if (!down) swallowed_ = SDL_SCANCODE_UNKNOWN;
            return;
        }
        // A held key repeats its make code, as the keyboard's typematic does.
        const ScanBytes bytes = scan_code_bytes(code, down);
        for (int i = 0; i < bytes.count; ++i) machine().deliver_key_byte(bytes.bytes[i]);
    }

    void toggle_fullscreen() {
        const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void take_screenshot() {
        const auto frame = std::make_unique<pc::Frame>();
        if (!machine().graphics_picture(*frame)) return;
        const std::string path = next_shot_path(".").filename().string();
        try {
            write_indexed_png(frame_picture(*frame), path);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", settings().program_name.c_str(), error.what());
        }
    }

    bool sdl_started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Texture picture_;
    int picture_width_ = 0, picture_height_ = 0;
    Texture scaled_;
    int scaled_width_ = 0, scaled_height_ = 0;
    SDL_Scancode swallowed_ = SDL_SCANCODE_UNKNOWN;
};

}  // namespace

std::unique_ptr<Host> make_window_host(const HostSettings& settings) {
    return std::make_unique<WindowHost>(settings);
}

}  // namespace host
