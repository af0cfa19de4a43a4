// The terminal host on a terminal of the test's own that answers the start's queries: as a
// kitty of a given version does (only a kitty that repeats pixels, before 0.32.2, is left to
// enlarge the picture; every later one is sent the enlargement made here), or as a sixel
// terminal whose largest image may be too small for the picture (cells are drawn then).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/harness.hpp"
#include "tests/support/pty_terminal.hpp"

namespace {

using e2e::PtyTerminal;
using namespace std::chrono_literals;

// firead in the foreground of `terminal` of type `term`, which gives `answers` to the queries;
// what it was sent up to its first picture, and for `then` after it.
std::string first_picture(PtyTerminal& terminal, const char* term, const std::string& answers,
                          std::chrono::milliseconds then = 0ms) {
    testsupport::StartOptions on_terminal;
    on_terminal.terminal = terminal.far_side();
    testsupport::Process firead("/usr/bin/setsid",
                                {{"DOSVGA_HOST", "terminal"},
                                 {"TERM", term},
                                 {"DOSVGA_SHOT", testsupport::temp_path("shot.png")}},
                                {"--ctty", testsupport::installed_path("firead")}, on_terminal);
    EXPECT_TRUE(terminal.read_until("\x1b[c", 10s)) << "not asked";
    terminal.type(answers);
    EXPECT_TRUE(terminal.read_until("\x1b[?2026l", 10s)) << "no picture";
    terminal.read_for(then);
    kill(firead.pid(), SIGTERM);
    EXPECT_EQ(firead.wait(10s).exit_code, 143);
    return terminal.received();
}

TEST(TerminalAnswers, OnlyAKittyThatRepeatsPixelsEnlargesThePicture) {
    struct Case {
        const char* name;
        const char* image;  // of the whole image's keys, as sent
    };
    // 170 x 65 cells of 10 x 20 pixels: firead's 320 x 200 enlarged 5 x 6 times, 1600 x 1200.
    for (const Case& run : {
             // A pixel for each block of one colour, stretched over 160 x 60 cells.
             Case{"kitty(0.26.5)", ",c=160,r=60,m="},
             // Enlarged here: an indexed PNG of the whole 1600 x 1200, at its own size.
             Case{"kitty(0.35.2)", "a=T,i=1,p=1,q=2,C=1,f=100,s=1600,v=1200,X=0,Y=10,"},
         }) {
        SCOPED_TRACE(run.name);
        PtyTerminal terminal(170, 65);
        const std::string sent =
            first_picture(terminal, "xterm-kitty",
                          std::string("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1bP>|") + run.name +
                              "\x1b\\\x1b[?62;22c");
        EXPECT_NE(sent.find(run.image), std::string::npos)
            << sent.substr(sent.find("\x1b_Ga=T"), 80);
    }
}

TEST(TerminalAnswers, ASixelAreaTooSmallForThePictureMeansCells) {
    struct Case {
        const char* largest;  // the XTSMGRAPHICS answer
        bool sixels;
    };
    // 170 x 65 cells of 10 x 20 pixels hold firead's 320 x 200 several times over.
    for (const Case& run : {
             Case{"\x1b[?2;0;1;1S", false},
             Case{"\x1b[?2;0;319;1200S", false},
             Case{"\x1b[?2;0;1600;1200S", true},
             Case{"", true},
         }) {
        SCOPED_TRACE(testing::PrintToString(std::string(run.largest)));
        PtyTerminal terminal(170, 65);
        const std::string sent = first_picture(
            terminal, "xterm-256color",
            std::string("\x1b[6;20;10t") + run.largest + "\x1bP>|XTerm(379)\x1b\\\x1b[?62;4c", 2s);
        const bool sixels = sent.find("\x1bP0;1q") != std::string::npos;
        const bool cells = sent.find("\xe2\x96\x80") != std::string::npos ||
                           sent.find("\xe2\x96\x84") != std::string::npos;
        EXPECT_EQ(sixels, run.sixels);
        EXPECT_EQ(cells, !run.sixels);
    }
}

// The address sanitizer reserves terabytes of address space for its shadow memory: there the
// run cannot be held within 512 MB of it, and only the normal build is.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool limits_address_space = false;
#else
constexpr bool limits_address_space = true;
#endif

// Sizes no terminal has: cells of 65535 pixels, sixel maximums of 65535 and 2^31 - 1, numbers
// past `int`, a window of 65535 x 65535 pixels. The run stays within 512 MB, draws and ends on
// Esc with 0.
TEST(TerminalAnswers, AbsurdSizesAreBounded) {
    for (const char* answers : {
             "\x1b[6;65535;65535t\x1b[?2;0;65535;65535S\x1b[?62;4c",
             "\x1b[6;20;4294967306t\x1b[?2;0;2147483647;2147483647S\x1b[?62;4c",
             "\x1b[?2;0;4294967306;4294967306S\x1b[?62;4c",
         }) {
        SCOPED_TRACE(testing::PrintToString(std::string(answers)));
        PtyTerminal terminal(80, 25, 65535, 65535);
        testsupport::StartOptions on_terminal;
        on_terminal.terminal = terminal.far_side();
        testsupport::Arguments command = {"--ctty", "/usr/bin/prlimit", "--as=536870912", "--"};
        if (!limits_address_space) command.resize(1);
        command.push_back(testsupport::installed_path("firead"));
        testsupport::Process firead("/usr/bin/setsid",
                                    {{"DOSVGA_HOST", "terminal"}, {"TERM", "xterm-256color"}},
                                    command, on_terminal);
        EXPECT_TRUE(terminal.read_until("\x1b[c", 10s)) << "not asked";
        terminal.type(answers);
        EXPECT_TRUE(terminal.read_until("\x1b[?2026l", 10s)) << "no picture";
        terminal.read_for(500ms);
        terminal.type("\x1b");
        EXPECT_EQ(firead.wait(10s).exit_code, 0);
    }
}

}  // namespace
