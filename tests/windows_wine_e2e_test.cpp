// The Windows build (tools/build-windows) run under wine and held against the Linux build: the
// same shots, recordings, console bytes, messages and exit statuses for a table of key scripts;
// a refused setting in the same one line; and a window on a virtual X display that shows the
// picture exactly as the Linux window's scaler draws it, ended by Esc or a key as on Linux.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "host/picture/picture_fit.hpp"
#include "host/picture/picture_scaler.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/window_display.hpp"

namespace {

using testsupport::Environment;
using testsupport::RunResult;

// The wine prefix, made at the first run (wine makes what is missing of it, in seconds).
Environment wine_environment() {
    static const bool made = [] {
        e2e::command_output("WINEPREFIX=" + e2e::quoted(DOSVGA_WINE_PREFIX) +
                            " WINEDEBUG=-all wine wineboot --init >/dev/null 2>&1");
        return true;
    }();
    (void)made;
    return {{"WINEPREFIX", DOSVGA_WINE_PREFIX}, {"WINEDEBUG", "-all"}};
}

// A program of either build, run in `directory` with `env`.
RunResult run_in(const std::string& directory, const std::string& path, const Environment& env,
                 bool windows) {
    std::filesystem::create_directories(directory);
    testsupport::StartOptions options;
    options.directory = directory;
    Environment full = env;
    if (!windows) return testsupport::Process(path, full, {}, options).wait();
    const Environment wine = wine_environment();
    full.insert(full.end(), wine.begin(), wine.end());
    return testsupport::Process("/usr/bin/wine", full, {path}, options).wait();
}

std::string windows_path(const std::string& program) {
    return std::string(DOSVGA_WINDOWS_BIN) + "/" + program + ".exe";
}

struct BothRuns {
    RunResult linux_run, windows_run;
    std::string linux_dir, windows_dir;
};

// The same run in each build, each in a directory of its own, so that the messages name the
// same files.
BothRuns run_both(const std::string& label, const std::string& program, const Environment& env) {
    BothRuns both;
    both.linux_dir = testsupport::temp_path(label + "-linux");
    both.windows_dir = testsupport::temp_path(label + "-windows");
    both.linux_run = run_in(both.linux_dir, testsupport::installed_path(program), env, false);
    both.windows_run = run_in(both.windows_dir, windows_path(program), env, true);
    return both;
}

void expect_same_run(const BothRuns& both, const std::string& label) {
    EXPECT_EQ(both.windows_run.exit_code, both.linux_run.exit_code) << label;
    EXPECT_EQ(both.windows_run.out, both.linux_run.out) << label;
    EXPECT_EQ(both.windows_run.err, both.linux_run.err) << label;
}

void expect_same_file(const BothRuns& both, const std::string& name, const std::string& label) {
    const std::string linux_bytes = testsupport::file_contents(both.linux_dir + "/" + name);
    const std::string windows_bytes = testsupport::file_contents(both.windows_dir + "/" + name);
    EXPECT_FALSE(linux_bytes.empty()) << label;
    EXPECT_TRUE(windows_bytes == linux_bytes)
        << label << ": " << windows_bytes.size() << " bytes from Windows, " << linux_bytes.size()
        << " from Linux";
}

TEST(WindowsBuild, EveryProgramsShotIsTheLinuxBuildsByteForByte) {
    struct Case {
        const char* program;
        const char* keys;  // empty: none, the program ends by itself
    };
    const Case cases[] = {
        {"firead", "400:01"},      {"firead", "5000:01"},    {"sineplot", ""},
        {"sinetrail", "30000:01"}, {"sinetrail", "500:01"},  {"mandala", "20000:01"},
        {"mandala", ""},           {"xyshade", "307300:01"}, {"xyshade", "100000:01"},
        {"firead", "1:01"},  // Esc before any picture: no shot, the same message
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string label = std::string(c.program) + " " + c.keys;
        Environment env = {{"DOSVGA_SHOT", "shot.png"}};
        if (*c.keys != '\0') env.emplace_back("DOSVGA_KEYS", c.keys);
        const BothRuns both = run_both("shot" + std::to_string(index++), c.program, env);
        expect_same_run(both, label);
        if (both.linux_run.err.empty()) expect_same_file(both, "shot.png", label);
    }
}

TEST(WindowsBuild, RecordingsAreTheLinuxBuildsByteForByte) {
    struct Case {
        const char* program;
        const char* keys;
        const char* file;
    };
    const Case cases[] = {
        {"firead", "3000:01", "run.webp"},
        {"sinetrail", "20000:01", "run.webp"},
        {"firead", "3000:01", "run.gif"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string label = std::string(c.program) + " " + c.file;
        const BothRuns both = run_both("record" + std::to_string(index++), c.program,
                                       {{"DOSVGA_KEYS", c.keys}, {"DOSVGA_RECORD", c.file}});
        expect_same_run(both, label);
        expect_same_file(both, c.file, label);
    }
}

// Paths are UTF-8 to the programs everywhere; Windows gets them through its wide-character calls.
// (Wine reads the Unix environment in the locale's character set: a UTF-8 one here.)
TEST(WindowsBuild, AShotNamedInUtf8IsWrittenByThatName) {
    const std::string name = "\u00f6-\u20ac-\U0001F600.png";
    const BothRuns both = run_both(
        "utf8", "firead", {{"LANG", "C.UTF-8"}, {"DOSVGA_KEYS", "400:01"}, {"DOSVGA_SHOT", name}});
    expect_same_run(both, name);
    expect_same_file(both, name, name);
    // A folder not there: the message names the path as given, whatever the system's reason.
    const std::string missing = "n\u00f6/\u20ac.png";
    const BothRuns failed =
        run_both("utf8-missing", "firead",
                 {{"LANG", "C.UTF-8"}, {"DOSVGA_KEYS", "400:01"}, {"DOSVGA_SHOT", missing}});
    EXPECT_EQ(failed.windows_run.exit_code, failed.linux_run.exit_code);
    const std::string start = "firead: cannot write " + missing + ": ";
    EXPECT_EQ(failed.linux_run.err.rfind(start, 0), 0u) << failed.linux_run.err;
    EXPECT_EQ(failed.windows_run.err.rfind(start, 0), 0u) << failed.windows_run.err;
}

TEST(WindowsBuild, ARefusedSettingIsTheSameOneLineAndStatusTwo) {
    const Environment cases[] = {
        {{"DOSVGA_SPEED", "fast"}},
        {{"DOSVGA_KEYS", "10:1"}},
        {{"DOSVGA_RECORD", "run.bmp"}},
        {{"DOSVGA_HOST", "kiosk"}},
    };
    int index = 0;
    for (const Environment& env : cases) {
        const BothRuns both = run_both("refused" + std::to_string(index++), "firead", env);
        expect_same_run(both, env[0].first + "=" + env[0].second);
        EXPECT_EQ(both.windows_run.exit_code, 2);
        EXPECT_EQ(std::count(both.windows_run.err.begin(), both.windows_run.err.end(), '\n'), 1);
    }
    // No terminal host is built for Windows: refused as the host that cannot start.
    const RunResult terminal = run_in(testsupport::temp_path("terminal"), windows_path("firead"),
                                      {{"DOSVGA_HOST", "terminal"}}, true);
    EXPECT_EQ(terminal.exit_code, 2);
    EXPECT_EQ(terminal.err,
              "firead: DOSVGA_HOST: no terminal host on Windows (window or headless)\n");
}

// Where the window is on the screen, by the X server.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
Geometry geometry_of(const std::string& display, const std::string& window) {
    const std::string shell = e2e::command_output("DISPLAY=" + e2e::quoted(display) +
                                                  " xdotool getwindowgeometry --shell " + window);
    const auto value = [&](const std::string& name) {
        const size_t at = shell.find(name + "=");
        return at == std::string::npos ? 0 : std::stoi(shell.substr(at + name.size() + 1));
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

// The window's area of `screen` is `picture` as the window's scaler draws it into a window of
// that size, pixel for pixel.
void expect_drawn_exactly(const e2e::Screen& screen, const Geometry& window,
                          const testsupport::Picture& picture) {
    const int x = window.x, y = window.y, width = window.width, height = window.height;
    ASSERT_GT(width, 0);
    ASSERT_LE(x + width, screen.width);
    ASSERT_LE(y + height, screen.height);
    // The refresh the picture came from: its lines scanned twice where it has 200 of them.
    pc::Frame frame;
    frame.width = static_cast<uint16_t>(picture.width);
    frame.lines_doubled = picture.height == 200;
    frame.height = static_cast<uint16_t>(frame.lines_doubled ? 400 : picture.height);
    for (int line = 0; line < frame.height; ++line) {
        for (int column = 0; column < frame.width; ++column) {
            frame.pixels[static_cast<size_t>(line * frame.width + column)] =
                picture.at(column, frame.lines_doubled ? line / 2 : line);
        }
    }
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        const auto& c = picture.palette[i];
        colours[i] = 0xFF000000u | uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    host::PictureScaler scaler;
    scaler.draw(frame, colours,
                host::fit_picture(frame.width, frame.picture_height(), width, height),
                {pixels.data(), width, height, width}, 0xFF000000u);
    long differing = 0;
    std::string first;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint32_t want = pixels[static_cast<size_t>(row * width + column)];
            const e2e::Rgb got = screen.at(x + column, y + row);
            const e2e::Rgb expected{static_cast<uint8_t>(want >> 16),
                                    static_cast<uint8_t>(want >> 8), static_cast<uint8_t>(want)};
            if (got == expected) continue;
            if (differing++ == 0) first = std::to_string(column) + "," + std::to_string(row);
        }
    }
    EXPECT_EQ(differing, 0) << "of " << width * height << " pixels; the first at " << first;
}

// The screen once it stays as it is: wine hands a window's pixels to the X server a moment
// after the program has drawn them.
e2e::Screen settled_screen(const std::string& display) {
    e2e::Screen last = e2e::capture(display), now;
    e2e::await(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            now = e2e::capture(display);
            return std::exchange(last, now).rgb == now.rgb;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(0));
    return now;
}

// A Windows program in a window on its own virtual display, under wine.
struct WineWindow {
    // The size of the screen the tests run on (tools/setup-and-test): wine keeps the size of
    // the first display it met as the desktop's, where the window is placed.
    e2e::VirtualDisplay display{1280, 1024};
    std::string directory = testsupport::temp_path("window");
    std::unique_ptr<testsupport::Process> program;

    WineWindow(const std::string& name, Environment env) {
        std::filesystem::create_directories(directory);
        const Environment wine = wine_environment();
        env.insert(env.end(), wine.begin(), wine.end());
        env.insert(env.end(), {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}});
        testsupport::StartOptions options;
        options.directory = directory;
        program = std::make_unique<testsupport::Process>(
            "/usr/bin/wine", env, testsupport::Arguments{windows_path(name)}, options);
    }
};

TEST(WindowsWindow, FireadPausedShowsItsPictureExactlyAndEndsOnEsc) {
    WineWindow window("firead", {});
    ASSERT_FALSE(window.display.name().empty()) << "Xvfb did not start";
    const std::string& display = window.display.name();
    const std::string id = e2e::await_window(display, "^firead: speed ");
    ASSERT_FALSE(id.empty()) << "no window";
    // The text comes into view about two seconds on; paused there, the picture stays.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    e2e::type_into(display, id, "Pause");
    ASSERT_FALSE(e2e::await_window(display, "^firead: paused at ").empty()) << "not paused";
    // One refresh forward: the pause holds again at that refresh, which the window shows and
    // the PC's memory still holds, so that Ctrl+F5 writes the picture shown.
    e2e::type_into(display, id, "ctrl+F10");
    const e2e::Screen screen = settled_screen(display);
    e2e::type_into(display, id, "ctrl+F5");
    const std::string shot = window.directory + "/dosvga-001.png";
    e2e::await([&] { return std::filesystem::exists(shot); }, std::chrono::seconds(10));
    // The shared picture's blocks (5 x 6 screen pixels each) back to the picture's pixels.
    const testsupport::Picture shared = testsupport::read_png(shot);
    testsupport::Picture picture = shared;
    picture.width = shared.width / 5;
    picture.height = shared.height / 6;
    picture.pixels.clear();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(shared.at(5 * x, 6 * y));
    }
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    expect_drawn_exactly(screen, geometry_of(display, id), picture);

    e2e::type_into(display, id, "Pause");
    ASSERT_FALSE(e2e::await_window(display, "^firead: speed ").empty());
    e2e::type_into(display, id, "Escape");
    const RunResult run = window.program->wait(std::chrono::seconds(30));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

TEST(WindowsWindow, MandalaHoldsItsLastPictureExactlyUntilAKey) {
    WineWindow window("mandala", {{"DOSVGA_SPEED", "max"}, {"DOSVGA_SHOT", "shot.png"}});
    ASSERT_FALSE(window.display.name().empty()) << "Xvfb did not start";
    const std::string& display = window.display.name();
    const std::string id =
        e2e::await_window(display, "^mandala: ended with status 205 \\(press a key to close\\)$");
    ASSERT_FALSE(id.empty()) << "no window holding the end";
    const e2e::Screen screen = settled_screen(display);
    const Geometry window_place = geometry_of(display, id);
    e2e::type_into(display, id, "space");
    const RunResult run = window.program->wait(std::chrono::seconds(30));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 205) << run.err;
    expect_drawn_exactly(screen, window_place,
                         testsupport::read_png(window.directory + "/shot.png"));
}

// Wine gives a SIGINT to the console's handlers as Ctrl+C: the run ends as Ctrl+C ends it, with
// 130 after a clean shutdown that still writes the shot.
TEST(WindowsWindow, CtrlCEndsTheRunWith130AndItsShotWritten) {
    WineWindow window("firead", {{"DOSVGA_SHOT", "shot.png"}});
    ASSERT_FALSE(window.display.name().empty()) << "Xvfb did not start";
    ASSERT_FALSE(e2e::await_window(window.display.name(), "^firead: speed ").empty())
        << "no window";
    kill(window.program->pid(), SIGINT);
    const RunResult run = window.program->wait(std::chrono::seconds(30));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 130) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testsupport::read_png(window.directory + "/shot.png").width, 320);
}

// Closing the window (the window manager's request, which wine passes on as Windows' own) ends
// the run as on Linux: 130.
TEST(WindowsWindow, ClosingTheWindowEndsTheRunWith130) {
    WineWindow window("firead", {});
    ASSERT_FALSE(window.display.name().empty()) << "Xvfb did not start";
    const std::string id = e2e::await_window(window.display.name(), "^firead: speed ");
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(e2e::ask_to_close(window.display.name(), id));
    const RunResult run = window.program->wait(std::chrono::seconds(30));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 130) << run.err;
}

}  // namespace
