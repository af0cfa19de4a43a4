// A tap of Esc, its press and release with no time between them, ends every program that reads
// the key port, in the window and in the terminal, each of many tries, at the machine's default
// speed and as fast as the host computes: the keyboard sends the release a byte time after the
// press, and the port keeps the press until then, whoever read it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.hpp"
#include "tests/support/window_display.hpp"

namespace {

constexpr int tries = 20;
// Runs side by side, so that the tries take a few seconds each.
constexpr int at_once = 5;
// How long the programs run before the tap.
constexpr auto settle = std::chrono::milliseconds(500);

struct Tap {
    const char* program;
    const char* speed;  // DOSVGA_SPEED; empty: the default
    // The exit status after the tap: `mandala` as fast as the host has met its own end (205)
    // before any tap can come, and the tap lets the end it holds in view go.
    int status;
};

void PrintTo(const Tap& tap, std::ostream* out) {
    *out << tap.program << " speed=" << (*tap.speed != '\0' ? tap.speed : "default");
}

std::string tap_name(const testing::TestParamInfo<Tap>& row) {
    return std::string(row.param.program) + "_speed_" +
           (*row.param.speed != '\0' ? row.param.speed : "default");
}

const Tap taps[] = {
    {"sinetrail", "", 0},    {"xyshade", "", 0},    {"mandala", "", 0},      {"firead", "", 0},
    {"sinetrail", "max", 0}, {"xyshade", "max", 0}, {"mandala", "max", 205}, {"firead", "max", 0},
};

class WindowTap : public testing::TestWithParam<Tap> {};

// xdotool types the tap into each window as the X server's keyboard would: press and release
// in one go.
TEST_P(WindowTap, EndsTheProgramEveryTime) {
    const Tap& tap = GetParam();
    e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testsupport::Environment environment = {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}};
    if (*tap.speed != '\0') environment.push_back({"DOSVGA_SPEED", tap.speed});
    int ended = 0;
    for (int first = 0; first < tries; first += at_once) {
        std::vector<std::unique_ptr<testsupport::Process>> runs;
        for (int i = 0; i < at_once; ++i) {
            runs.push_back(std::make_unique<testsupport::Process>(
                testsupport::installed_path(tap.program), environment));
        }
        std::vector<std::string> windows;
        for (const auto& run : runs) {
            std::string id;
            e2e::await(
                [&] {
                    id = e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) +
                                             " xdotool search --onlyvisible --pid " +
                                             std::to_string(run->pid()));
                    return !id.empty();
                },
                std::chrono::seconds(10), std::chrono::milliseconds(100));
            ASSERT_FALSE(id.empty()) << "no window";
            windows.push_back(id.substr(0, id.find('\n')));
        }
        // Well into the run, where the program is busy with its picture; a program that ends by
        // itself before the tap is waited for until its window says so, however slow the build.
        std::this_thread::sleep_for(settle);
        for (const std::string& id : windows) {
            if (tap.status == 0) continue;
            e2e::await(
                [&] {
                    return e2e::command_output("DISPLAY=" + e2e::quoted(display.name()) +
                                               " xdotool getwindowname " + id)
                               .find(": ended with status") != std::string::npos;
                },
                std::chrono::seconds(20), std::chrono::milliseconds(50));
        }
        for (const std::string& id : windows) {
            e2e::type_into(display.name(), id, "--delay 0 Escape");
        }
        for (const auto& run : runs) {
            const testsupport::RunResult result = run->wait(std::chrono::seconds(20));
            EXPECT_EQ(result.exit_code, tap.status) << result.err;
            ended += result.exit_code == tap.status ? 1 : 0;
        }
    }
    EXPECT_EQ(ended, tries);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowTap, testing::ValuesIn(taps), tap_name);

class TerminalTap : public testing::TestWithParam<Tap> {};

// tmux sends Esc as the one byte a terminal sends for it; the host presses and releases the key.
TEST_P(TerminalTap, EndsTheProgramEveryTime) {
    const Tap& tap = GetParam();
    const std::string environment = std::string("COLORTERM=truecolor DOSVGA_HOST=terminal") +
                                    (*tap.speed != '\0' ? " DOSVGA_SPEED=" : "") + tap.speed;
    int ended = 0;
    for (int first = 0; first < tries; first += at_once) {
        std::vector<std::unique_ptr<e2e::Tmux>> panes;
        for (int i = 0; i < at_once; ++i) {
            panes.push_back(std::make_unique<e2e::Tmux>(environment, tap.program));
        }
        for (const auto& pane : panes) {
            // The terminal is the program's once it shows the alternate screen.
            ASSERT_TRUE(pane->await([&] { return pane->pane("#{alternate_on}") == "1"; }));
        }
        std::this_thread::sleep_for(settle);
        for (const auto& pane : panes) {
            if (tap.status == 0) continue;
            pane->await([&] {
                return pane->pane("#{pane_title}").find(": ended with status") != std::string::npos;
            });
        }
        for (const auto& pane : panes) pane->tmux("send-keys -t t Escape");
        for (const auto& pane : panes) {
            const bool done = pane->await([&] { return pane->ended(); });
            const std::string ending = done ? pane->ending() : "not ended";
            // The exit status, then the main screen back and the cursor shown.
            EXPECT_EQ(ending, std::to_string(tap.status) + " 0 1");
            ended += ending == std::to_string(tap.status) + " 0 1" ? 1 : 0;
        }
    }
    EXPECT_EQ(ended, tries);
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalTap, testing::ValuesIn(taps), tap_name);

}  // namespace
