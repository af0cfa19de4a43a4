// The terminal host in terminals that draw pictures, on a private virtual display: kitty
// (software GL) answers the graphics query and shows the program's shot enlarged, pixel for
// pixel; xterm as a VT340 with 256 colour registers answers that it draws sixels and shows it
// within 2/255 (sixel colours are percentages); the margins around it are black in both. A held end
// says so in the window's title; a program that runs on is paused (Ctrl+F9) and stepped one refresh
// (Ctrl+F10) to be compared.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/window_display.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

// kitty, kitty running tmux (a server of its own that passes kitty graphics through, its pane
// the whole window and titling it), or xterm.
enum class Terminal { kitty, kitty_tmux, xterm };

// `terminal` running `program` with `environment` on `display`, its window of `size` (pixels
// for kitty, cells for xterm) at the screen's corner; a file notes the program's exit status.
class TerminalWindow {
  public:
    TerminalWindow(Terminal terminal, const std::string& display, const std::string& size,
                   const std::string& program, const std::string& environment)
        : status_(testsupport::temp_path("status")) {
        start(terminal, display, size,
              "env " + environment + " " + testsupport::installed_path(program) + "; echo $? > " +
                  e2e::quoted(status_) + "; exec sleep 600");
    }
    // An interactive shell with job control instead; `type_into` gives it command lines.
    struct Shell {};
    TerminalWindow(Shell, Terminal terminal, const std::string& display, const std::string& size) {
        start(terminal, display, size, "PS1='$ ' exec bash --norc --noprofile -i");
    }
    ~TerminalWindow() {
        kill(pid_, SIGTERM);
        if (!tmux_socket_.empty()) e2e::command_output("tmux -L " + tmux_socket_ + " kill-server");
    }
    pid_t pid() const { return pid_; }
    std::string status() const { return testsupport::file_contents(status_); }

  private:
    void start(Terminal terminal, const std::string& display, const std::string& size,
               std::string inner) {
        const std::string width = size.substr(0, size.find('x'));
        const std::string height = size.substr(size.find('x') + 1);
        std::string command =
            terminal == Terminal::xterm
                ? "xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256'"
                  " -xrm 'XTerm*maxGraphicSize: 4096x4096' -geometry " +
                      size + "+0+0 -e sh -c "
                : "LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o window_padding_width=0"
                  " -o remember_window_size=no -o initial_window_width=" +
                      width + " -o initial_window_height=" + height + " sh -c ";
        if (terminal == Terminal::kitty_tmux) {
            tmux_socket_ = "dosvga-kitty-" + std::to_string(getpid());
            const std::string config = testsupport::temp_path("tmux.conf");
            std::ofstream(config)
                << "set -g status off\nset -g allow-passthrough on\n"
                   "set -g set-titles on\nset -g set-titles-string '#{pane_title}'\n";
            inner = "exec tmux -L " + tmux_socket_ + " -f " + e2e::quoted(config) +
                    " new-session " + e2e::quoted(inner);
        }
        pid_ = std::stoi(e2e::command_output("DISPLAY=" + e2e::quoted(display) + " " + command +
                                             e2e::quoted(inner) + " >/dev/null 2>&1 & echo $!"));
    }

    std::string status_;
    pid_t pid_ = 0;
    std::string tmux_socket_;  // of the tmux server kitty runs, if any
};

// A picture's colours, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<e2e::Rgb> rgb;
};

Pixels pixels_of(const testsupport::Picture& picture) {
    Pixels out{picture.width, picture.height, {}};
    for (const uint8_t index : picture.pixels) {
        const auto& c = picture.palette[index];
        out.rgb.push_back({c[0], c[1], c[2]});
    }
    return out;
}

// Where on the screen lies the picture enlarged `across` x `down` times, each component within
// `tolerance` of the picture's: its top left corner; none where it does not.
std::optional<std::pair<int, int>> shown_at(const e2e::Screen& screen, const Pixels& picture,
                                            int across, int down, int tolerance) {
    const int width = picture.width * across, height = picture.height * down;
    const auto expected = [&](int x, int y) {
        return picture.rgb[static_cast<size_t>((y / down) * picture.width + x / across)];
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
                const e2e::Rgb shown = screen.at(left + x, top + y), wanted = expected(x, y);
                for (size_t c = 0; c < 3; ++c) {
                    if (std::abs(shown[c] - wanted[c]) > tolerance) return false;
                }
                return true;
            };
            bool same = std::all_of(points.begin(), points.end(),
                                    [&](const auto& p) { return same_at(p.first, p.second); });
            for (int y = 0; y < height && same; ++y) {
                for (int x = 0; x < width && same; ++x) same = same_at(x, y);
            }
            if (same) return std::pair{left, top};
        }
    }
    return std::nullopt;
}

bool shown_within(const e2e::Screen& screen, const Pixels& picture, int across, int down,
                  int tolerance) {
    return shown_at(screen, picture, across, down, tolerance).has_value();
}

// Whether the screen is black just left of, right of and below the picture shown at `corner`,
// enlarged to `width` x `height` (where the screen goes on there): the margins of the terminal
// around it, whatever its own background.
bool black_around(const e2e::Screen& screen, std::pair<int, int> corner, int width, int height) {
    const auto [left, top] = corner;
    for (const auto& [x, y] :
         {std::pair{left - 1, top + height / 2}, std::pair{left + width, top + height / 2},
          std::pair{left + width / 2, top + height}}) {
        if (x >= 0 && y >= 0 && x < screen.width && y < screen.height &&
            screen.at(x, y) != e2e::black) {
            return false;
        }
    }
    return true;
}

// The screen once two looks a second apart see the same one, and one that `wanted` takes (a
// minute at most, however slowly a loaded machine draws); empty where none came.
template <typename Wanted>
e2e::Screen settled(const std::string& display, Wanted wanted) {
    e2e::Screen screen, before;
    const bool came = e2e::await(
        [&] {
            before = screen;
            screen = e2e::capture(display);
            return !before.rgb.empty() && screen.rgb == before.rgb && wanted(screen);
        },
        std::chrono::seconds(60), std::chrono::seconds(1));
    return came ? screen : e2e::Screen{};
}

bool any_screen(const e2e::Screen&) {
    return true;
}

// The program started by the shell in the terminal: the process below `root` named `name`.
pid_t process_below(pid_t root, const std::string& name) {
    std::ifstream children("/proc/" + std::to_string(root) + "/task/" + std::to_string(root) +
                           "/children");
    for (pid_t child; children >> child;) {
        std::string comm;
        std::getline(std::ifstream("/proc/" + std::to_string(child) + "/comm"), comm);
        if (comm == name) return child;
        if (const pid_t found = process_below(child, name)) return found;
    }
    return 0;
}

struct Showing {
    const char* program;
    Terminal terminal;
    const char* size;  // its window's, on a screen of 1700 x 1300
    int across, down;  // the whole-number enlargement that fits it
    int tolerance;     // of each component shown
    // The title to wait for: where the run ends by itself, the one saying the end is held;
    // where it runs on, the one saying it is paused (Ctrl+F9), and it is then ended by SIGTERM.
    const char* title;
    bool paused;
    // Where the window is resized once the title is there, "WIDTH HEIGHT" in pixels: the picture
    // is then fitted and sent anew.
    const char* resized;
    // Chosen by DOSVGA_TERMINAL=kitty, kitty is not asked and so not known to enlarge exactly:
    // the picture is enlarged here, as for kitty from 0.32.2 on.
    bool enlarged_here = false;
};

void PrintTo(const Showing& run, std::ostream* out) {
    *out << run.program
         << (run.terminal == Terminal::kitty        ? " in kitty"
             : run.terminal == Terminal::kitty_tmux ? " in tmux in kitty"
                                                    : " in xterm");
}

class TerminalPicture : public ::testing::TestWithParam<Showing> {};

TEST_P(TerminalPicture, IsTheShotEnlarged) {
    const Showing run = GetParam();
    e2e::VirtualDisplay display(1700, 1300);
    ASSERT_FALSE(display.name().empty());
    const std::string shot = testsupport::temp_path("shot.png");
    TerminalWindow terminal(run.terminal, display.name(), run.size, run.program,
                            std::string("DOSVGA_HOST=terminal DOSVGA_SHOT=") + shot +
                                (run.paused ? "" : " DOSVGA_SPEED=max") +
                                (run.enlarged_here ? " DOSVGA_TERMINAL=kitty" : ""));
    // The only windows on the display are the terminal's.
    const std::string window = e2e::await_window(display.name(), ".");
    ASSERT_FALSE(window.empty()) << "no terminal window";
    const e2e::Screen empty = e2e::capture(display.name());
    const bool held = *run.title != '\0';
    if (run.paused) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        e2e::type_into(display.name(), window, "ctrl+F9");
    }
    if (held) {
        ASSERT_TRUE(e2e::await([&] { return !e2e::window_id(display.name(), run.title).empty(); },
                               std::chrono::seconds(60)))
            << "no title " << run.title;
    }
    if (*run.resized != '\0') {
        e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool windowsize " +
                            window + " " + run.resized);
    }
    // Paused between two refreshes, the machine may have drawn more than was shown; one refresh
    // forward (Ctrl+F10) pauses it right after a refresh, which shows something new. The
    // terminal may still be drawing the refreshes from before the pause: the screen it settles
    // on is the one the step must change.
    e2e::Screen paused_at;
    if (run.paused) {
        paused_at = settled(display.name(), any_screen);
        ASSERT_FALSE(paused_at.rgb.empty()) << "the paused screen never settled";
        e2e::type_into(display.name(), window, "ctrl+F10");
    }
    // The picture is complete once the screen settles (unless the end is held, not on the one
    // the terminal opened with; after a step, not on the one before it).
    const e2e::Screen screen = settled(display.name(), [&](const e2e::Screen& shown) {
        return (held || shown.rgb != empty.rgb) && (!run.paused || shown.rgb != paused_at.rgb);
    });
    ASSERT_FALSE(screen.rgb.empty()) << "the picture never settled";
    // Held or waiting, the program ends with the next key; paused, it takes none.
    if (run.paused) {
        kill(process_below(terminal.pid(), run.program), SIGTERM);
    } else {
        e2e::type_into(display.name(), window, "Escape");
    }
    ASSERT_TRUE(e2e::await([&] { return !terminal.status().empty(); }));
    const Pixels picture = pixels_of(testsupport::read_png(shot));
    const auto corner = shown_at(screen, picture, run.across, run.down, run.tolerance);
    ASSERT_TRUE(corner.has_value()) << "the picture is not shown";
    EXPECT_TRUE(
        black_around(screen, *corner, picture.width * run.across, picture.height * run.down))
        << "margins not black";
}

constexpr char mandala_held[] = "^mandala: ended with status 205 .press a key to close.$";

INSTANTIATE_TEST_SUITE_P(
    Programs, TerminalPicture,
    ::testing::Values(
        // Fitted sharply at first, the whole-number enlargement once the window has grown.
        Showing{"mandala", Terminal::kitty, "1300x1000", 5, 6, 0, mandala_held, false, "1700 1300"},

        Showing{"mandala", Terminal::kitty, "1700x1300", 5, 6, 0, mandala_held, false, ""},
        Showing{"xyshade", Terminal::kitty, "1300x1000", 2, 2, 0, "", false, ""},
        Showing{"firead", Terminal::kitty, "1700x1300", 5, 6, 0, "^firead: paused", true, ""},
        Showing{"sinetrail", Terminal::kitty, "1300x1000", 2, 2, 0, "^sinetrail: paused", true, ""},
        Showing{"mandala", Terminal::kitty, "1300x1000", 5, 6, 0, mandala_held, false, "1700 1300",
                true},
        Showing{"xyshade", Terminal::kitty, "1300x1000", 2, 2, 0, "", false, "", true},
        Showing{"firead", Terminal::kitty, "1700x1300", 5, 6, 0, "^firead: paused", true, "", true},
        // Inside tmux, passed through to kitty (which tmux names itself, so the picture is
        // enlarged here), and fitted again when the pane changes size.
        Showing{"mandala", Terminal::kitty_tmux, "1300x1000", 5, 6, 0, mandala_held, false,
                "1700 1300"},
        Showing{"xyshade", Terminal::kitty_tmux, "1000x800", 2, 2, 0, "", false, "1300 1000"},
        Showing{"mandala", Terminal::xterm, "270x95", 5, 6, 2, mandala_held, false, ""},
        Showing{"xyshade", Terminal::xterm, "120x45", 1, 1, 2, "", false, ""},
        Showing{"sinetrail", Terminal::xterm, "120x45", 1, 1, 2, "^sinetrail: paused", true, ""}),
    [](const auto& param_info) {
        return std::string(param_info.param.program) +
               (param_info.param.terminal == Terminal::kitty        ? "_kitty"
                : param_info.param.terminal == Terminal::kitty_tmux ? "_tmux_kitty"
                                                                    : "_xterm") +
               (*param_info.param.resized != '\0' ? "_resized" : "") +
               (param_info.param.enlarged_here ? "_enlarged_here" : "");
    });

// Ctrl+Z gives the shell its screen back without the picture; fg shows it again, exactly.
TEST(TerminalPictureSuspended, CtrlZDeletesThePictureAndFgSendsItAgain) {
    e2e::VirtualDisplay display(1700, 1300);
    ASSERT_FALSE(display.name().empty());
    TerminalWindow terminal(TerminalWindow::Shell{}, Terminal::kitty, display.name(), "1700x1300");
    const std::string window = e2e::await_window(display.name(), ".");
    ASSERT_FALSE(window.empty()) << "no terminal window";
    const std::string shot = testsupport::temp_path("shot.png");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the shell's prompt
    e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool type --window " +
                        window + " " +
                        e2e::quoted("DOSVGA_HOST=terminal DOSVGA_SPEED=max DOSVGA_SHOT=" + shot +
                                    " " + testsupport::installed_path("mandala")));
    e2e::type_into(display.name(), window, "Return");
    ASSERT_TRUE(e2e::await([&] { return !e2e::window_id(display.name(), mandala_held).empty(); },
                           std::chrono::seconds(60)));
    const Pixels picture = pixels_of(testsupport::read_png(shot));
    EXPECT_TRUE(shown_within(settled(display.name(), any_screen), picture, 5, 6, 0))
        << "before Ctrl+Z";
    e2e::type_into(display.name(), window, "ctrl+z");
    // The picture's red is gone from the screen.
    const e2e::Screen stopped = settled(display.name(), any_screen);
    const std::string red = {static_cast<char>(170), 0, 0};
    bool any_red = false;
    for (size_t i = 0; i + 3 <= stopped.rgb.size() && !any_red; i += 3) {
        any_red = stopped.rgb.compare(i, 3, red) == 0;
    }
    EXPECT_FALSE(any_red) << "the picture is still shown while the program is stopped";
    e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool type --window " +
                        window + " fg");
    e2e::type_into(display.name(), window, "Return");
    EXPECT_TRUE(shown_within(settled(display.name(), any_screen), picture, 5, 6, 0)) << "after fg";
    e2e::type_into(display.name(), window, "x");
}

}  // namespace
