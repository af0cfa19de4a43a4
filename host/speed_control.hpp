#pragma once
// The machine speed and the pause in the user's hand, the same in every host that shows the PC:
// slower and faster by halves and doubles, from one operation per millisecond up to as fast as
// the host computes; pause, resume, and one refresh forward while paused.
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// What the user asks of the run with the keys (or buttons) the program never sees.
enum class SpeedRequest : uint8_t { slower, faster, pause_or_resume, one_refresh };

// The request a key with set 1 make code `make_code` makes, the same in every host: Ctrl+F11
// slower, Ctrl+F12 faster, Ctrl+F9 pause and resume (as Pause does in the window and the page;
// terminals send nothing for Pause), Ctrl+F10 one refresh forward.
std::optional<SpeedRequest> speed_request_for_key(uint16_t make_code, bool ctrl);

class SpeedControl {
  public:
    // Doubling past this is as fast as the host: far beyond what a host computes.
    static constexpr uint64_t fastest_step = 1'000'000;

    // `speed`: counted operations per emulated ms, 0 for as fast as the host.
    explicit SpeedControl(uint64_t speed);

    // Applies the request; true when it changed the machine speed.
    bool take(SpeedRequest request);
    // Counted operations per emulated ms, 0 for as fast as the host.
    uint64_t speed() const { return speed_; }
    bool paused() const { return paused_ && !stepping_; }
    // Paused, or going one refresh forward from a pause.
    bool pause_held() const { return paused_; }
    // The speed a replay gives.
    void follow(uint64_t speed) { speed_ = speed; }
    // A refresh forward was asked for while paused: the run goes on until the next refresh
    // completes, then the pause holds again (refresh_done()).
    bool stepping() const { return stepping_; }
    void refresh_done() { stepping_ = false; }
    // "mandala: speed 200", "mandala: paused at speed 200", "mandala: speed max".
    std::string title(const std::string& program) const;

  private:
    uint64_t speed_;
    uint64_t slower_than_max_;  // where slowing down from as fast as the host goes
    bool paused_ = false;
    bool stepping_ = false;
};

}  // namespace host
