// A held end in a terminal says so, as the window's title does: in the terminal's title, and on
// its last row wherever the picture leaves that row free, told again when the terminal is
// resized during the hold.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/tmux_session.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

constexpr char held[] = "mandala: ended with status 205 (press a key to close)";

// A row of the pane with its black cells as spaces. A cell of one colour is painted as a space
// on that colour or as a full block in it, whichever is shorter to write with the colours the
// cell before it left set; below the picture every cell is black, so either is blank there.
std::string blank_as_spaces(const std::string& row) {
    static const std::string full_block = "\u2588";
    std::string blanked;
    size_t from = 0;
    for (size_t at; (at = row.find(full_block, from)) != std::string::npos;) {
        blanked.append(row, from, at - from).append(" ");
        from = at + full_block.size();
    }
    return blanked.append(row, from);
}

// The pane's last row as plain text, without the blank cells at its ends.
std::string last_row(const e2e::Tmux& tmux) {
    const std::string text = blank_as_spaces(tmux.tmux("capture-pane -p -t t"));
    std::vector<std::string> rows;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        rows.push_back(text.substr(start, end - start));
    }
    if (rows.empty()) return {};
    const std::string& row = rows.back();
    const size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : row.substr(first, row.find_last_not_of(' ') - first + 1);
}

TEST(TerminalHeldEnd, SaysSoUnderThePictureAndAgainAfterAResize) {
    e2e::Tmux tmux("COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_SPEED=max", "mandala");
    // 320 x 200 in 120 x 60 cells: 120 x 37 of them, in the middle.
    tmux.tmux("resize-window -t t -x 120 -y 60");
    ASSERT_TRUE(
        e2e::await([&] { return tmux.pane("#{pane_title}") == held; }, std::chrono::seconds(60)))
        << tmux.pane("#{pane_title}");
    ASSERT_TRUE(tmux.await([&] { return last_row(tmux) == held; })) << last_row(tmux);
    // Centred: as many columns free on its left as on its right, give or take one.
    const std::string row = blank_as_spaces(tmux.tmux("capture-pane -p -t t -S 59 -E 59"));
    EXPECT_EQ(row.find(held), (120 - std::string(held).size()) / 2) << row;
    tmux.tmux("resize-window -t t -x 100 -y 50");
    EXPECT_TRUE(tmux.await([&] {
        return tmux.pane("#{pane_width}") == "100" && last_row(tmux) == held;
    })) << last_row(tmux);
    // A picture that fills the terminal leaves no row: 80 x 25 cells are all its own.
    tmux.tmux("resize-window -t t -x 80 -y 25");
    EXPECT_TRUE(tmux.await([&] {
        return tmux.pane("#{pane_width}") == "80" &&
               last_row(tmux).find("ended") == std::string::npos;
    })) << last_row(tmux);
    tmux.tmux("send-keys -t t x");
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); }));
    EXPECT_EQ(tmux.ending(), "205 0 1");
}

}  // namespace
