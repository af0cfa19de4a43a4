#pragma once
// What every host shares: its settings, the optional recording, the end signals and the
// console on standard output. Every host derives from it; a derived start() calls
// HostBase::start first, and every turn (service, wait_until, idle) begins with
// end_if_signalled().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace host {

class HostBase : public Host {
  public:
    // Catches the end signals from here on.
    explicit HostBase(HostSettings settings);

    void record(Recorder* recorder) override;
    void record_on_key(KeyRecordingOpener open) override { open_key_recording_ = open; }
    // Sets the machine's speed: DOSVGA_SPEED, else the host's default.
    void start(pc::Machine& machine) override;
    // Hands the refresh to the recordings.
    void frame_ready(const pc::Frame& frame, uint64_t now_ns) override;
    // Standard output, byte for byte, written at shutdown (write_out: a terminal nobody reads
    // does not hold the end up).
    void console_out(uint8_t byte) override;
    // Completes the recordings at the program's end.
    void finish(uint64_t end_ns) override;
    // Nothing is shown, so nothing is held.
    void hold_end(int) override {}
    // Flushes the console; safe to call more than once.
    void shutdown() override;
    std::vector<std::string> take_notes() override;
    Replay kept_replay() const override;

    // Where in the run a host's turn is, which decides what a replay's events may do there: the
    // speed changes at a service turn, the clock moves at a service or an idle turn (where the
    // live run moved it), a step's refresh is met at the refresh (where the run pauses again),
    // the pause's other events and an end at any turn.
    enum class Turn : uint8_t { service, wait, idle, paused, refresh };

  protected:
    // The machine speed without DOSVGA_SPEED: as fast as the host computes, where nobody
    // watches.
    virtual uint64_t default_speed() const { return 0; }
    // Throws pc::ProgramEnd{128 + signal} once an end signal has arrived, so the program
    // unwinds to the launcher, which shuts the host down and ends with that status.
    static void end_if_signalled();
    // Keeps `message` for take_notes().
    void note(std::string message);
    // Writes out what the program has written to the console so far.
    void flush_console();
    // The recording key: starts a recording whose first picture is `shown` (null: none yet),
    // the refresh at `shown_ns`, or ends the one going now. A recording that cannot be made or
    // written is noted and ends; the run goes on.
    void toggle_key_recording(const pc::Frame* shown, uint64_t shown_ns);
    bool key_recording() const { return key_recording_ != nullptr; }

    bool replaying() const { return settings_.replay.has_value(); }
    // In a replay: carries out, in order, every event whose count of operations has been
    // reached and that this turn may carry out.
    void replay_turn(Turn turn);
    // Keeps an event at the operations counted so far, where the run's input is kept.
    void keep(ReplayAction action, uint64_t value = 0);
    // A replay's event: the speed, the clock and an end act on the machine; the pause's events
    // are for the hosts that show the run (headless has nothing to pause).
    virtual void carry_out(const ReplayEvent& event);
    // Whether a due event may be carried out yet (a step waits out the pause before it).
    virtual bool ready(const ReplayEvent& /*event*/) const { return true; }
    // Whether the replay's live run had `byte` reach the key port by now: a byte that came after
    // the program's last read reached it too, though no read of the replay meets it.
    bool replay_reached_port(uint8_t byte) const;
    // The replay's next event, null when none is left (or no replay runs).
    const ReplayEvent* next_replay_event() const;

    const HostSettings& settings() const { return settings_; }
    // Valid from start() on.
    pc::Machine& machine() const { return *machine_; }

  private:
    HostSettings settings_;
    pc::Machine* machine_ = nullptr;
    Recorder* recorder_ = nullptr;
    KeyRecordingOpener open_key_recording_ = nullptr;
    std::unique_ptr<Recorder> key_recording_;
    std::vector<std::string> notes_;
    std::string console_;  // not yet written
    uint64_t start_speed_ = 0;
    std::vector<ReplayEvent> kept_;
    size_t next_event_ = 0;  // of the replay given
};

}  // namespace host
