#pragma once
// End-to-end test support: run the installed programs, read their PNG shots, compare pictures.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/picture/indexed_png.hpp"

namespace testsupport {

using Environment = std::vector<std::pair<std::string, std::string>>;
using Arguments = std::vector<std::string>;  // after argv[0], which is the program's path

struct RunResult {
    int exit_code = -1;   // the program's exit status; -1 when it ended by a signal
    std::string out;      // standard output, byte for byte
    std::string err;      // standard error
    int term_signal = 0;  // the signal that ended it, 0 when it exited
    bool timed_out = false;
};

// Where the installed programs are (<build>/stage/bin).
std::string installed_path(const std::string& name);

// Where a started program's surroundings differ from the usual ones.
struct StartOptions {
    std::string directory;       // its working directory; empty: the test's own
    bool output_unread = false;  // standard output a pipe whose reader has gone
    bool error_closed = false;   // standard error closed
    // Standard error a pipe already full of '.' (nothing more goes in until wait() reads it).
    bool error_full = false;
    // Standard input, output and error on this terminal (a pseudo-terminal's far side) instead,
    // nothing captured; -1: the usual ones.
    int terminal = -1;
};

// A started program: standard input /dev/null, standard output and error captured. The
// environment is the test's own less any DOSVGA_* variable, plus `env`; DOSVGA_HOST defaults to
// headless. The destructor kills a program that was never waited for.
class Process {
  public:
    Process(const std::string& path, const Environment& env, const Arguments& args = {},
            const StartOptions& options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // True once the program has installed a handler for `signal` (read from /proc).
    bool catches(int signal) const;
    // Reads standard output until it holds `text` (true) or `limit` has passed (false); what
    // was read is still part of wait()'s result.
    bool await_output(const std::string& text, std::chrono::seconds limit);
    // Collects all output and the exit status; kills the program after `limit`.
    RunResult wait(std::chrono::milliseconds limit = std::chrono::seconds(600));

  private:
    std::string out_so_far_;
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
};

// Runs the installed program <bin>/<name> and waits for it.
RunResult run_program(const std::string& name, const Environment& env, const Arguments& args = {});
// The same for any executable path (test probes that are not installed, system tools).
RunResult run_executable(const std::string& path, const Environment& env,
                         const Arguments& args = {});

// The pixels, palette and pHYs of an indexed PNG.
struct Picture : host::IndexedImage {
    std::string source_path;  // the file it was read from, empty when built in memory

    uint8_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Reads an 8-bit indexed PNG through libpng; throws std::runtime_error for anything else.
Picture read_png(const std::string& path);
// Writes `picture` as an 8-bit indexed PNG (with its pHYs when set); throws on I/O error.
void write_png(const Picture& picture, const std::string& path);

// `picture` with each pixel made a block `across` x `down`, and square pixels (pHYs 1 : 1): a
// shot as the window's Ctrl+F5 and the page's Picture link share it.
Picture enlarged(const Picture& picture, int across, int down);

// A fresh path (nothing there yet) in a temporary directory of the current test.
std::string temp_path(const std::string& leaf);
// The whole of the file at `path`, byte for byte; empty when it cannot be read.
std::string file_contents(const std::string& path);

// Same size, same palette, same pixels. On a mismatch names the first differing pixel and
// writes the actual picture beside the expected file (or into the test's temp directory).
::testing::AssertionResult pictures_equal(const Picture& expected, const Picture& actual,
                                          const std::string& label);

}  // namespace testsupport
