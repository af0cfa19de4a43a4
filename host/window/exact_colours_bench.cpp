// How sharp the window shows a picture of fine detail: the product shading (640 x 480, 16
// colours) drawn through the scaler at window sizes where the enlargement is a fraction, and
// the share of the picture's window pixels that show one of its colours exactly.
//   host/window/exact_colours_bench [width x height ...]   (default: 960x720 1000x750 1920x1080)
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/program.hpp"
#include "host/picture/picture_scaler.hpp"
#include "pc/machine.hpp"

namespace {

struct Size {
    int width = 0, height = 0;
};

// The picture the program leaves once it has drawn everything: Esc arrives in its wait.
std::unique_ptr<pc::Frame> drawn_picture() {
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    machine.set_key_script({{307'300, 0x01}});
    try {
        program_main();
    } catch (const pc::ProgramEnd&) {
    }
    auto frame = std::make_unique<pc::Frame>();
    if (!machine.graphics_picture(*frame)) frame.reset();
    return frame;
}

double exact_share(const pc::Frame& frame, Size window) {
    const std::array<uint32_t, 256> colours = pc::rgb888_palette(frame.dac, 0xFF000000u);
    std::set<uint32_t> used;
    const size_t size = static_cast<size_t>(frame.width) * frame.height;
    for (size_t i = 0; i < size; ++i) used.insert(colours[frame.pixels[i]]);

    std::vector<uint32_t> pixels(static_cast<size_t>(window.width) * window.height);
    const host::Surface surface{pixels.data(), window.width, window.height, window.width};
    const host::Placement p =
        host::fit_picture(frame.width, frame.picture_height(), window.width, window.height);
    host::PictureScaler().draw(frame, colours, p, surface, 0xFF000000u);
    size_t exact = 0;
    for (int y = p.y; y < p.y + p.height; ++y) {
        const uint32_t* line = pixels.data() + static_cast<size_t>(y) * window.width;
        exact += static_cast<size_t>(std::count_if(line + p.x, line + p.x + p.width,
                                                   [&](uint32_t c) { return used.count(c) != 0; }));
    }
    return static_cast<double>(exact) / (static_cast<double>(p.width) * p.height);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Size> windows;
    for (int i = 1; i < argc; ++i) {
        Size size;
        if (std::sscanf(argv[i], "%dx%d", &size.width, &size.height) != 2 || size.width <= 0 ||
            size.height <= 0) {
            std::fprintf(stderr, "exact_colours_bench: not a window size: %s\n", argv[i]);
            return 2;
        }
        windows.push_back(size);
    }
    if (windows.empty()) windows = {{960, 720}, {1000, 750}, {1920, 1080}};
    const std::unique_ptr<pc::Frame> frame = drawn_picture();
    if (!frame) {
        std::fprintf(stderr, "exact_colours_bench: the program showed no graphics picture\n");
        return 1;
    }
    std::printf("%dx%d picture\n", frame->width, frame->picture_height());
    for (const Size& window : windows) {
        std::printf("%5d x %-5d %6.2f %% exact colours\n", window.width, window.height,
                    100.0 * exact_share(*frame, window));
    }
    return 0;
}
