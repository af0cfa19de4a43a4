// Wall times of whole headless runs of the installed plot programs.
// Usage: plots_wall_bench [bin-dir] (default: the build's install stage; install it first).
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/support/harness.hpp"

namespace {

struct Run {
    const char* program;
    const char* keys;
    const char* what;
};

const Run runs[] = {
    {"mandala", "1:00", "mandala to its fault at pass 385 (509,184 steps)"},
    {"xyshade", "307201:01", "xyshade, the whole drawing (307,200 pixels)"},
    {"sinetrail", "200000:01", "sinetrail, 200,000 iterations"},
    {"sineplot", "1:00", "sineplot, 1,638 points"},
};

}  // namespace

int main(int argc, char** argv) {
    const std::string bin = argc > 1 ? argv[1] : PLOTS_STAGE_BIN;
    constexpr int repeats = 3;
    for (const Run& run : runs) {
        double best = 0;
        int exit_code = -1;
        for (int n = 0; n < repeats; ++n) {
            const auto start = std::chrono::steady_clock::now();
            exit_code =
                testsupport::run_executable(bin + "/" + run.program, {{"DOSVGA_KEYS", run.keys}})
                    .exit_code;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (n == 0 || took.count() < best) best = took.count();
        }
        std::printf("%-52s %8.3f s  (best of %d, exit code %d)\n", run.what, best, repeats,
                    exit_code);
    }
    return 0;
}
