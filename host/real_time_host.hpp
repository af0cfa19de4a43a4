#pragma once
// Hosts that show the PC as it happens: emulated time runs with the monotonic clock from the
// start of the run. Waits sleep (waking for input), free computing is carried along by moving
// the emulated clock on (with a machine speed, computing ahead of the wall clock sleeps), and a
// stall (a stopped process, a slow display) shifts the mapping instead of being caught up in a
// burst. The user's speed and pause (SpeedControl) act here: a paused run computes nothing and
// sleeps until input, and the paused stretch is no emulated time. The window, the terminal and
// the web page derive from it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "host/host_base.hpp"
#include "host/speed_control.hpp"
#include "host/watched_speed.hpp"

namespace host {

class RealTimeHost : public HostBase {
  public:
    using Clock = std::chrono::steady_clock;
    using HostBase::HostBase;

    void start(pc::Machine& machine) override;
    void frame_ready(const pc::Frame& frame, uint64_t now_ns) override;
    void service(uint64_t now_ns) override;
    void wait_until(uint64_t until_ns) override;
    void idle(uint64_t now_ns) override;
    // Held unless Esc (01h) reached the key port, by a key or the key script, or the host
    // ended the run; a key script that has run out releases nothing.
    void hold_end(int code) override;

  protected:
    // Where a person watches: the speed of a PC of the programs' time.
    uint64_t default_speed() const override { return watched_speed; }
    // Handles whatever input has arrived, without waiting.
    virtual void take_input() = 0;
    // Sleeps until `deadline` or until input arrives, whichever is first.
    virtual void wait_for_input(Clock::time_point deadline) = 0;
    // Shows a completed refresh that differs from the one shown before.
    virtual void show(const pc::Frame& frame) = 0;
    // The latest refresh (to draw again after a resize): the one shown, or one about to be
    // where refreshes are skipped; null before the first.
    const pc::Frame* latest_frame() const { return latest_.get(); }
    // The earliest time the host itself needs a turn (a key to release); max() when none.
    virtual Clock::time_point next_own_deadline() const { return Clock::time_point::max(); }
    // The hold has begun, showing the picture; the window says so in its title.
    virtual void show_end(int /*code*/) {}
    // The program, its speed, whether it is paused and whether the recording key records, as
    // a title to show ("mandala: paused at speed 200", "firead: speed 200, recording"): at the
    // start and at every change.
    virtual void show_state(const std::string& /*title*/) {}

    // A request of the user's, by a key or a button the program never sees.
    void take_request(SpeedRequest request);
    // Ctrl+F6: a recording of what is shown from the refresh on show on, until the key again
    // or the end of the run. A paused run adds nothing to it.
    void toggle_recording();
    // A replay's pause, step or resume wait out the time the live run stood paused; its clock
    // moves with the wall clock as the live run's did.
    void carry_out(const ReplayEvent& event) override;
    bool ready(const ReplayEvent& event) const override;
    bool paused() const { return control_.paused(); }
    // While the end is held, input only lets it go (let_go()): nothing reaches the program.
    bool holding() const { return holding_; }
    void let_go() { holding_ = false; }
    // The host ends the run itself (the window closed): throws pc::ProgramEnd{code}, and
    // the end is not held.
    [[noreturn]] void end_run(uint8_t code);

    // A byte the keyboard sends; the machine's keyboard holds it until the one before is read.
    void send_key_byte(uint8_t byte);

    Clock::time_point wall_time(uint64_t emulated_ns) const;
    uint64_t emulated_time(Clock::time_point wall) const;

    // The wall clock the pacing reads, and its precise sleep for the last short stretch of a
    // wait: the monotonic clock, unless a clock of another kind stands in.
    virtual Clock::time_point clock_now() const { return Clock::now(); }
    virtual void sleep_precisely_until(Clock::time_point deadline) {
        std::this_thread::sleep_until(deadline);
    }
    // Whether the emulated clock may lead the wall clock by up to a refresh while it computes,
    // each refresh then waiting for its time (a sleep that takes no input): one wake-up a
    // refresh. The page takes its buttons while it sleeps, where a run's replay could not meet
    // them, so it keeps to one wake-up every emulated millisecond.
    virtual bool leads_by_a_refresh() const { return false; }
    // How long before its end a wait for input wakes, to sleep the rest precisely.
    virtual Clock::duration precise_stretch() const { return std::chrono::milliseconds(2); }

  private:
    // The request as taken, kept where the run's input is kept: a step or a resume with the
    // time paused before it, as measured or as the replay gives it.
    void use_request(SpeedRequest request, std::optional<uint64_t> replayed_ms = std::nullopt);
    // A speed asked for since the last service turn: the machine takes it there, where a
    // replay gives it again.
    void take_new_speed();
    // In a replay: when the next event, if it waits out a pause, is due; max() otherwise.
    Clock::time_point replay_deadline() const;
    // Takes input and end signals until the wall clock reaches `deadline`.
    void pace_to(Clock::time_point deadline);
    // While paused: nothing is computed, input is waited for, and the time it lasts is taken
    // out of the emulated clock's mapping.
    void stay_while_paused();
    // Shows latest_, and notes when.
    void show_latest();
    void show_title();
    void sleep_until(Clock::time_point deadline);
    bool scripted_keys_ahead() const;
    // With a machine speed the emulated clock leads: sleeps while it is ahead of the wall
    // clock; a machine too slow for its speed lets the wall clock go rather than race after it.
    void hold_back(uint64_t now_ns);
    // Moves the emulated clock on to the wall clock, not further back than `now_ns`.
    void keep_up(uint64_t now_ns);
    // One refresh of the display as the machine times it.
    uint64_t refresh_period() const;
    // How far the emulated time `emulated_ns` is behind the wall clock (0 when it is not).
    uint64_t lag_behind(uint64_t emulated_ns) const;
    // Lets all but `kept_ns` of that lag go: the mapping moves on, so that the time lost is
    // neither caught up in a burst nor owed later. Each caller says why it keeps what it keeps.
    void let_lag_go(uint64_t emulated_ns, uint64_t kept_ns);

    SpeedControl control_{0};
    std::unique_ptr<pc::Frame> latest_;
    bool latest_shown_ = false;
    Clock::time_point last_shown_{};
    bool ended_by_host_ = false;
    bool holding_ = false;
    Clock::time_point origin_{};
    Clock::time_point pause_mark_{};  // when the run last stood still: paused, or a step done
    uint64_t last_frame_ns_ = 0;
};

}  // namespace host
