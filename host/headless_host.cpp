// Nothing shown, nothing waited for: the emulated clock jumps to each edge a program polls for.
#include <utility>

#include "host/host_base.hpp"
#include "host/key_codes.hpp"

namespace host {
namespace {

// Without a key script nobody can press Esc: it comes by itself after a minute of emulated
// time or at this many key port reads, whichever is first. The read count leaves room for
// programs that end on their own (the mandala reaches its end after about 509,000 reads).
constexpr uint64_t default_end_ns = 60'000'000'000;
constexpr uint64_t default_end_read = 2'000'000;

class HeadlessHost final : public HostBase {
  public:
    using HostBase::HostBase;

    void start(pc::Machine& machine) override {
        HostBase::start(machine);
        if (!settings().key_script) {
            machine.set_key_script({{default_end_read, esc_make_code}});
            esc_due_ = true;
        }
    }
    void service(uint64_t now_ns) override { take_turn(now_ns, Turn::service); }
    void wait_until(uint64_t until_ns) override { take_turn(until_ns, Turn::wait); }
    void idle(uint64_t now_ns) override { take_turn(now_ns, Turn::idle); }
    // Nothing pauses here, but a replay's step ends at its refresh, where the live run stood
    // paused again: what the pause met there (an end) is met there too.
    void frame_ready(const pc::Frame& frame, uint64_t now_ns) override {
        HostBase::frame_ready(frame, now_ns);
        if (std::exchange(stepping_, false)) replay_turn(Turn::refresh);
    }

  protected:
    void carry_out(const ReplayEvent& event) override {
        if (event.action == ReplayAction::pause) paused_ = true;
        if (event.action == ReplayAction::resume) paused_ = false;
        if (event.action == ReplayAction::step) stepping_ = paused_;
        HostBase::carry_out(event);
    }

  private:
    void take_turn(uint64_t now_ns, Turn turn) {
        end_if_signalled();
        replay_turn(turn);
        if (esc_due_ && now_ns >= default_end_ns) {
            esc_due_ = false;
            machine().deliver_key_byte(esc_make_code);
        }
    }

    bool esc_due_ = false;
    bool paused_ = false;    // where a replay's live run stood paused
    bool stepping_ = false;  // ... and went one refresh forward
};

}  // namespace

std::unique_ptr<Host> make_headless_host(const HostSettings& settings) {
    return std::make_unique<HeadlessHost>(settings);
}

}  // namespace host
