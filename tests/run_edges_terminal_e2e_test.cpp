// The terminal host at the edges of a run: Ctrl+Z gives the shell its terminal back and fg
// takes it again, a terminal that cannot draw is refused before anything is written to it,
// and a plain console is drawn in the colours it has.
#include <gtest/gtest.h>

#include "tests/tmux_session.hpp"

namespace {

using e2e::Tmux;

TEST(TerminalSuspend, CtrlZGivesTheTerminalBackAndFgDrawsThePictureAgain) {
    Tmux tmux{Tmux::Shell{}};
    ASSERT_TRUE(tmux.await([&] { return tmux.text().find('$') != std::string::npos; }));
    tmux.type("DOSVGA_HOST=terminal " + testsupport::installed_path("firead"));
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); }));

    tmux.tmux("send-keys -t t C-z");
    // The shell's own screen, its cursor shown, and the job stopped.
    ASSERT_TRUE(tmux.await([&] { return tmux.text().find("Stopped") != std::string::npos; }))
        << tmux.text();
    EXPECT_EQ(tmux.pane("#{alternate_on} #{cursor_flag}"), "0 1");

    tmux.type("fg; echo exit-\"\"status=$?");  // the line typed is not the line shown
    ASSERT_TRUE(tmux.await([&] { return tmux.drawn_across(80, 25); }))
        << "the picture was not drawn again";
    EXPECT_EQ(tmux.pane("#{alternate_on} #{cursor_flag}"), "1 0");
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

}  // namespace
