#include "host/terminal/terminal_query.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#include "host/files/bounded_write.hpp"
#include "host/terminal/kitty_command.hpp"
#include "host/terminal/kitty_shared_memory.hpp"

namespace host {
namespace {

constexpr long longest_wait_ms = 200;

// The numbers of a reply's parameters "a;b;c"; -1 for one that is empty or past int.
std::vector<int> numbers_of(std::string_view parameters) {
    std::vector<int> numbers;
    for (size_t from = 0; from <= parameters.size();) {
        size_t to = parameters.find(';', from);
        if (to == std::string_view::npos) to = parameters.size();
        int number = -1;
        const char* const first = parameters.data() + from;
        const char* const last = parameters.data() + to;
        if (std::from_chars(first, last, number).ptr != last) number = -1;
        numbers.push_back(number);
        from = to + 1;
    }
    return numbers;
}

// A size of two numbers, each from 1 to largest_size_told: one past it is no size at all.
bool size_told(const std::vector<int>& size) {
    return size.size() == 2 && size[0] > 0 && size[1] > 0 && size[0] <= largest_size_told &&
           size[1] <= largest_size_told;
}

// Finds the first control sequence in `replies` that starts with `opening`, goes on with
// digits and semicolons and ends with `final`; `parameters` gets what lies between.
bool find_sequence(std::string_view replies, std::string_view opening, char final,
                   std::string_view& parameters) {
    constexpr std::string_view parameters_allowed = "0123456789;";
    for (size_t at = replies.find(opening); at != std::string_view::npos;
         at = replies.find(opening, at + 1)) {
        const size_t start = at + opening.size();
        const size_t end = replies.find_first_not_of(parameters_allowed, start);
        if (end != std::string_view::npos && replies[end] == final) {
            parameters = replies.substr(start, end - start);
            return true;
        }
    }
    return false;
}

}  // namespace

// A 1 x 1 RGB picture queried (a=q: checked, never stored or shown), then CSI 16 t for the
// cell size in pixels, the largest sixel image (XTSMGRAPHICS), the name and version (XTVERSION),
// then the primary device attributes.
const std::string_view terminal_queries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[?2;1;0S\x1b[>0q\x1b[c";

const std::string_view tmux_queries =
    "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\\x1bPtmux;\x1b\x1b[c\x1b\\";

std::string shared_memory_query(std::string_view name) {
    return "\x1b_Gi=32,s=1,v=1,a=q,t=s,f=24;" + base64(name) + "\x1b\\";
}

TerminalAnswers read_answers(std::string_view replies, int attribute_answers) {
    TerminalAnswers answers;
    std::string_view parameters;
    answers.kitty_graphics = replies.find("\x1b_Gi=31;OK\x1b\\") != std::string_view::npos;
    answers.kitty_shared_memory = replies.find("\x1b_Gi=32;OK\x1b\\") != std::string_view::npos;
    if (find_sequence(replies, "\x1b[6;", 't', parameters)) {
        const std::vector<int> size = numbers_of(parameters);
        if (size_told(size)) {
            answers.cell_height = size[0];
            answers.cell_width = size[1];
        }
    }
    if (find_sequence(replies, "\x1b[?2;0;", 'S', parameters)) {
        // A terminal that draws any size, or more than anyone needs, draws the largest picture.
        const std::vector<int> size = numbers_of(parameters);
        if (size.size() == 2 && size[0] > 0 && size[1] > 0) {
            answers.sixel_width = std::min(size[0], largest_size_told);
            answers.sixel_height = std::min(size[1], largest_size_told);
        }
    }
    if (const size_t start = replies.find(name_opening); start != std::string_view::npos) {
        const size_t end = replies.find("\x1b\\", start);
        if (end != std::string_view::npos) {
            answers.name =
                replies.substr(start + name_opening.size(), end - start - name_opening.size());
        }
    }
    if (find_sequence(replies, "\x1b[?", 'c', parameters)) {
        const std::vector<int> attributes = numbers_of(parameters);
        for (size_t i = 1; i < attributes.size(); ++i) answers.sixel |= attributes[i] == 4;
    }
    int answered = 0;
    for (std::string_view rest = replies;
         answered < attribute_answers && find_sequence(rest, "\x1b[?", 'c', parameters);
         ++answered) {
        rest =
            rest.substr(static_cast<size_t>(parameters.data() - rest.data()) + parameters.size());
    }
    answers.complete = answered == attribute_answers;
    return answers;
}

TerminalAnswers ask_terminal(int input_fd, int output_fd, std::string_view first, bool in_tmux) {
    if (isatty(input_fd) != 1 || tcgetpgrp(input_fd) != getpgrp()) return {};
    termios saved{};
    if (tcgetattr(input_fd, &saved) != 0) return {};
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(input_fd, TCSANOW, &quiet);
    // The whole query, its writing included: a terminal nobody reads is not waited for longer.
    const long deadline = monotonic_ms() + longest_wait_ms;
    const UnblockedTerminal output = unblocked_terminal(output_fd);
    // A picture of one pixel in shared memory, for the terminal to take if it can: the object is
    // unlinked once the answers are in, if the terminal has not.
    KittySharedMemory memory;
    constexpr uint8_t black[3] = {0, 0, 0};
    memory.start(sizeof black);
    memory.row(black);
    const std::string query_object = memory.finish();
    const std::string shared_query = query_object.empty() ? "" : shared_memory_query(query_object);
    // It goes after the graphics query, and inside tmux passed through too.
    const size_t graphics_query_end = terminal_queries.find("\x1b\\") + 2;
    std::string batch(first);
    batch += terminal_queries.substr(0, graphics_query_end);
    batch += shared_query;
    batch += terminal_queries.substr(graphics_query_end);
    if (in_tmux) {
        if (!shared_query.empty()) batch += tmux_passthrough(shared_query);
        batch += tmux_queries;
    }
    write_until(output.fd, batch, deadline);
    release_unblocked(output);
    std::string replies;
    TerminalAnswers answers;
    answers.asked = true;
    while (!answers.complete) {
        const long left = deadline - monotonic_ms();
        if (left <= 0) break;
        pollfd input{input_fd, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(left));
        // An end signal: the run ends at its first turn, unasked.
        if (ready < 0 && errno == EINTR) break;
        if (ready <= 0) continue;
        char buffer[256];
        const ssize_t count = read(input_fd, buffer, sizeof buffer);
        if (count <= 0) break;
        replies.append(buffer, static_cast<size_t>(count));
        answers = read_answers(replies, in_tmux ? 2 : 1);
        answers.asked = true;
    }
    tcsetattr(input_fd, TCSANOW, &saved);
    return answers;
}

}  // namespace host
