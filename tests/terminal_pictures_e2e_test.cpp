// The terminal host in terminals that draw pictures, on a private virtual display: kitty
// (software GL) answers the graphics query and shows the program's picture enlarged, pixel for
// pixel; xterm as a VT340 with 256 colour registers answers that it draws sixels and shows it
// within 2/255 (sixel colours are percentages); the margins around it are black in both. A held end
// says so in the window's title; a program that runs on is paused (Ctrl+F9) to be compared. The
// picture to look for is known before the screen is looked at (the program's last picture, from a
// headless run; a paused one's, from the recording key), so that however slowly a loaded machine
// draws, the screen is awaited until it shows it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/harness.hpp"
#include "tests/support/kitty_relay.hpp"
#include "tests/support/webp_file.hpp"
#include "tests/support/window_display.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

// Run by kitty in place of the program (the program's path in this variable): the relay, which
// names kitty as a later kitty (so that the picture is enlarged here) and holds the program's
// output back for 1 s after its first picture (so that kitty seems to fall behind); its counts go
// to the file DOSVGA_TEST_RELAY_COUNTS names, and its exit status is the program's.
constexpr char relay_variable[] = "DOSVGA_TEST_RELAYED";
[[maybe_unused]] const bool relayed_here = [] {
    const char* program = std::getenv(relay_variable);
    if (program == nullptr) return false;
    const e2e::RelayCounts counts = e2e::relay(program, std::chrono::seconds(1));
    std::ofstream(std::getenv("DOSVGA_TEST_RELAY_COUNTS"))
        << counts.handed_over << " " << counts.sent_whole << "\n";
    _exit(WIFEXITED(counts.status) ? WEXITSTATUS(counts.status) : 128 + WTERMSIG(counts.status));
}();

// This program, run as the relay.
std::string relay_executable() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// kitty, kitty running tmux (a server of its own that passes kitty graphics through, its pane
// the whole window and titling it), or xterm.
enum class Terminal { kitty, kitty_tmux, xterm };

// `terminal` running `program` with `environment` in `directory` on `display`, its window of
// `size` (pixels for kitty, cells for xterm) at the screen's corner; a file notes the program's
// exit status.
class TerminalWindow {
  public:
    // `relayed`: kitty runs the relay below (this program), which runs the program.
    TerminalWindow(Terminal terminal, const std::string& display, const std::string& size,
                   const std::string& program, const std::string& environment,
                   const std::string& directory, bool relayed = false)
        : status_(testsupport::temp_path("status")) {
        const std::string installed = testsupport::installed_path(program);
        start(terminal, display, size,
              "cd " + e2e::quoted(directory) + " && env " + environment + " " +
                  (relayed ? relay_variable + ("=" + installed) + " " + relay_executable() + " "
                           : installed) +
                  "; echo $? > " + e2e::quoted(status_) + "; exec sleep 600");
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
            // The program starts once kitty and tmux are up, as where a person types it: kitty's
            // answers through tmux to a program started with them can come after the start's
            // wait on a loaded machine, and the run then draws cells.
            inner = "exec tmux -L " + tmux_socket_ + " -f " + e2e::quoted(config) +
                    " new-session " + e2e::quoted("sleep 2; " + inner);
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

Pixels pixels_of(const testwebp::Animation& recording, size_t frame) {
    Pixels out{recording.width, recording.height, {}};
    for (const uint32_t c : recording.pictures.at(frame)) {
        out.rgb.push_back(
            {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
    return out;
}

bool operator==(const Pixels& a, const Pixels& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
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

// The screen once it shows `picture` as shown_at finds it, and where; none where a minute went
// by without it, however slowly a loaded machine draws.
struct Shown {
    e2e::Screen screen;
    std::pair<int, int> corner;
};
std::optional<Shown> await_shown(const std::string& display, const Pixels& picture, int across,
                                 int down, int tolerance) {
    Shown shown;
    const bool came = e2e::await(
        [&] {
            shown.screen = e2e::capture(display);
            const auto corner = shown_at(shown.screen, picture, across, down, tolerance);
            if (corner) shown.corner = *corner;
            return corner.has_value();
        },
        std::chrono::seconds(60), std::chrono::milliseconds(500));
    return came ? std::optional(shown) : std::nullopt;
}

bool any_red(const e2e::Screen& screen) {
    const std::string red = {static_cast<char>(170), 0, 0};
    for (size_t i = 0; i + 3 <= screen.rgb.size(); i += 3) {
        if (screen.rgb.compare(i, 3, red) == 0) return true;
    }
    return false;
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
    // Through the relay: kitty is asked, named as a later kitty, and falls behind; it is handed
    // large rectangles in shared memory, takes them all (none is given up and sent again), and
    // none is left behind.
    bool relayed = false;
};

void PrintTo(const Showing& run, std::ostream* out) {
    *out << run.program
         << (run.terminal == Terminal::kitty        ? " in kitty"
             : run.terminal == Terminal::kitty_tmux ? " in tmux in kitty"
                                                    : " in xterm");
}

class TerminalPicture : public ::testing::TestWithParam<Showing> {};

// The picture a paused run shows, as the recording key keeps it: Ctrl+F6 twice, the title saying
// so in between, and the recording's last frame; empty where none came.
std::optional<Pixels> recorded_while_paused(const std::string& display, const std::string& window,
                                            const std::string& program,
                                            const std::string& directory) {
    const std::string title = "^" + program + ": paused";
    e2e::type_into(display, window, "ctrl+F6");
    if (!e2e::await([&] { return !e2e::window_id(display, title + ".*recording$").empty(); },
                    std::chrono::seconds(60))) {
        return std::nullopt;
    }
    e2e::type_into(display, window, "ctrl+F6");
    const std::string file = directory + "/dosvga-001.webp";
    if (!e2e::await([&] { return !testsupport::file_contents(file).empty(); },
                    std::chrono::seconds(60))) {
        return std::nullopt;
    }
    const testwebp::Animation recording = testwebp::decode(file);
    if (recording.pictures.empty()) return std::nullopt;
    return pixels_of(recording, recording.pictures.size() - 1);
}

// The last picture of a program that ends by itself or waits for a key: a headless run's shot.
Pixels last_picture(const std::string& program) {
    const std::string shot = testsupport::temp_path("headless.png");
    testsupport::run_program(
        program, {{"DOSVGA_HOST", "headless"}, {"DOSVGA_SPEED", "max"}, {"DOSVGA_SHOT", shot}});
    return pixels_of(testsupport::read_png(shot));
}

TEST_P(TerminalPicture, IsTheShotEnlarged) {
    const Showing run = GetParam();
    e2e::VirtualDisplay display(1700, 1300);
    ASSERT_FALSE(display.name().empty());
    const std::string shot = testsupport::temp_path("shot.png");
    const std::string directory = testsupport::temp_path("run");
    std::filesystem::create_directories(directory);
    const std::string relay_counts = testsupport::temp_path("relay");
    TerminalWindow terminal(run.terminal, display.name(), run.size, run.program,
                            std::string("DOSVGA_HOST=terminal") +
                                (run.paused ? "" : " DOSVGA_SPEED=max DOSVGA_SHOT=" + shot) +
                                (run.enlarged_here ? " DOSVGA_TERMINAL=kitty" : "") +
                                (run.relayed ? " DOSVGA_TEST_RELAY_COUNTS=" + relay_counts : ""),
                            directory, run.relayed);
    // The only windows on the display are the terminal's.
    const std::string window = e2e::await_window(display.name(), ".");
    ASSERT_FALSE(window.empty()) << "no terminal window";
    if (run.paused) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        e2e::type_into(display.name(), window, "ctrl+F9");
    }
    if (*run.title != '\0') {
        ASSERT_TRUE(e2e::await([&] { return !e2e::window_id(display.name(), run.title).empty(); },
                               std::chrono::seconds(60)))
            << "no title " << run.title;
    }
    if (*run.resized != '\0') {
        e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool windowsize " +
                            window + " " + run.resized);
    }
    // Paused, a run shows its latest refresh, which is what a recording made meanwhile holds.
    std::optional<Pixels> picture;
    if (run.paused) {
        picture = recorded_while_paused(display.name(), window, run.program, directory);
        ASSERT_TRUE(picture.has_value()) << "no recording of the paused picture";
    } else {
        picture = last_picture(run.program);
    }
    const std::optional<Shown> shown =
        await_shown(display.name(), *picture, run.across, run.down, run.tolerance);
    ASSERT_TRUE(shown.has_value()) << "the picture is not shown";
    EXPECT_TRUE(black_around(shown->screen, shown->corner, picture->width * run.across,
                             picture->height * run.down))
        << "margins not black";
    // Paused, the program takes no key, and is ended by a signal. Held or waiting, it ends with
    // the next key, and its shot is the picture shown (a paused one's may hold more than its last
    // refresh: the pause comes between two).
    // (Inside tmux, the program runs below tmux's server.)
    const pid_t program = process_below(terminal.pid(), run.program);
    if (run.paused || run.relayed) {
        ASSERT_NE(program, 0) << "the program is not running";
    }
    if (run.paused) {
        kill(program, SIGTERM);
    } else {
        e2e::type_into(display.name(), window, "Escape");
    }
    ASSERT_TRUE(e2e::await([&] { return !terminal.status().empty(); }));
    if (!run.paused) {
        EXPECT_TRUE(pixels_of(testsupport::read_png(shot)) == *picture) << "the shot differs";
    }
    if (run.relayed) {
        long handed_over = 0, sent_whole = 0;
        std::istringstream(testsupport::file_contents(relay_counts)) >> handed_over >> sent_whole;
        EXPECT_GT(handed_over, 0) << "nothing handed over in shared memory";
        EXPECT_EQ(sent_whole, 0) << "sent whole again: kitty did not take what it was handed";
        const std::string prefix = "dosvga-" + std::to_string(program) + "-";
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(prefix))
                << entry.path() << " left behind";
        }
    }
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
        Showing{"firead", Terminal::kitty, "1700x1300", 5, 6, 0, "^firead: paused", true, "", false,
                true},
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
               (param_info.param.enlarged_here ? "_enlarged_here" : "") +
               (param_info.param.relayed ? "_in_shared_memory" : "");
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
    EXPECT_TRUE(await_shown(display.name(), picture, 5, 6, 0).has_value()) << "before Ctrl+Z";
    e2e::type_into(display.name(), window, "ctrl+z");
    // The picture's red is gone from the screen.
    EXPECT_TRUE(e2e::await([&] { return !any_red(e2e::capture(display.name())); },
                           std::chrono::seconds(60), std::chrono::milliseconds(500)))
        << "the picture is still shown while the program is stopped";
    e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) + " xdotool type --window " +
                        window + " fg");
    e2e::type_into(display.name(), window, "Return");
    EXPECT_TRUE(await_shown(display.name(), picture, 5, 6, 0).has_value()) << "after fg";
    e2e::type_into(display.name(), window, "x");
}

}  // namespace
