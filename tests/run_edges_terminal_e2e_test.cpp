// The terminal host at the edges of a run: Ctrl+Z gives the shell its terminal back and fg
// takes it again, a terminal that cannot draw is refused before anything is written to it,
// a plain console is drawn in the colours it has, a terminal nobody reads never holds the run,
// its start or its end up, a huge one costs no more than the picture, and one that answers no
// query gets cells after a short wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "tests/support/pty_terminal.hpp"
#include "tests/support/tmux_session.hpp"

namespace {

using e2e::PtyTerminal;
using e2e::Tmux;
using namespace std::chrono_literals;

// `program` in `host` (true colour) on `terminal`, its shot to `shot`; started by `runner` (a
// command and its arguments) when one is given.
testsupport::Process run_on(const PtyTerminal& terminal, const std::string& program,
                            const std::string& host, const std::string& shot,
                            testsupport::Arguments runner = {}) {
    testsupport::StartOptions on_terminal;
    on_terminal.terminal = terminal.far_side();
    runner.push_back(testsupport::installed_path(program));
    const std::string path = runner.front();
    return testsupport::Process(path,
                                {{"DOSVGA_HOST", host},
                                 {"TERM", "xterm-256color"},
                                 {"COLORTERM", "truecolor"},
                                 {"DOSVGA_SHOT", shot}},
                                testsupport::Arguments(runner.begin() + 1, runner.end()),
                                on_terminal);
}

testsupport::Process firead_on(const PtyTerminal& terminal, const std::string& shot,
                               testsupport::Arguments runner = {}) {
    return run_on(terminal, "firead", "terminal", shot, std::move(runner));
}

constexpr std::string_view update_begins = "\x1b[?2026h", update_ends = "\x1b[?2026l";

TEST(TerminalSuspend, CtrlZGivesTheTerminalBackAndFgDrawsThePictureAgain) {
    Tmux tmux{Tmux::Shell{}};
    ASSERT_TRUE(tmux.await([&] { return tmux.text().find('$') != std::string::npos; }));
    tmux.type("printf '\\033]2;shell title\\033\\\\'");
    ASSERT_TRUE(tmux.await([&] { return tmux.pane("#{pane_title}") == "shell title"; }));
    tmux.type("DOSVGA_HOST=terminal " + testsupport::installed_path("firead"));
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); }));
    EXPECT_EQ(tmux.pane("#{pane_title}"), "firead: speed 200");

    tmux.tmux("send-keys -t t C-z");
    // The shell's own screen, its cursor shown, and the job stopped.
    ASSERT_TRUE(tmux.await([&] { return tmux.text().find("Stopped") != std::string::npos; }))
        << tmux.text();
    EXPECT_EQ(tmux.pane("#{alternate_on} #{cursor_flag}"), "0 1");
    // The shell's title back, and one the shell sets meanwhile (as one that titles each
    // command does: "fg") is the program's again once it goes on.
    EXPECT_EQ(tmux.pane("#{pane_title}"), "shell title");
    tmux.type("printf '\\033]2;fg\\033\\\\'");
    ASSERT_TRUE(tmux.await([&] { return tmux.pane("#{pane_title}") == "fg"; }));

    tmux.type("fg; echo exit-\"\"status=$?");  // the line typed is not the line shown
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); }))
        << "the picture was not drawn again";
    EXPECT_EQ(tmux.pane("#{alternate_on} #{cursor_flag}"), "1 0");
    EXPECT_EQ(tmux.pane("#{pane_title}"), "firead: speed 200");
    // Keys are read one by one again: Esc ends the program.
    tmux.tmux("send-keys -t t Escape");
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); })) << tmux.text();
    EXPECT_EQ(tmux.ending(), "0 0 1");
}

TEST(TerminalRefused, ATerminalThatCannotDrawGetsOneLineAndNoEscapes) {
    // `script` gives the program a terminal of its own and copies all it receives.
    for (const char* term : {"TERM=dumb", "-u TERM"}) {
        const std::string command = "env " + std::string(term) +
                                    " DOSVGA_HOST=terminal timeout 20 script -qec " +
                                    e2e::quoted(testsupport::installed_path("firead")) +
                                    " /dev/null </dev/null | head -c 1000; echo exit-status=$?";
        const std::string seen = e2e::command_output("bash -o pipefail -c " + e2e::quoted(command));
        const std::string status = "exit-status=2\n";
        ASSERT_GE(seen.size(), status.size()) << term;
        EXPECT_EQ(seen.substr(seen.size() - status.size()), status) << term << ": " << seen;
        const std::string written = seen.substr(0, seen.size() - status.size());
        EXPECT_EQ(written.find('\x1b'), std::string::npos) << term << ": " << written;
        EXPECT_EQ(written.rfind("firead: TERM is ", 0), 0u) << term << ": " << written;
        EXPECT_EQ(written.find('\n'), written.size() - 1) << term << ": " << written;
    }
}

TEST(TerminalColours, APlainConsoleGetsItsSixteenColours) {
    Tmux tmux("TERM=linux DOSVGA_HOST=terminal");
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25, termscreen::Inks::palette); }));
    // The pane shows what was drawn in the colours it was drawn in: none beyond the 16.
    const auto shows_bright_yellow = [&] {
        const termscreen::Screen cells = tmux.cells(80, 25, termscreen::Inks::palette);
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                if (cells.upper(column, row) == 11 || cells.lower(column, row) == 11) return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(tmux.await(shows_bright_yellow)) << "no bright yellow in the fire";
    const std::string shown = tmux.text();
    EXPECT_EQ(shown.find("8;5;"), std::string::npos);
    EXPECT_EQ(shown.find("8;2;"), std::string::npos);
    tmux.tmux("send-keys -t t Escape");
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); }));
    EXPECT_EQ(tmux.ending(), "0 0 1");
}

// What a terminal was sent plays as whole refreshes that draw every cell of its 80 x 25, and
// after the last one the main screen comes back with the cursor shown.
void expect_whole_refreshes_then_given_back(const std::string& sent) {
    const size_t first = sent.find(update_begins), last = sent.rfind(update_ends);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    termscreen::Screen screen(80, 25, termscreen::Inks::rgb);
    screen.write(std::string_view(sent).substr(first, last + update_ends.size() - first));
    EXPECT_TRUE(screen.drawn()) << screen.error();
    const std::string after = sent.substr(last + update_ends.size());
    EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(after.find("\x1b[?25h"), std::string::npos);
}

TEST(TerminalUnread, KeysAndSignalsAreActedOnAtOnceAndTheTerminalGivenBack) {
    struct Stall {
        const char* what;
        int signal;  // 0: Esc is typed
        bool read_again;
        int status;
        // The terminal cannot be opened again, as one of another user's: the description the
        // program was given is written to, unblocked for the run only.
        bool not_opened_again = false;
    };
    const Stall stalls[] = {{"Esc, then read again", 0, true, 0},
                            {"SIGTERM, then read again", SIGTERM, true, 143},
                            {"SIGTERM, never read again", SIGTERM, false, 143},
                            {"SIGTERM, read again, not opened again", SIGTERM, true, 143, true}};
    for (const Stall& stall : stalls) {
        SCOPED_TRACE(stall.what);
        PtyTerminal terminal(80, 25);
        std::string shot = testsupport::temp_path("shot.png");
        testsupport::Arguments runner;
        if (stall.not_opened_again) {
            ASSERT_EQ(fchmod(terminal.far_side(), 0), 0);
            // Root opens it all the same: then the program runs as nobody.
            if (geteuid() == 0) {
                const std::string directory = testsupport::temp_path("nobody");
                std::filesystem::create_directories(directory);
                ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);
                shot = directory + "/shot.png";
                runner = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            }
        }
        testsupport::Process firead = firead_on(terminal, shot, runner);
        ASSERT_TRUE(terminal.read_until(update_ends, 10s));
        // Nobody reads: a few refreshes fill the terminal up.
        std::this_thread::sleep_for(1s);
        if (stall.signal == 0) {
            terminal.type("\x1b");
        } else {
            kill(firead.pid(), stall.signal);
        }
        const auto acted = std::chrono::steady_clock::now();
        // Acted on while still nobody reads: the run ends and its shot is written.
        EXPECT_TRUE(e2e::await([&] { return std::filesystem::exists(shot); }, 1s, 10ms));
        if (stall.read_again) {
            EXPECT_TRUE(terminal.read_until("\x1b[?1049l", 1s));
        }
        const testsupport::RunResult result =
            firead.wait(std::chrono::ceil<std::chrono::milliseconds>(
                acted + 1s - std::chrono::steady_clock::now()));
        ASSERT_FALSE(result.timed_out) << "not ended within a second";
        EXPECT_EQ(result.exit_code, stall.status);
        EXPECT_EQ(testsupport::read_png(shot).width, 320);
        // The modes and the flags are back, whether or not the terminal reads.
        EXPECT_EQ(terminal.modes().c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
        EXPECT_EQ(fcntl(terminal.far_side(), F_GETFL) & O_NONBLOCK, 0);
        if (stall.read_again) expect_whole_refreshes_then_given_back(terminal.received());
    }
}

// A terminal already full when the run starts (a pane nobody reads) holds up neither the query
// at the start nor the messages and the console output at the end for more than a short wait.
TEST(TerminalUnread, AFullTerminalHoldsUpNeitherTheStartNorTheEnd) {
    struct Run {
        const char* what;
        const char* program;
        const char* host;
        // The program's session has the terminal, so the terminal is asked what it can show.
        bool in_foreground;
        // Else the shot's failure is a message to the terminal at the end.
        bool shot_writable;
        int signal;  // 0: the program ends by itself
        int status;
    };
    const Run runs[] = {
        {"asked at the start", "firead", "terminal", true, true, SIGTERM, 143},
        {"a message at the end", "firead", "terminal", false, false, SIGTERM, 143},
        {"the console output of a headless run", "mandala", "headless", false, true, 0, 205},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        PtyTerminal terminal(80, 25);
        terminal.fill();
        const std::string shot =
            testsupport::temp_path(run.shot_writable ? "shot.png" : "missing/shot.png");
        testsupport::Arguments runner;
        if (run.in_foreground) runner = {"/usr/bin/setsid", "--ctty"};
        testsupport::Process program = run_on(terminal, run.program, run.host, shot, runner);
        auto acted = std::chrono::steady_clock::now() + 20s;  // a run that ends by itself
        if (run.signal != 0) {
            // Long enough for the run to have shown its picture.
            std::this_thread::sleep_for(1s);
            kill(program.pid(), run.signal);
            acted = std::chrono::steady_clock::now() + 1s;
        }
        const testsupport::RunResult result = program.wait(
            std::chrono::ceil<std::chrono::milliseconds>(acted - std::chrono::steady_clock::now()));
        EXPECT_FALSE(result.timed_out) << "not ended in time";
        if (result.timed_out) continue;
        EXPECT_EQ(result.exit_code, run.status);
        if (run.shot_writable) {
            EXPECT_EQ(testsupport::read_png(shot).width, 320);
        }
        EXPECT_EQ(terminal.modes().c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
        EXPECT_EQ(fcntl(terminal.far_side(), F_GETFL) & O_NONBLOCK, 0);
    }
}

// The most the program ever held in memory, in KB.
long peak_kilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(TerminalHuge, AHugeTerminalCostsNoMoreThanThePictureAndSignalsStillEndTheRun) {
    for (const int size : {65535, 20000}) {
        SCOPED_TRACE(std::to_string(size) + " x " + std::to_string(size));
        PtyTerminal terminal(size, size);
        testsupport::Process firead = firead_on(terminal, testsupport::temp_path("shot.png"));
        ASSERT_TRUE(terminal.read_until(update_ends, 10s));
        terminal.read_for(500ms);  // a few refreshes more
        // A few MB (some tens with the sanitizers); a grid of the whole terminal took GBs.
        EXPECT_LT(peak_kilobytes(firead.pid()), 128 * 1024);
        kill(firead.pid(), SIGTERM);
        const auto acted = std::chrono::steady_clock::now();
        terminal.read_for(300ms);
        const testsupport::RunResult result =
            firead.wait(std::chrono::ceil<std::chrono::milliseconds>(
                acted + 1s - std::chrono::steady_clock::now()));
        ASSERT_FALSE(result.timed_out) << "not ended within a second";
        EXPECT_EQ(result.exit_code, 143);
    }
}

// A terminal that answers nothing (the pseudo-terminal `script` gives the program, whose
// foreground it runs in) is asked once, and after the short wait for answers gets cells.
TEST(TerminalAsked, ATerminalThatAnswersNothingGetsCellsAfterAShortWait) {
    const std::string command =
        "env DOSVGA_HOST=terminal TERM=xterm-256color COLORTERM=truecolor " +
        testsupport::installed_path("firead");
    const auto started = std::chrono::steady_clock::now();
    testsupport::Process script("/usr/bin/script", {}, {"-qec", command, "/dev/null"});
    ASSERT_TRUE(script.await_output("\x1b[?2026h", 20s)) << "nothing drawn";
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(script.await_output("\xe2\x96\x80", 20s)) << "no cells";
    kill(script.pid(), SIGTERM);
    const std::string sent = script.wait(20s).out;
    // The terminal's title is kept, then come the queries, before the alternate screen.
    EXPECT_EQ(sent.rfind("\x1b[22;2t\x1b_Gi=31,", 0), 0u) << sent.substr(0, 80);
    EXPECT_LT(sent.find("\x1b[c"), sent.find("\x1b[?1049h"));
    EXPECT_EQ(sent.find("\x1b_Ga=T"), std::string::npos)
        << "a picture for a terminal that has none";
    // The wait is bounded; its length goes to the log, machines being as slow as they are.
    RecordProperty("first_picture_ms", static_cast<int>(waited.count()));
    EXPECT_LT(waited, 5s);
}

}  // namespace
