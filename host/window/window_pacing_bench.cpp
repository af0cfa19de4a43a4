// A timed run of the fire advertisement in the window: how evenly refreshes reach the screen
// and what the run costs the machine. Run it on a display (a virtual one will do):
//   xvfb-run -a host/window/window_pacing_bench [seconds]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/program.hpp"
#include "host/host.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Passes everything on and notes when each refresh has been handed to the display.
class TimedLink final : public pc::HostLink {
  public:
    explicit TimedLink(host::Host& host) : host_(host) {}
    void frame_ready(const pc::Frame& frame, uint64_t now_ns) override {
        host_.frame_ready(frame, now_ns);
        shown.push_back(Clock::now());
        if (shown.size() == settle_refreshes) cpu_at_settled = cpu_seconds();
    }
    void service(uint64_t now_ns) override { host_.service(now_ns); }
    void wait_until(uint64_t until_ns) override { host_.wait_until(until_ns); }
    void idle(uint64_t now_ns) override { host_.idle(now_ns); }
    void console_out(uint8_t byte) override { host_.console_out(byte); }

    static constexpr size_t settle_refreshes = 70;
    std::vector<Clock::time_point> shown;
    double cpu_at_settled = 0;

  private:
    host::Host& host_;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    host::HostSettings settings;
    settings.program_name = "firead";
    settings.kind = host::HostKind::window;
    // The fire reads the key port once per refresh: Esc after `seconds` of them, plus one
    // second to settle that is not measured.
    const auto refreshes = static_cast<uint64_t>((seconds + 1) * 70);
    settings.key_script = std::vector<pc::KeyScriptEntry>{{refreshes, 0x01}};
    const auto window = host::make_window_host(settings);
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    machine.set_key_script(*settings.key_script);
    window->start(machine);
    TimedLink link(*window);
    machine.attach(&link);
    try {
        program_main();
    } catch (const pc::ProgramEnd&) {
    }
    machine.attach(nullptr);
    window->finish(machine.now_ns());
    window->shutdown();

    const double cpu_used = cpu_seconds() - link.cpu_at_settled;
    std::vector<double> intervals_ms;
    for (size_t i = TimedLink::settle_refreshes; i < link.shown.size(); ++i) {
        intervals_ms.push_back(
            std::chrono::duration<double, std::milli>(link.shown[i] - link.shown[i - 1]).count());
    }
    if (intervals_ms.empty()) return 1;
    double sum = 0, worst = 0, squares = 0;
    for (double ms : intervals_ms) {
        sum += ms;
        worst = std::max(worst, ms);
    }
    const double mean = sum / static_cast<double>(intervals_ms.size());
    for (double ms : intervals_ms) squares += (ms - mean) * (ms - mean);
    std::printf("refreshes shown: %zu over %.2f s\n", intervals_ms.size() + 1, sum / 1000);
    std::printf("interval: mean %.3f ms (%.2f Hz), worst %.3f ms, deviation %.3f ms\n", mean,
                1000 / mean, worst, std::sqrt(squares / static_cast<double>(intervals_ms.size())));
    std::printf("cpu: %.2f %% of one core\n", 100 * cpu_used / (sum / 1000));
    return 0;
}
