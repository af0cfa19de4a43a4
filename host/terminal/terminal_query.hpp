#pragma once
// What the terminal can show beyond cells, asked once at the start: one batch of queries, the
// kitty graphics query (and whether it reads pictures from shared memory), the cell size in pixels,
// the largest sixel image, the terminal's name and version, and the primary device attributes last,
// whose answer (every terminal gives one) ends the wait.
#include <string>
#include <string_view>

namespace host {

struct TerminalAnswers {
    bool kitty_graphics = false;            // the graphics query was answered OK
    bool kitty_shared_memory = false;       // and the one of a picture in shared memory
    bool sixel = false;                     // the device attributes include 4
    int cell_width = 0, cell_height = 0;    // pixels; 0 where not told
    int sixel_width = 0, sixel_height = 0;  // the largest sixel image; 0 where not told
    std::string name;                       // as the terminal names itself: "kitty(0.26.5)"
    bool complete = false;                  // the device attributes arrived
    bool asked = false;                     // the queries were written
};

// The most pixels a side any size the terminal tells is taken for: a cell larger is no cell size,
// a larger sixel image is drawn this large at most (as large as any picture is drawn).
inline constexpr int largest_size_told = 4096;

// The queries, as written to the terminal.
extern const std::string_view terminal_queries;
// Inside tmux, after those: the graphics query and the device attributes again, each passed
// through to the terminal tmux runs in, which answers them only where tmux lets them through
// (allow-passthrough); tmux answers the device attributes itself first.
extern const std::string_view tmux_queries;
// The graphics query of a picture in the object of shared memory named `name`: a terminal
// answers it OK only where it could read that object, so on this machine.
std::string shared_memory_query(std::string_view name);
// What the answer with the terminal's name starts with; it ends with ST.
inline constexpr std::string_view name_opening = "\x1bP>|";

// Reads the terminal's replies to `terminal_queries`, whatever else (keys) comes between them;
// complete once the device attributes have been answered `attribute_answers` times.
TerminalAnswers read_answers(std::string_view replies, int attribute_answers = 1);

// Asks the terminal on `input_fd` and `output_fd` and returns its answers: 200 ms at most for the
// whole query, its writing included (a terminal nobody reads holds the start up no longer), and
// an end signal cuts it short; a terminal that answers nothing gets none. Asks nothing (and
// returns none) where `input_fd` is not a terminal or the process is not in its foreground.
// The replies are read and dropped. `first` goes out just ahead of the queries, in the same write;
// `in_tmux` adds `tmux_queries`.
TerminalAnswers ask_terminal(int input_fd, int output_fd, std::string_view first = {},
                             bool in_tmux = false);

}  // namespace host
