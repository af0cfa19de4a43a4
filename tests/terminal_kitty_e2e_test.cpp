// The terminal host in kitty (software GL on a private virtual display): the terminal answers
// the graphics query, the picture on the screen is the program's shot enlarged, pixel for
// pixel, and a held end says so in the window's title.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/window_display.hpp"
#include "tests/window_e2e_tools.hpp"

namespace {

// kitty running `program` with `environment` on `display`, its window filling the screen; a
// file notes the program's exit status.
class Kitty {
  public:
    Kitty(const std::string& display, int width, int height, const std::string& program,
          const std::string& environment)
        : status_(testsupport::temp_path("status")) {
        const std::string inner = "env " + environment + " " +
                                  testsupport::installed_path(program) + "; echo $? > " +
                                  e2e::quoted(status_) + "; exec sleep 600";
        pid_ = std::stoi(e2e::command_output(
            "DISPLAY=" + e2e::quoted(display) +
            " LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o window_padding_width=0"
            " -o remember_window_size=no -o initial_window_width=" +
            std::to_string(width) + " -o initial_window_height=" + std::to_string(height) +
            " sh -c " + e2e::quoted(inner) + " >/dev/null 2>&1 & echo $!"));
    }
    ~Kitty() { kill(pid_, SIGTERM); }
    std::string status() const { return testsupport::file_contents(status_); }

  private:
    std::string status_;
    pid_t pid_ = 0;
};

// Where on the screen the picture enlarged `across` x `down` times lies, pixel for pixel;
// false where it is nowhere.
bool shown_exactly(const e2e::Screen& screen, const testsupport::Picture& picture, int across,
                   int down) {
    const int width = picture.width * across, height = picture.height * down;
    const auto expected = [&](int x, int y) {
        const auto& rgb = picture.palette[picture.at(x / across, y / down)];
        return e2e::Rgb{rgb[0], rgb[1], rgb[2]};
    };
    // Points of the picture to try each place with first, those not black first: most places
    // fail on one of them.
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < height; y += height / 29) {
        for (int x = 0; x < width; x += width / 37) points.emplace_back(x, y);
    }
    std::stable_partition(points.begin(), points.end(),
                          [&](const auto& p) { return expected(p.first, p.second) != e2e::black; });
    for (int top = 0; top + height <= screen.height; ++top) {
        for (int left = 0; left + width <= screen.width; ++left) {
            const auto same_at = [&](int x, int y) {
                return screen.at(left + x, top + y) == expected(x, y);
            };
            bool same = std::all_of(points.begin(), points.end(),
                                    [&](const auto& p) { return same_at(p.first, p.second); });
            for (int y = 0; y < height && same; ++y) {
                for (int x = 0; x < width && same; ++x) same = same_at(x, y);
            }
            if (same) return true;
        }
    }
    return false;
}

struct Showing {
    const char* program;
    int screen_width, screen_height;  // a screen its picture's whole-number enlargement fits
    int across, down;                 // that enlargement
    // Where the run ends by itself, the title that says its end is held.
    const char* held_title;
};

void PrintTo(const Showing& run, std::ostream* out) {
    *out << run.program;
}

class KittyPicture : public ::testing::TestWithParam<Showing> {};

TEST_P(KittyPicture, IsTheShotEnlarged) {
    const Showing run = GetParam();
    e2e::VirtualDisplay display(run.screen_width, run.screen_height);
    ASSERT_FALSE(display.name().empty());
    const std::string shot = testsupport::temp_path("shot.png");
    Kitty kitty(display.name(), run.screen_width, run.screen_height, run.program,
                "DOSVGA_HOST=terminal DOSVGA_SPEED=max DOSVGA_SHOT=" + shot);
    // The only windows on the display are kitty's.
    const std::string window = e2e::await_window(display.name(), ".");
    ASSERT_FALSE(window.empty()) << "no kitty window";
    if (*run.held_title != '\0') {
        ASSERT_TRUE(
            e2e::await([&] { return !e2e::window_id(display.name(), run.held_title).empty(); },
                       std::chrono::seconds(60)))
            << "no title saying the end is held";
    }
    // The picture is complete once two looks a second apart see the same screen.
    e2e::Screen screen, before;
    ASSERT_TRUE(e2e::await(
        [&] {
            before = screen;
            screen = e2e::capture(display.name());
            return !before.rgb.empty() && screen.rgb == before.rgb &&
                   screen.rgb.find_first_not_of('\0') != std::string::npos;
        },
        std::chrono::seconds(60), std::chrono::seconds(1)));
    // Held or waiting, the program ends with the next key.
    e2e::type_into(display.name(), window, "Escape");
    ASSERT_TRUE(e2e::await([&] { return !kitty.status().empty(); }));
    const testsupport::Picture picture = testsupport::read_png(shot);
    const bool ok = shown_exactly(screen, picture, run.across, run.down);
    EXPECT_TRUE(ok);
    if (!ok) {
        std::ofstream out("/tmp/tp/fail.ppm");
        out << "P6\n" << screen.width << " " << screen.height << "\n255\n" << screen.rgb;
        std::filesystem::copy_file(shot, "/tmp/tp/fail-shot.png", std::filesystem::copy_options::overwrite_existing);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, KittyPicture,
    ::testing::Values(Showing{"mandala", 1700, 1300, 5, 6,
                              "^mandala: ended with status 205 .press a key to close.$"},
                      Showing{"xyshade", 1300, 1000, 2, 2, ""}),
    [](const auto& param_info) { return param_info.param.program; });

}  // namespace
