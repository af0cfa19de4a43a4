#include "host/real_time_host.hpp"

#include <algorithm>
#include <cstring>

#include "host/files/end_signals.hpp"
#include "host/key_codes.hpp"

namespace host {
namespace {

using std::chrono::nanoseconds;

// The lag caught up rather than let go: a machine briefly slower than its speed keeps the
// speed's average, and a stall longer than this is not raced after (docs/architecture.md, Time).
constexpr uint64_t max_lag_ns = 100'000'000;
// A wait for a key wakes this often to let emulated time pass.
constexpr auto key_wait_wake = std::chrono::milliseconds(250);
// A wait shorter than this is not worth a wake-up (the retrace's own end comes two scan lines
// after its start); emulated time is mapped to the wall clock absolutely, so nothing drifts.
constexpr auto not_worth_sleeping = std::chrono::microseconds(200);

bool same_picture(const pc::Frame& a, const pc::Frame& b) {
    return a.width == b.width && a.height == b.height && a.lines_doubled == b.lines_doubled &&
           a.graphics == b.graphics && std::memcmp(a.dac.data(), b.dac.data(), sizeof a.dac) == 0 &&
           std::memcmp(a.pixels.data(), b.pixels.data(), static_cast<size_t>(a.width) * a.height) ==
               0;
}

// Only the pixels in use: most of a frame's buffer is spare.
void copy_picture(const pc::Frame& from, pc::Frame& to) {
    to.width = from.width;
    to.height = from.height;
    to.lines_doubled = from.lines_doubled;
    to.graphics = from.graphics;
    to.dac = from.dac;
    std::memcpy(to.pixels.data(), from.pixels.data(),
                static_cast<size_t>(from.width) * from.height);
}

}  // namespace

void RealTimeHost::start(pc::Machine& machine) {
    HostBase::start(machine);
    origin_ = clock_now() - nanoseconds(machine.now_ns());
    control_ = SpeedControl(machine.speed());
    show_title();
}

void RealTimeHost::take_request(SpeedRequest request) {
    // A replay holds the speed and the pauses of its run.
    if (!replaying()) use_request(request);
}

void RealTimeHost::use_request(SpeedRequest request, std::optional<uint64_t> replayed_ms) {
    const bool was_held = control_.pause_held();
    const uint64_t paused_ms = replayed_ms.value_or(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_now() - pause_mark_).count()));
    control_.take(request);
    if (request == SpeedRequest::pause_or_resume && control_.pause_held()) {
        pause_mark_ = clock_now();
        keep(ReplayAction::pause);
    } else if (request == SpeedRequest::pause_or_resume && was_held) {
        keep(ReplayAction::resume, paused_ms);
    } else if (request == SpeedRequest::one_refresh && control_.stepping()) {
        keep(ReplayAction::step, paused_ms);
    }
    show_title();
}

void RealTimeHost::toggle_recording() {
    toggle_key_recording(latest_.get(), last_frame_ns_);
    show_title();
}

void RealTimeHost::show_title() {
    std::string title = control_.title(settings().program_name);
    if (key_recording()) title += ", recording";
    show_state(title);
}

void RealTimeHost::take_new_speed() {
    if (control_.speed() == machine().speed()) return;
    machine().set_speed(control_.speed());
    keep(ReplayAction::speed, control_.speed());
}

void RealTimeHost::carry_out(const ReplayEvent& event) {
    switch (event.action) {
        case ReplayAction::speed:
            control_.follow(event.value);
            HostBase::carry_out(event);
            show_title();
            return;
        case ReplayAction::clock:
            pace_to(wall_time(event.value));
            HostBase::carry_out(event);
            return;
        case ReplayAction::end:
            end_run(static_cast<uint8_t>(event.value));
        case ReplayAction::pause:
            if (!control_.pause_held()) use_request(SpeedRequest::pause_or_resume);
            return;
        case ReplayAction::step:
            if (control_.paused()) use_request(SpeedRequest::one_refresh, event.value);
            return;
        case ReplayAction::stepped:
            keep(ReplayAction::stepped);
            return;
        case ReplayAction::resume:
            if (control_.pause_held()) use_request(SpeedRequest::pause_or_resume, event.value);
            return;
    }
}

bool RealTimeHost::ready(const ReplayEvent& event) const {
    return clock_now() >= replay_deadline() ||
           (event.action != ReplayAction::step && event.action != ReplayAction::resume);
}

RealTimeHost::Clock::time_point RealTimeHost::replay_deadline() const {
    const ReplayEvent* event = next_replay_event();
    if (event == nullptr || !control_.paused() ||
        (event->action != ReplayAction::step && event->action != ReplayAction::resume)) {
        return Clock::time_point::min();
    }
    return pause_mark_ + std::chrono::milliseconds(event->value);
}

void RealTimeHost::pace_to(Clock::time_point deadline) {
    for (;;) {
        end_if_signalled();
        take_input();
        if (clock_now() >= deadline) return;
        wait_for_input(std::min(deadline, next_own_deadline()));
    }
}

void RealTimeHost::stay_while_paused() {
    if (!control_.paused()) return;
    // A run stands still on the latest refresh, skipped or not: that is what it shows.
    if (latest_ && !latest_shown_) show_latest();
    const Clock::time_point since = clock_now();
    while (control_.paused()) {
        const Clock::time_point replay_due = replay_deadline();
        wait_for_input(std::min(
            {clock_now() + key_wait_wake, next_own_deadline(),
             replay_due == Clock::time_point::min() ? Clock::time_point::max() : replay_due}));
        end_if_signalled();
        take_input();
        replay_turn(Turn::paused);
    }
    origin_ += clock_now() - since;
}

void RealTimeHost::show_latest() {
    show(*latest_);
    latest_shown_ = true;
    last_shown_ = clock_now();
}

RealTimeHost::Clock::time_point RealTimeHost::wall_time(uint64_t emulated_ns) const {
    return origin_ + nanoseconds(emulated_ns);
}

uint64_t RealTimeHost::emulated_time(Clock::time_point wall) const {
    return wall <= origin_ ? 0 : static_cast<uint64_t>(nanoseconds(wall - origin_).count());
}

void RealTimeHost::frame_ready(const pc::Frame& frame, uint64_t now_ns) {
    const bool recording = key_recording();
    HostBase::frame_ready(frame, now_ns);
    if (recording && !key_recording()) show_title();  // it failed, and was noted
    last_frame_ns_ = now_ns;
    // Computed ahead of the wall clock (hold_back lets it lead by up to a refresh), a refresh
    // waits for its time, so that it shows when it happens. A plain sleep: input, and what it
    // asks for (a pause, a step), waits for the next turn, where a replay meets it as well.
    if (machine().speed() != 0 && leads_by_a_refresh()) {
        const Clock::time_point due = wall_time(now_ns);
        if (due > clock_now() + not_worth_sleeping) sleep_precisely_until(due);
    }
    if (!(latest_ && same_picture(frame, *latest_))) {
        if (!latest_) latest_ = std::make_unique<pc::Frame>();
        copy_picture(frame, *latest_);
        latest_shown_ = false;
    }
    // Refreshes far behind the wall clock are being caught up, or computed by a machine too
    // slow for its speed: one a refresh period of the wall clock is worth showing, the latest.
    if (!latest_shown_ && (emulated_time(clock_now()) < now_ns + max_lag_ns ||
                           clock_now() >= last_shown_ + nanoseconds(refresh_period()))) {
        show_latest();
    }
    // One refresh forward, and the pause holds again.
    if (control_.stepping()) {
        control_.refresh_done();
        pause_mark_ = clock_now();
        if (replaying()) {
            replay_turn(Turn::refresh);
        } else {
            keep(ReplayAction::stepped);
        }
        stay_while_paused();
    }
}

void RealTimeHost::service(uint64_t now_ns) {
    end_if_signalled();
    take_input();
    if (replaying()) {
        replay_turn(Turn::service);
    } else {
        take_new_speed();
    }
    stay_while_paused();
    if (machine().speed() != 0) {
        hold_back(machine().now_ns());
    } else if (!replaying()) {
        keep_up(now_ns);
    }
}

void RealTimeHost::send_key_byte(uint8_t byte) {
    // A replay's keys are its own: a key pressed meanwhile is not the run's.
    if (!replaying()) machine().deliver_key_byte(byte);
}

void RealTimeHost::wait_until(uint64_t until_ns) {
    end_if_signalled();
    replay_turn(Turn::wait);
    stay_while_paused();
    // A wait long past its end (a stall): the stall has done the waiting, so all of the lag
    // goes and the wait ends now; a little lag is caught up by the waits that follow.
    if (lag_behind(until_ns) > max_lag_ns) let_lag_go(until_ns, 0);
    sleep_until(wall_time(until_ns));
}

void RealTimeHost::idle(uint64_t now_ns) {
    end_if_signalled();
    if (replaying()) {
        // The live run's waits for a key are the replay's clock events.
        take_input();
        replay_turn(Turn::idle);
        stay_while_paused();
        return;
    }
    const uint64_t period = refresh_period();
    if (scripted_keys_ahead()) {
        // The script counts reads: keep them coming at one burst per refresh.
        wait_for_input(
            std::min(wall_time(std::max(last_frame_ns_ + period, now_ns)), next_own_deadline()));
        end_if_signalled();
        take_input();
        stay_while_paused();
        keep_up(now_ns);
        return;
    }
    // Only a key can end this wait, and the picture cannot change while it lasts, so there is
    // no refresh worth making at the display's rate: sleep until input, and let the emulated
    // clock fall behind, one refresh per wake instead of a scan-out for every one missed.
    wait_for_input(std::min(clock_now() + key_wait_wake, next_own_deadline()));
    end_if_signalled();
    take_input();
    stay_while_paused();
    // A refresh's time on from here, not from the last refresh seen: before the first one, or
    // after a mode change has lengthened the period, that would not reach the next refresh.
    // Nothing on the screen changes while a key is waited for: the lag beyond that one refresh
    // all goes, rather than a scan-out for every refresh missed.
    const uint64_t step_to = std::min(emulated_time(clock_now()), now_ns + period);
    let_lag_go(step_to, 0);
    if (step_to > now_ns) {
        machine().advance_to(step_to);
        keep(ReplayAction::clock, step_to);
    }
}

void RealTimeHost::end_run(uint8_t code) {
    ended_by_host_ = true;
    throw pc::ProgramEnd{code};
}

void RealTimeHost::hold_end(int code) {
    if (ended_by_host_ || pending_end_signal() != 0 ||
        machine().key_byte_reached_port(esc_make_code) || replay_reached_port(esc_make_code)) {
        return;
    }
    auto picture = std::make_unique<pc::Frame>();
    if (!machine().graphics_picture(*picture)) return;
    // What the program wrote is out before the wait, for whoever reads it.
    flush_console();
    latest_ = std::move(picture);
    holding_ = true;
    show_latest();
    show_end(code);
    while (holding_ && pending_end_signal() == 0) {
        take_input();
        if (holding_) wait_for_input(std::min(clock_now() + key_wait_wake, next_own_deadline()));
    }
    holding_ = false;
}

bool RealTimeHost::scripted_keys_ahead() const {
    return settings().key_script && !settings().key_script->empty() &&
           settings().key_script->back().read_number > machine().key_port_reads();
}

void RealTimeHost::sleep_until(Clock::time_point deadline) {
    for (;;) {
        take_input();
        end_if_signalled();
        // A pause moves the emulated time the deadline stands for on by its own length.
        const Clock::time_point mapped_from = origin_;
        stay_while_paused();
        deadline += origin_ - mapped_from;
        const Clock::time_point now = clock_now();
        if (now + not_worth_sleeping >= deadline) return;
        if (deadline - now > precise_stretch()) {
            wait_for_input(std::min(deadline - precise_stretch(), next_own_deadline()));
        } else {
            // The last short stretch has no input check of its own after it: the next turn,
            // at most a refresh away, takes what arrived meanwhile.
            sleep_precisely_until(deadline);
            return;
        }
    }
}

// Computing, with a speed or without: up to max_lag_ns is caught up, the rest let go. What is
// computed is seen only at the next refresh or at a wait (which sleeps until its end), so where
// the host leads by a refresh (frame_ready holding the refresh back to its time) the emulated
// clock may lead by up to one before it is held back: one wake-up a refresh, not one every
// emulated millisecond.
void RealTimeHost::hold_back(uint64_t now_ns) {
    const uint64_t wall_now = emulated_time(clock_now());
    let_lag_go(now_ns, max_lag_ns);
    const uint64_t lead_ns = leads_by_a_refresh() ? refresh_period() : 0;
    if (now_ns > wall_now + lead_ns) sleep_until(wall_time(now_ns));
}

uint64_t RealTimeHost::refresh_period() const {
    return machine().refresh_period_ns();
}

void RealTimeHost::keep_up(uint64_t now_ns) {
    if (lag_behind(now_ns) == 0) return;
    let_lag_go(now_ns, max_lag_ns);
    const uint64_t to = emulated_time(clock_now());
    machine().advance_to(to);
    keep(ReplayAction::clock, to);
}

uint64_t RealTimeHost::lag_behind(uint64_t emulated_ns) const {
    const uint64_t wall_now = emulated_time(clock_now());
    return wall_now > emulated_ns ? wall_now - emulated_ns : 0;
}

void RealTimeHost::let_lag_go(uint64_t emulated_ns, uint64_t kept_ns) {
    const uint64_t lag = lag_behind(emulated_ns);
    if (lag > kept_ns) origin_ += nanoseconds(lag - kept_ns);
}

}  // namespace host
