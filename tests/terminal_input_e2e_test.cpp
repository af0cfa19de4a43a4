// What a terminal sends, at its edges: sequences are whole however the reads cut them (a burst
// of held keys, a late answer), an answer that never ends costs no more than a bound and leaves
// Esc working, and a flood of input holds up neither the refreshes nor the signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/harness.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

using e2e::PtyTerminal;
using namespace std::chrono_literals;

constexpr std::string_view update_ends = "\x1b[?2026l";

// `program` drawing cells on `terminal` at the watched speed; the terminal is its controlling
// terminal and the program in its foreground, so that Ctrl+C reaches it.
testsupport::Process cells_on(const PtyTerminal& terminal, const std::string& program) {
    testsupport::StartOptions on_terminal;
    on_terminal.terminal = terminal.far_side();
    return testsupport::Process("/usr/bin/setsid",
                                {{"DOSVGA_HOST", "terminal"},
                                 {"DOSVGA_TERMINAL", "cells"},
                                 {"TERM", "xterm-256color"},
                                 {"COLORTERM", "truecolor"}},
                                {"--ctty", testsupport::installed_path(program)}, on_terminal);
}

// Whether the program has ended (it is left to wait() to collect).
bool ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Runs `program` until it has drawn, types `input` in one write, and checks that the program
// still runs a while later and that Esc then ends it with status 0.
void expect_running_after_then_esc_ends(const std::string& program, const std::string& input) {
    PtyTerminal terminal(80, 25);
    testsupport::Process run = cells_on(terminal, program);
    ASSERT_TRUE(terminal.read_until(update_ends, 20s));
    terminal.type(input);
    terminal.read_for(700ms);
    EXPECT_FALSE(ended(run.pid())) << "ended by what was no Esc";
    terminal.type("\x1b");
    const auto acted = std::chrono::steady_clock::now();
    while (!ended(run.pid()) && std::chrono::steady_clock::now() < acted + 10s) {
        terminal.read_for(20ms);
    }
    const testsupport::RunResult result = run.wait(1s);
    EXPECT_FALSE(result.timed_out) << "Esc did not end it";
    EXPECT_EQ(result.exit_code, 0);
}

TEST(TerminalInput, SequencesCutByTheReadsAreWholeAndNoEsc) {
    // Held speed keys in one burst, faster and slower in turn so the speed stays; three letters
    // ahead put an Esc at the end of the first 256 bytes.
    std::string speed_keys = "abc";
    for (int i = 0; i < 37; ++i) speed_keys += "\x1b[24;5~\x1b[23;5~";
    for (const char* program : {"firead", "sinetrail", "mandala", "xyshade"}) {
        SCOPED_TRACE(program);
        expect_running_after_then_esc_ends(program, speed_keys);
    }
    // A late answer to the start's device attributes, its Esc at the end of the first 256.
    SCOPED_TRACE("a late answer");
    // (Bytes that make no key ahead of it: keys would fill the PC's keyboard, losing the Esc.)
    expect_running_after_then_esc_ends("firead", std::string(255, '\xff') + "\x1b[?62;4c");
}

TEST(TerminalInput, AnAnswerThatNeverEndsIsDroppedAndEscEndsTheRunAgain) {
    for (const char* opening : {"\x1b_Gi=31;", "\x1bP>|kitty("}) {
        SCOPED_TRACE(testing::PrintToString(opening));
        // Nothing more for a while after it.
        expect_running_after_then_esc_ends("firead", opening);
        // Going on and on (what comes past the bound is keys, more than the PC's keyboard
        // holds), Esc once the keyboard has sent them.
        PtyTerminal terminal(80, 25);
        testsupport::Process run = cells_on(terminal, "firead");
        ASSERT_TRUE(terminal.read_until(update_ends, 20s));
        const std::string input = opening + std::string(64 * 1024, 'A');
        for (std::string_view left = input; !left.empty();) {
            left.remove_prefix(terminal.type_without_waiting(left));
            terminal.read_for(1ms);
        }
        terminal.read_for(300ms);
        terminal.type("\x1b");
        const auto typed = std::chrono::steady_clock::now();
        while (!ended(run.pid()) && std::chrono::steady_clock::now() < typed + 10s) {
            terminal.read_for(20ms);
        }
        const testsupport::RunResult result = run.wait(1s);
        EXPECT_FALSE(result.timed_out) << "Esc did not end it";
        EXPECT_EQ(result.exit_code, 0);
    }
}

TEST(TerminalInput, AFloodOfInputHoldsUpNeitherTheRefreshesNorTheSignals) {
    struct Flood {
        const char* ahead;  // what comes before the keys
        int signal;
    };
    for (const Flood& f : {Flood{"", SIGTERM}, Flood{"", SIGINT}, Flood{"\x1b_Gi=31;", SIGTERM},
                           Flood{"\x1b_Gi=31;", SIGINT}}) {
        SCOPED_TRACE(testing::PrintToString(f.ahead) + " " + std::to_string(f.signal));
        const int signal = f.signal;
        PtyTerminal terminal(80, 25);
        testsupport::Process run = cells_on(terminal, "firead");
        ASSERT_TRUE(terminal.read_until(update_ends, 20s));
        // Sixteen bytes a time, as much as the terminal takes, from a second thread until the
        // run has ended; after an answer that never ends, too.
        const std::string keys = "\x1b[A\x1b[B\x1b[C\x1b[Dabcd";
        std::string flood;
        for (int i = 0; i < 256; ++i) flood += keys;
        std::atomic<bool> flooding = true, typist_done = false;
        std::thread typist([&] {
            terminal.type(f.ahead);
            while (flooding) terminal.type(flood);
            typist_done = true;
        });
        const size_t drawn_before = terminal.received().size();
        terminal.read_for(1s);
        const std::string_view drawn = std::string_view(terminal.received()).substr(drawn_before);
        size_t refreshes = 0;
        for (size_t at = drawn.find(update_ends); at != std::string_view::npos;
             at = drawn.find(update_ends, at + 1)) {
            ++refreshes;
        }
        // A refresh at the display's rate is 70 in a second; one every few is plenty here.
        EXPECT_GE(refreshes, 10u);
        // Ctrl+C typed, or SIGTERM sent, in the middle of the flood.
        if (signal == SIGINT) {
            terminal.type("\x03");
        } else {
            kill(run.pid(), signal);
        }
        const auto acted = std::chrono::steady_clock::now();
        while (!ended(run.pid()) && std::chrono::steady_clock::now() < acted + 10s) {
            terminal.read_for(20ms);
        }
        flooding = false;
        // What the typist still waits to type goes nowhere.
        while (!typist_done) tcflush(terminal.far_side(), TCIFLUSH);
        typist.join();
        const testsupport::RunResult result = run.wait(std::chrono::ceil<std::chrono::milliseconds>(
            std::max(acted + 1s - std::chrono::steady_clock::now(), 0ns)));
        EXPECT_FALSE(result.timed_out) << "not ended within a second";
        EXPECT_EQ(result.exit_code, 128 + signal);
    }
}

}  // namespace
