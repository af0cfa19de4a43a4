#pragma once
// A private tmux server for the terminal tests: a pane of a given size running a program (or
// an interactive shell), what the pane shows, and the program's own process.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/terminal_screen.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace e2e {

class Tmux {
  public:
    explicit Tmux(const std::string& program_environment, const std::string& program = "firead") {
        // The shell stays after firead, so the pane shows the terminal as firead left it.
        start("env -i TERM=tmux-256color " + program_environment + " " +
              testsupport::installed_path(program) + "; echo exit-status=$?; exec sleep 600");
    }
    // An interactive shell with job control; `type` gives it command lines.
    struct Shell {};
    explicit Tmux(Shell) { start("env -i TERM=tmux-256color PS1='$ ' bash --norc --noprofile -i"); }
    ~Tmux() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) const {
        return e2e::command_output("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    std::string pane(const std::string& format) const {
        std::string value = tmux("display-message -p -t t " + quoted(format));
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        const std::string text = this->text();
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            result.push_back(text.substr(start, end - start));
        }
        return result;
    }
    // Waits until `ready` holds, up to ten seconds.
    template <typename Ready>
    bool await(Ready ready) const {
        return e2e::await(ready);
    }
    std::string text() const { return tmux("capture-pane -p -e -t t"); }
    // The pane's first rows x columns cells, read back as the terminal host draws them.
    termscreen::Screen cells(int columns, int rows,
                             termscreen::Inks inks = termscreen::Inks::rgb) const {
        return termscreen::Screen::from_capture(tmux("capture-pane -p -e -N -t t"), columns, rows,
                                                inks);
    }
    // Whether the pane's first rows hold exactly `columns` cells each, all drawn.
    bool drawn_across(int columns, int rows, termscreen::Inks inks = termscreen::Inks::rgb) const {
        return cells(columns, rows, inks).drawn();
    }
    bool ended() const { return text().find("exit-status=") != std::string::npos; }
    // Exit status, alternate screen on, cursor shown, once firead has ended.
    std::string ending() const {
        const std::string shown = text();
        const size_t at = shown.find("exit-status=");
        const std::string status = shown.substr(at + 12, shown.find('\n', at) - at - 12);
        return status + " " + pane("#{alternate_on} #{cursor_flag}");
    }
    // The program, started by the pane's shell.
    pid_t program() const {
        const std::string shell = pane("#{pane_pid}");
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        pid_t pid = 0;
        children >> pid;
        return pid;
    }

    void type(const std::string& line) const {
        tmux("send-keys -t t -l " + quoted(line));
        tmux("send-keys -t t Enter");
    }

  private:
    void start(const std::string& command) {
        socket_ = "dosvga-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
        const std::string config = testsupport::temp_path(socket_ + ".conf");
        std::ofstream(config) << "set -g status off\n";
        tmux("-f " + quoted(config) + " new-session -d -s t -x 80 -y 25 " + quoted(command));
    }

    static inline int count_ = 0;
    std::string socket_;
};

}  // namespace e2e
