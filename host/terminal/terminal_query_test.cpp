#include "host/terminal/terminal_query.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(TerminalQuery, AnswersAreReadWhateverComesBetweenThem) {
    struct Case {
        const char* replies;
        bool kitty, sixel;
        int cell_width, cell_height;
        bool complete;
    };
    const Case cases[] = {
        // A terminal with the graphics protocol and its cell size.
        {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c", true, false, 10, 20, true},
        // Sixel among the attributes, in any place but the first (the terminal's class).
        {"\x1b[?63;1;2;4;6;9;15;22c", false, true, 0, 0, true},
        {"\x1b[?4;1c", false, false, 0, 0, true},
        // The graphics protocol refused, a key typed on the way.
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\x\x1b[?62;4c", false, true, 0, 0, true},
        // Nothing yet, or only part of the last answer.
        {"", false, false, 0, 0, false},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4", true, false, 0, 0, false},
        // A cell size of nothing is no cell size, nor one past 4096 pixels or past int.
        {"\x1b[6;0;0t\x1b[?1;2c", false, false, 0, 0, true},
        {"\x1b[6;65535;65535t\x1b[?1;2c", false, false, 0, 0, true},
        {"\x1b[6;20;4294967306t\x1b[?1;2c", false, false, 0, 0, true},
        {"\x1b[6;4096;4096t\x1b[?1;2c", false, false, 4096, 4096, true},
    };
    for (const Case& c : cases) {
        const host::TerminalAnswers answers = host::read_answers(c.replies);
        EXPECT_EQ(answers.kitty_graphics, c.kitty) << testing::PrintToString(c.replies);
        EXPECT_EQ(answers.sixel, c.sixel) << testing::PrintToString(c.replies);
        EXPECT_EQ(answers.cell_width, c.cell_width) << testing::PrintToString(c.replies);
        EXPECT_EQ(answers.cell_height, c.cell_height) << testing::PrintToString(c.replies);
        EXPECT_EQ(answers.complete, c.complete) << testing::PrintToString(c.replies);
    }
}

// Only a terminal that read the picture in shared memory answers its query OK.
TEST(TerminalQuery, TheSharedMemoryAnswer) {
    const std::pair<const char*, bool> cases[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b_Gi=32;OK\x1b\\\x1b[?62;c", true},
        {"\x1b_Gi=31;OK\x1b\\\x1b_Gi=32;EBADF:Failed to open file\x1b\\\x1b[?62;c", false},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", false},
        {"\x1b_Gi=32;OK", false},  // not all there yet
    };
    for (const auto& [replies, shared] : cases) {
        EXPECT_EQ(host::read_answers(replies).kitty_shared_memory, shared)
            << testing::PrintToString(replies);
    }
}

TEST(TerminalQuery, TheTerminalsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"\x1b[6;18;9t\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", "kitty(0.26.5)"},
        {"\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4c", "XTerm(379)"},
        {"\x1bP>|kitty(0.2", ""},  // not all there yet
        {"\x1b[?62;c", ""},
    };
    for (const auto& [replies, name] : cases) {
        EXPECT_EQ(host::read_answers(replies).name, name) << testing::PrintToString(replies);
    }
}

TEST(TerminalQuery, TheLargestSixelImage) {
    struct Case {
        const char* replies;
        int width, height;
    };
    const Case cases[] = {
        {"\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c", 1000, 1000},
        {"\x1b[?2;0;2560;1440S", 2560, 1440},
        {"\x1b[?2;3;0;0S\x1b[?63;4c", 0, 0},  // refused
        {"\x1b[?2;0;0;0S", 0, 0},
        // More than any picture is drawn at is as much as one is; past int is nothing.
        {"\x1b[?2;0;65535;65535S", 4096, 4096},
        {"\x1b[?2;0;2147483647;2147483647S", 4096, 4096},
        {"\x1b[?2;0;2147483648;1000S", 0, 0},
    };
    for (const Case& c : cases) {
        const host::TerminalAnswers answers = host::read_answers(c.replies);
        EXPECT_EQ(answers.sixel_width, c.width) << testing::PrintToString(c.replies);
        EXPECT_EQ(answers.sixel_height, c.height) << testing::PrintToString(c.replies);
    }
}

// Inside tmux the graphics query and the device attributes go again, passed through: tmux
// answers the attributes itself at once, the terminal outside answers both later, or nothing
// where tmux does not let them through.
TEST(TerminalQuery, InsideTmuxTheAnswersFromOutsideAreWaitedFor) {
    struct Case {
        const char* replies;
        bool kitty, complete;
    };
    const Case cases[] = {
        {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", false, false},
        {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c\x1b_Gi=31;OK\x1b\\", true, false},
        {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, true},
        {"\x1b[?1;2c\x1b[?63;1;4c", false, true},  // a terminal outside without the protocol
    };
    for (const Case& c : cases) {
        const host::TerminalAnswers answers = host::read_answers(c.replies, 2);
        EXPECT_EQ(answers.kitty_graphics, c.kitty) << testing::PrintToString(c.replies);
        EXPECT_EQ(answers.complete, c.complete) << testing::PrintToString(c.replies);
        EXPECT_FALSE(answers.sixel) << "tmux's own attributes count, not those from outside";
    }
    // The queries passed through, each escape doubled inside.
    EXPECT_EQ(host::tmux_queries,
              "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\"
              "\x1bPtmux;\x1b\x1b[c\x1b\\");
}

}  // namespace
