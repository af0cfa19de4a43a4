// How many of 1,000 refreshes of firead a real kitty is sent, and the processor time firead
// takes and the bytes it sends a refresh, in kitty windows of 640 x 400, 1280 x 960 and 1600 x 1200
// (the picture enlarged here, as for kitty from 0.32.2 on). A refresh the terminal has not taken
// in time is skipped: the ones sent are the ones shown. Between kitty and firead runs this program
// itself (--relay), passing everything on both ways and counting the synchronized updates firead
// sends; firead asks kitty what it can do, and the relay gives kitty's name as that of a later
// kitty, which interpolates, so that the program enlarges the picture itself.
// Usage (a display needed, for instance a virtual one):
//   xvfb-run -a -s "-screen 0 1700x1300x24" tests/kitty_shown_bench [bin-dir]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/kitty_relay.hpp"

namespace {

constexpr int refreshes = 1000;

// Runs `program` through the relay; writes the updates counted, the program's processor time (s)
// and the bytes it sent to `result`.
int relay(const char* result, const char* program) {
    setenv("DOSVGA_HOST", "terminal", 1);
    setenv("DOSVGA_KEYS", (std::to_string(refreshes) + ":01").c_str(), 1);
    const e2e::RelayCounts counts = e2e::relay(program);
    std::ofstream(result) << counts.updates << " " << counts.cpu_seconds << " " << counts.bytes
                          << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--relay") return relay(argv[2], argv[3]);
    const std::string bin = argc > 1 ? argv[1] : PLOTS_STAGE_BIN;
    const std::string self = std::string("/proc/") + std::to_string(getpid()) + "/exe";
    char path[4096];
    const ssize_t length = readlink(self.c_str(), path, sizeof path - 1);
    if (length <= 0) return 1;
    path[length] = '\0';
    for (const auto& [width, height] :
         {std::pair{640, 400}, std::pair{1280, 960}, std::pair{1600, 1200}}) {
        const std::string result = "/tmp/kitty_shown_bench." + std::to_string(getpid());
        std::remove(result.c_str());
        const std::string command =
            "LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o window_padding_width=0"
            " -o remember_window_size=no -o initial_window_width=" +
            std::to_string(width) + " -o initial_window_height=" + std::to_string(height) + " " +
            path + " --relay " + result + " " + bin + "/firead >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "kitty did not run\n");
            return 1;
        }
        long updates = 0, bytes = 0;
        double cpu = 0;
        std::ifstream(result) >> updates >> cpu >> bytes;
        std::remove(result.c_str());
        std::printf(
            "kitty %4d x %4d: %4ld of %d refreshes shown, %.2f ms of processor time and %.0f "
            "bytes a refresh\n",
            width, height, updates, refreshes, cpu * 1e3 / refreshes,
            static_cast<double>(bytes) / static_cast<double>(refreshes));
    }
    return 0;
}
