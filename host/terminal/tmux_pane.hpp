#pragma once
// Where the pane this process runs in lies in the terminal tmux runs in, as tmux tells it.
#include <optional>

namespace host {

struct PaneCorner {
    int row = 0, column = 0;  // the terminal's cells, from 0
};

// Asks tmux (its server as TMUX names it, the pane as TMUX_PANE does) where the pane's corner
// is, a status line at the top counted; none where tmux does not tell within a second.
std::optional<PaneCorner> tmux_pane_corner();

}  // namespace host
