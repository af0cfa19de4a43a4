// The PC in a terminal: the exact picture through the kitty graphics protocol where the
// terminal has it (also through tmux, where it passes the protocol on), as sixels where it has
// those, else half-block cells in true or 256 colours, fitted to the terminal's size, each refresh
// one synchronized update of what changed, sent only as fast as the terminal takes it.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/real_time_host.hpp"
#include "host/terminal/cell_painting.hpp"
#include "host/terminal/kitty_picture.hpp"
#include "host/terminal/sixel_picture.hpp"
#include "host/terminal/terminal_keys.hpp"
#include "host/terminal/terminal_query.hpp"
#include "host/terminal/terminal_state.hpp"
#include "host/terminal/tmux_pane.hpp"

namespace host {
namespace {

// Terminals report no releases: a key is let go this long after it was typed, long enough
// for a program polling once per refresh to see it down.
constexpr auto key_hold = std::chrono::milliseconds(100);

constexpr uint16_t f6_make_code = 0x40;

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t suspend_asked = 0;

void note_resize(int) {
    resized = 1;
}

void note_suspend(int) {
    suspend_asked = 1;
}

// A terminal that can move its cursor and show colours; the reason why not, empty when it can.
std::string cannot_draw_on(const char* term) {
    if (term == nullptr || *term == '\0') return "TERM is not set";
    if (std::string_view(term) == "dumb") return "TERM is dumb";
    return {};
}

class TerminalHost final : public RealTimeHost {
  public:
    using RealTimeHost::RealTimeHost;
    ~TerminalHost() override { shutdown(); }

    void start(pc::Machine& machine) override {
        if (isatty(output_fd) != 1) {
            throw std::runtime_error("the terminal host needs a terminal on standard output");
        }
        if (const std::string why = cannot_draw_on(std::getenv("TERM")); !why.empty()) {
            throw std::runtime_error(why + ": the terminal host needs a terminal that can draw");
        }
        input_fd_ = isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
        depth_ = colour_depth_from(std::getenv("COLORTERM"), std::getenv("TERM"));
        const TerminalPictures pictures = settings().terminal_pictures;
        const char* tmux = std::getenv("TMUX");
        in_tmux_ = tmux != nullptr && *tmux != '\0';
        if (pictures == TerminalPictures::asked) {
            // The title is kept before the queries: a terminal that takes a query it does not
            // know for a title (tmux does) gets its own title back all the same.
            answers_ = ask_terminal(STDIN_FILENO, output_fd, push_title, in_tmux_);
            title_pushed_ = answers_.asked;
            sixel_picture_.set_largest(answers_.sixel_width, answers_.sixel_height);
            kitty_picture_.let_terminal_enlarge(enlarges_exactly(answers_.name));
            if (answers_.kitty_shared_memory) kitty_picture_.use_shared_memory();
            way_ = answers_.kitty_graphics ? TerminalPictures::kitty
                   : answers_.sixel        ? TerminalPictures::sixel
                                           : TerminalPictures::cells;
        } else {
            way_ = pictures;
        }
        find_pane();
        RealTimeHost::start(machine);
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = note_resize;
        sigaction(SIGWINCH, &action, &previous_resize_action_);
        suspend_asked = 0;
        action.sa_handler = note_suspend;
        sigaction(SIGTSTP, &action, &previous_suspend_action_);
        take_over_terminal(input_fd_, output_fd, output_);
        started_ = true;
        set_title(state_);
        measure();
    }

    void console_out(uint8_t byte) override { held_console_.push_back(static_cast<char>(byte)); }

    // Without a terminal to type in, no key could ever let the end go.
    void hold_end(int code) override {
        if (input_fd_ >= 0) RealTimeHost::hold_end(code);
    }

    void shutdown() override {
        if (std::exchange(started_, false)) {
            if (way_ == TerminalPictures::kitty) output_.add(kitty_picture_.erase());
            if (std::exchange(title_pushed_, false)) output_.add(pop_title);
            // What the program wrote goes to the terminal it was meant for, once it is back.
            give_back_terminal(output_, held_console_);
            held_console_.clear();
            sigaction(SIGWINCH, &previous_resize_action_, nullptr);
            sigaction(SIGTSTP, &previous_suspend_action_, nullptr);
        }
        HostBase::shutdown();
    }

  protected:
    // The terminal's title says what the window's does: the program, its speed and whether
    // it is paused, and the held end; the title the terminal had is kept on its stack and put
    // back at the end.
    void show_state(const std::string& title) override {
        state_ = title;
        if (started_) set_title(title);
    }
    void show_end(int code) override {
        end_line_ = settings().program_name;
        end_line_ += ": ended with status ";
        end_line_ += std::to_string(code);
        end_line_ += " (press a key to close)";
        set_title(end_line_);
        tell_end();
    }

    void take_input() override {
        if (output_.try_flush() && owed_) {
            if (const pc::Frame* frame = latest_frame()) show(*frame);
        }
        if (suspend_asked != 0) suspend();
        if (resized != 0) refit();
        if (input_fd_ >= 0) read_keys();
        if (!releases_.empty() && clock_now() >= release_due_) release();
    }

    void wait_for_input(Clock::time_point deadline) override {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock_now());
        if (left.count() <= 0) return;
        // Keys, or room for what waits to be written (no descriptor: not waited for).
        pollfd ready[] = {{input_fd_, POLLIN, 0},
                          {output_.empty() ? -1 : output_.fd(), POLLOUT, 0}};
        // A signal (a resize, an end) cuts the wait short, which is what it should do.
        poll(ready, 2, static_cast<int>(left.count()));
    }

    Clock::time_point next_own_deadline() const override {
        const Clock::time_point release =
            releases_.empty() ? Clock::time_point::max() : release_due_;
        return keys_.unfinished() ? std::min(release, last_input_ + keys_.sequence_timeout)
                                  : release;
    }

    // A terminal that has not yet taken all of the last refresh (its bytes, or the pictures
    // handed to it in shared memory) skips this one: once it has, the latest picture paints what
    // changed since the last it was given, instead of a queue of stale pictures.
    void show(const pc::Frame& frame) override {
        const bool behind = !output_.try_flush();
        if (behind && way_ == TerminalPictures::kitty) kitty_picture_.fell_behind();
        owed_ = behind || (way_ == TerminalPictures::kitty && !kitty_picture_.taken());
        if (owed_) return;
        // A sixel area too small for the picture (a terminal's tiny largest image) means cells,
        // for as long as it is; the screen is cleared when the kind drawn changes.
        const bool pictures = draws_pictures() && (way_ != TerminalPictures::sixel ||
                                                   sixel_picture_.holds(frame, area_));
        if (drew_pictures_.has_value() && *drew_pictures_ != pictures) {
            output_.add("\x1b[0m\x1b[2J");
            shown_ = {};
            sixel_picture_.forget();
        }
        drew_pictures_ = pictures;
        if (pictures) {
            output_.add(way_ == TerminalPictures::kitty ? kitty_picture_.show(frame, area_)
                                                        : sixel_picture_.show(frame, area_));
        } else {
            CellGrid next = sample_cells(frame, columns_, rows_, depth_);
            output_.add(paint_cells(shown_, next, depth_));
            shown_ = std::move(next);
        }
        output_.try_flush();
        // Painted anew while held (after a resize, or once the terminal took it), the end is
        // told again.
        if (holding()) tell_end();
    }

  private:
    static constexpr int output_fd = STDOUT_FILENO;
    static constexpr size_t most_input_at_a_turn = 4096;
    static constexpr char push_title[] = "\x1b[22;2t";
    static constexpr char pop_title[] = "\x1b[23;2t";

    // OSC 2, without the control characters a title cannot hold.
    void set_title(std::string title) {
        if (!std::exchange(title_pushed_, true)) output_.add(push_title);
        std::erase_if(title,
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
        output_.add("\x1b]2;" + title + "\x1b\\");
        output_.try_flush();
    }

    // Without the cell size in pixels no picture can be placed, and cells are drawn.
    bool draws_pictures() const {
        return way_ != TerminalPictures::cells && area_.cell_width > 0 && area_.cell_height > 0;
    }

    // The held end, on the terminal's last row too where the picture leaves that free: the
    // line the title holds, in the middle.
    void tell_end() {
        const bool row_free =
            drew_pictures_.value_or(draws_pictures())
                ? way_ == TerminalPictures::sixel || kitty_picture_.last_row() < rows_ - 1
                : shown_.rows_below_picture > 0;
        if (end_line_.empty() || !row_free) return;
        const std::string line = end_line_.substr(0, static_cast<size_t>(columns_));
        std::string out = "\x1b[0m\x1b[";
        out += std::to_string(rows_);
        out += ';';
        out += std::to_string((columns_ - static_cast<int>(line.size())) / 2 + 1);
        out += 'H';
        out += line;
        output_.add(out);
        output_.try_flush();
    }

    void measure() {
        winsize size{};
        if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            columns_ = size.ws_col;
            rows_ = size.ws_row;
        }
        // The cell size in pixels: from the window's size where the terminal gives it, else
        // as the terminal answered.
        area_ = {columns_, rows_, answers_.cell_width, answers_.cell_height};
        // A cell past the largest size believed is none, as in the terminal's answer.
        if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
            const int width = size.ws_xpixel / columns_, height = size.ws_ypixel / rows_;
            const bool believed = width <= largest_size_told && height <= largest_size_told;
            area_.cell_width = believed ? width : 0;
            area_.cell_height = believed ? height : 0;
        }
    }

    // Ctrl+Z: while the process is stopped the shell has the terminal as it was before the
    // run, its title too; when the process goes on, the terminal is taken again, titled again
    // and the picture drawn anew.
    void suspend() {
        suspend_asked = 0;
        if (way_ == TerminalPictures::kitty) output_.add(kitty_picture_.erase());
        if (std::exchange(title_pushed_, false)) output_.add(pop_title);
        give_back_terminal(output_);
        struct sigaction stop {
        }, ours{};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTSTP, &stop, &ours);
        raise(SIGTSTP);  // returns once SIGCONT has arrived
        sigaction(SIGTSTP, &ours, nullptr);
        take_over_terminal(input_fd_, output_fd, output_);
        // The shell has set a title of its own meanwhile ("fg", say).
        set_title(end_line_.empty() ? state_ : end_line_);
        refit();
    }

    // Inside tmux the kitty picture goes to the terminal tmux runs in, from the pane's corner
    // there (which a resize may move); where tmux does not say where that is, cells are drawn.
    void find_pane() {
        if (!in_tmux_ || way_ != TerminalPictures::kitty) return;
        if (const auto corner = tmux_pane_corner()) {
            kitty_picture_.pass_through_tmux(corner->row, corner->column);
        } else {
            way_ = TerminalPictures::cells;
        }
    }

    void refit() {
        resized = 0;
        measure();
        if (way_ == TerminalPictures::kitty) output_.add(kitty_picture_.erase());
        find_pane();
        output_.add("\x1b[0m\x1b[2J");
        shown_ = {};
        sixel_picture_.forget();
        if (const pc::Frame* frame = latest_frame()) show(*frame);
    }

    // What the terminal has sent, a bounded amount at one turn so that a flood of input holds
    // up neither the refreshes nor the signals; a sequence it leaves unfinished is finished by
    // the next turn's, or ends once nothing came for the sequence timeout and nothing waits.
    void read_keys() {
        char buffer[256];
        bool drained = false;
        for (size_t taken = 0; taken < most_input_at_a_turn;) {
            const ssize_t count = read(input_fd_, buffer, sizeof buffer);
            if (count <= 0) {
                drained = true;
                break;
            }
            taken += static_cast<size_t>(count);
            last_input_ = clock_now();
            take_keys(keys_.feed(std::string_view(buffer, static_cast<size_t>(count))));
        }
        if (drained && keys_.unfinished() &&
            clock_now() - last_input_ >= TerminalKeyReader::sequence_timeout) {
            take_keys(keys_.time_out());
        }
    }

    void take_keys(const std::vector<TerminalKey>& keys) {
        if (holding()) {
            // Any key lets the end go but the host's own (the speed's, the recording's), which
            // leave it in view, as in the window (and so does input that makes no key).
            const auto own_key = [](const TerminalKey& key) {
                return is_recording_key(key) ||
                       speed_request_for_key(key.code, key.ctrl).has_value();
            };
            if ((keys.empty() && !keys_.unfinished()) ||
                !std::all_of(keys.begin(), keys.end(), own_key)) {
                let_go();
            }
            return;
        }
        for (const TerminalKey& key : keys) press(key);
    }

    // Ctrl+F6, as in the window.
    static bool is_recording_key(const TerminalKey& key) {
        return key.code == f6_make_code && key.ctrl;
    }

    void press(const TerminalKey& key) {
        if (is_recording_key(key)) {
            toggle_recording();
            return;
        }
        if (const auto request = speed_request_for_key(key.code, key.ctrl)) {
            take_request(*request);
            return;
        }
        if (paused()) return;  // a paused program takes no keys
        auto add = [](std::vector<uint8_t>& bytes, uint16_t code, bool up) {
            const ScanBytes sent = make_break_bytes(code, !up);
            bytes.insert(bytes.end(), sent.bytes.begin(), sent.bytes.begin() + sent.count);
        };
        // The terminal's own repeat of a held key: the keyboard's typematic, make codes again.
        if (!releases_.empty() && key == held_) {
            std::vector<uint8_t> again;
            add(again, key.code, false);
            for (uint8_t byte : again) send_key_byte(byte);
            release_due_ = clock_now() + key_hold;
            return;
        }
        release();  // a key typed over a held one lets that one go first
        std::vector<uint8_t> down;
        const struct {
            bool held;
            uint16_t code;
        } modifiers[] = {{key.ctrl, left_ctrl_make_code},
                         {key.alt, left_alt_make_code},
                         {key.shift, left_shift_make_code}};
        for (const auto& m : modifiers) {
            if (m.held) add(down, m.code, false);
        }
        add(down, key.code, false);
        add(releases_, key.code, true);
        for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) {
            if (m->held) add(releases_, m->code, true);
        }
        for (uint8_t byte : down) send_key_byte(byte);
        held_ = key;
        release_due_ = clock_now() + key_hold;
    }

    void release() {
        for (uint8_t byte : releases_) send_key_byte(byte);
        releases_.clear();
    }

    bool started_ = false;
    bool title_pushed_ = false;
    std::string state_;     // the title while the program runs
    std::string end_line_;  // the title once the end is held
    int input_fd_ = -1;
    ColourDepth depth_ = ColourDepth::true_colour;
    int columns_ = 80, rows_ = 24;
    PendingOutput output_;
    CellGrid shown_;     // as the terminal has been sent it
    bool owed_ = false;  // a refresh was skipped and the latest picture is still to be sent
    TerminalAnswers answers_;
    bool in_tmux_ = false;                            // TMUX is set
    TerminalPictures way_ = TerminalPictures::cells;  // never asked: the answers decide it
    CellArea area_;
    KittyPicture kitty_picture_;
    SixelPicture sixel_picture_;
    std::optional<bool> drew_pictures_;  // what the last refresh drew: a picture, or cells
    TerminalKeyReader keys_;
    Clock::time_point last_input_{};  // when the terminal last sent something
    std::vector<uint8_t> releases_;   // for the key still held, empty when none is
    TerminalKey held_;
    Clock::time_point release_due_{};
    std::string held_console_;
    struct sigaction previous_resize_action_ {};
    struct sigaction previous_suspend_action_ {};
};

}  // namespace

std::unique_ptr<Host> make_terminal_host(const HostSettings& settings) {
    return std::make_unique<TerminalHost>(settings);
}

}  // namespace host
