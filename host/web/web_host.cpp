#include "host/web/web_host.hpp"

#include "host/key_codes.hpp"
#include "host/picture/frame_picture.hpp"
#include "host/web/page_canvas.hpp"
#include "host/web/page_link.hpp"
#include "host/web/page_recording.hpp"

namespace host::web {
namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

// A computing program hands the browser its turn this often, so the page keeps drawing and
// taking keys.
constexpr auto computing_turn = milliseconds(12);
// Held back this close to the next refresh, and from there let run to it without another
// turn while no further ahead of the page's clock than this: the machine gives the host its
// turn at every emulated millisecond computed, and a turn for each of the last few would cost
// the browser a timer each for nothing (the page's pictures are seen at the browser's frames,
// which come further apart).
constexpr uint64_t refresh_margin_ns = 2'000'000;

double ms_until(RealTimeHost::Clock::time_point deadline, RealTimeHost::Clock::time_point now) {
    const auto left = deadline - now;
    return left.count() <= 0 ? 0.0 : duration<double, std::milli>(left).count();
}

class WebHost final : public RealTimeHost {
  public:
    using RealTimeHost::RealTimeHost;

    void start(pc::Machine& machine) override {
        RealTimeHost::start(machine);
        last_turn_ = clock_now();
    }
    void frame_ready(const pc::Frame& frame, uint64_t now_ns) override {
        RealTimeHost::frame_ready(frame, now_ns);
        last_refresh_ns_ = now_ns;
        page_refresh();
    }
    // Nothing the page shows changes between refreshes: a program computing at a machine speed
    // runs ahead of the page's clock until just before the next one, and is held back there,
    // in one turn a refresh rather than one every emulated millisecond (each turn costs the
    // browser a timer and the module's stack put away and back). A request taken
    // meanwhile has its service turn at once, and a replay has every one, as its run had.
    void service(uint64_t now_ns) override {
        if (!replaying() && runs_ahead_within_refresh(now_ns)) {
            take_input();
            if (!asked_) return;
        }
        asked_ = false;
        RealTimeHost::service(now_ns);
    }
    void console_out(uint8_t byte) override { page_console(byte); }
    void show_state(const std::string& title) override { page_state(title); }

  protected:
    void take_input() override {
        if (clock_now() - last_turn_ >= computing_turn) give_turn(0, false);
        for (int request = 0; next_page_request(request);) {
            take_request(static_cast<SpeedRequest>(request));
            asked_ = true;
        }
        PageKey key;
        while (next_page_key(key)) {
            if (paused() && key.pressed) continue;  // a paused program takes no keys
            const ScanBytes bytes = scan_bytes_for_dom_code(key.code, key.pressed);
            for (int i = 0; i < bytes.count; ++i)
                send_key_byte(bytes.bytes[static_cast<size_t>(i)]);
        }
        if (page_wants_shot()) hand_shot_to_page(machine());
        if (page_wants_recording_toggled()) toggle_recording();
    }
    void wait_for_input(Clock::time_point deadline) override {
        give_turn(ms_until(deadline, clock_now()), true);
    }
    void sleep_precisely_until(Clock::time_point deadline) override {
        give_turn(ms_until(deadline, clock_now()), false);
    }
    // The page's timers are no more precise for a short wait than for a long one: every wait
    // is one turn, to its end.
    Clock::duration precise_stretch() const override { return Clock::duration::zero(); }
    void show(const pc::Frame& frame) override { page_canvas().show(frame); }

  private:
    void give_turn(double ms, bool wake_on_key) {
        page_wait(ms, wake_on_key);
        last_turn_ = clock_now();
    }
    // After the first refresh, while the next is further than the margin away and the run is
    // less than a refresh ahead of the page's clock; within the margin, while it is ahead of
    // the page's clock by less than the margin (behind it, the lag is looked after as ever).
    bool runs_ahead_within_refresh(uint64_t now_ns) const {
        const uint64_t period = machine().refresh_period_ns();
        const uint64_t page_ns = emulated_time(clock_now());
        if (machine().speed() == 0 || last_refresh_ns_ == 0) return false;
        if (now_ns + refresh_margin_ns < last_refresh_ns_ + period)
            return now_ns < page_ns + period;
        return now_ns > page_ns && now_ns < page_ns + refresh_margin_ns;
    }

    Clock::time_point last_turn_{};
    uint64_t last_refresh_ns_ = 0;
    bool asked_ = false;  // a request taken since the last service turn
};

}  // namespace

std::unique_ptr<Host> make_web_host(const HostSettings& settings) {
    return std::make_unique<WebHost>(settings);
}

void show_last_graphics_picture(pc::Machine& machine) {
    const auto frame = std::make_unique<pc::Frame>();
    if (machine.graphics_picture(*frame)) page_canvas().show(*frame);
}

bool hand_shot_to_page(pc::Machine& machine) {
    const auto frame = std::make_unique<pc::Frame>();
    if (!machine.graphics_picture(*frame)) return false;
    page_shot(picture_to_share(*frame));
    return true;
}

}  // namespace host::web
