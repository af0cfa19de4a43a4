// The terminal host inside a private tmux server: firead draws 80 x 25 cells in true colour, refits
// when the terminal grows, ends on Esc (or SIGTERM), and leaves the terminal as it found it: main
// screen, cursor shown.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

using e2e::Rgb;
using e2e::Tmux;

TEST(TerminalHost, FireadFillsEightyByTwentyFiveCellsAndRestoresTheTerminal) {
    const std::set<Rgb> palette = e2e::firead_colours();
    Tmux tmux("COLORTERM=truecolor DOSVGA_HOST=terminal");
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); })) << "no 80 x 25 cells";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const termscreen::Screen cells = tmux.cells(80, 25);
    ASSERT_TRUE(cells.drawn()) << cells.error();
    EXPECT_NE(tmux.text().find("8;2;"), std::string::npos) << "no true colour";
    // Every pixel shown is one of the fire's colours.
    std::set<Rgb> distinct;
    int foreign = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            for (const uint32_t ink : {cells.upper(column, row), cells.lower(column, row)}) {
                const Rgb colour{static_cast<uint8_t>(ink >> 16), static_cast<uint8_t>(ink >> 8),
                                 static_cast<uint8_t>(ink)};
                foreign += palette.count(colour) == 0 ? 1 : 0;
                distinct.insert(colour);
            }
        }
    }
    EXPECT_EQ(foreign, 0);
    EXPECT_GE(distinct.size(), 10u);
    EXPECT_EQ(tmux.pane("#{alternate_on} #{cursor_flag}"), "1 0");

    // A bigger terminal: the picture is fitted again, 120 cells across.
    tmux.tmux("resize-window -t t -x 120 -y 40");
    EXPECT_TRUE(tmux.await([&] { return tmux.drawn_across(120, 40); }));

    tmux.tmux("send-keys -t t Escape");
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); })) << "Esc did not end firead";
    EXPECT_EQ(tmux.ending(), "0 0 1");
}

// SIGTERM, SIGHUP and the other signals that would end the process end the program cleanly
// (128 + the signal, the shot written); a fault or an abort still gives the terminal back
// before the process dies of it (the shell reports 128 + the signal as well).
struct Ending {
    int signal;
    const char* status;
    bool clean = true;  // the shot is written (not after a fault)
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << "SIG" << sigabbrev_np(ending.signal) << " gives " << ending.status;
}

class TerminalEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalEnding, RestoresTheTerminal) {
    const std::string shot = testsupport::temp_path("shot.png");
    Tmux tmux("DOSVGA_HOST=terminal DOSVGA_SHOT=" + e2e::quoted(shot));
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); }));
    // Without COLORTERM: the 256-colour palette (tmux carries colours across lines, so the
    // whole screen is searched).
    ASSERT_TRUE(tmux.await([&] { return tmux.text().find("8;5;196") != std::string::npos; }));
    EXPECT_EQ(tmux.text().find("8;2;"), std::string::npos);
    const pid_t pid = tmux.program();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, GetParam().signal), 0);
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); }));
    EXPECT_EQ(tmux.ending(), std::string(GetParam().status) + " 0 1");
    EXPECT_EQ(std::filesystem::exists(shot), GetParam().clean);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalEnding,
    ::testing::Values(Ending{SIGTERM, "143"}, Ending{SIGHUP, "129"}, Ending{SIGQUIT, "131"},
                      Ending{SIGUSR1, "138"}, Ending{SIGALRM, "142"}, Ending{SIGXCPU, "152"},
                      Ending{SIGTRAP, "133"}, Ending{SIGSYS, "159"}, Ending{SIGSEGV, "139", false},
                      Ending{SIGABRT, "134", false}),
    [](const auto& param_info) { return std::string(sigabbrev_np(param_info.param.signal)); });

TEST(TerminalHost, AnEndByItselfIsHeldUntilAKeyThenTheConsoleOutputFollows) {
    // The mandala ends with its run-time error; its last picture stays up until a key is
    // typed, and the error line, written while the picture was up, lands on the terminal's own
    // screen once the program has given it back.
    Tmux tmux("DOSVGA_HOST=terminal DOSVGA_SPEED=max", "mandala");
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(tmux.ended()) << "the end was not held";
    // Its square, red all over at the end, and nothing of the console yet.
    EXPECT_NE(tmux.text().find("8;5;124"), std::string::npos);
    EXPECT_EQ(tmux.text().find("Runtime error"), std::string::npos);
    EXPECT_EQ(tmux.pane("#{alternate_on}"), "1");

    tmux.tmux("send-keys -t t x");
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); })) << "a key did not let the end go";
    EXPECT_EQ(tmux.ending(), "205 0 1");
    EXPECT_NE(tmux.text().find("Runtime error 205 at "), std::string::npos);
    // Nothing of the picture is left: neither its red nor the blocks it was drawn with.
    const std::string shown = tmux.text();
    EXPECT_EQ(shown.find("8;5;124"), std::string::npos);
    for (const char* block : {"\xe2\x96\x80", "\xe2\x96\x84", "\xe2\x96\x88"}) {
        EXPECT_EQ(shown.find(block), std::string::npos);
    }
}

}  // namespace

namespace {

// The title the terminal had comes back at the end, also where the terminal takes the start's
// queries for a title (tmux takes the graphics query so).
TEST(TerminalHost, TheTerminalsTitleComesBack) {
    Tmux shell{Tmux::Shell{}};
    shell.type("printf '\\033]2;my title\\033\\\\'");
    ASSERT_TRUE(shell.await([&] { return shell.pane("#{pane_title}") == "my title"; }));
    shell.type("COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_KEYS=30:01 " +
               testsupport::installed_path("firead") + "; echo ended=$?");
    ASSERT_TRUE(shell.await([&] { return shell.text().find("ended=0") != std::string::npos; }));
    EXPECT_EQ(shell.pane("#{pane_title}"), "my title");
}

}  // namespace
