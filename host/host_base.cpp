#include "host/host_base.hpp"

#include <unistd.h>

#include <exception>
#include <memory>
#include <utility>

#include "host/files/bounded_write.hpp"
#include "host/files/end_signals.hpp"

namespace host {

HostBase::HostBase(HostSettings settings) : settings_(std::move(settings)) {
    catch_end_signals();
}

void HostBase::record(Recorder* recorder) {
    recorder_ = recorder;
}

void HostBase::start(pc::Machine& machine) {
    machine_ = &machine;
    start_speed_ = settings_.speed.value_or(default_speed());
    machine.set_speed(start_speed_);
}

void HostBase::frame_ready(const pc::Frame& frame, uint64_t now_ns) {
    if (recorder_) recorder_->add_frame(frame, now_ns);
    if (!key_recording_) return;
    try {
        key_recording_->add_frame(frame, now_ns);
    } catch (const std::exception& error) {
        key_recording_.reset();
        note(error.what());
    }
}

void HostBase::console_out(uint8_t byte) {
    console_.push_back(static_cast<char>(byte));
}

void HostBase::finish(uint64_t end_ns) {
    // Let go first: a failing trailer is reported once, not again at the next finish.
    Recorder* recorder = std::exchange(recorder_, nullptr);
    const std::unique_ptr<Recorder> key_recording = std::move(key_recording_);
    if (recorder == nullptr && key_recording == nullptr) return;
    // A recording ends with the picture a shot takes.
    const auto last_picture = std::make_unique<pc::Frame>();
    const bool shown = machine_ != nullptr && machine_->graphics_picture(*last_picture);
    if (key_recording) {
        try {
            key_recording->finish(end_ns, shown ? last_picture.get() : nullptr);
        } catch (const std::exception& error) {
            note(error.what());
        }
    }
    if (recorder) recorder->finish(end_ns, shown ? last_picture.get() : nullptr);
}

void HostBase::toggle_key_recording(const pc::Frame* shown, uint64_t shown_ns) {
    try {
        if (key_recording_) {
            const std::unique_ptr<Recorder> done = std::move(key_recording_);
            done->finish(machine().now_ns(), nullptr);
            return;
        }
        if (open_key_recording_ == nullptr) return;
        key_recording_ = open_key_recording_(settings_.key_record_format);
        if (shown != nullptr) key_recording_->add_frame(*shown, shown_ns);
    } catch (const std::exception& error) {
        key_recording_.reset();
        note(error.what());
    }
}

void HostBase::shutdown() {
    flush_console();
}

std::vector<std::string> HostBase::take_notes() {
    return std::exchange(notes_, {});
}

Replay HostBase::kept_replay() const {
    Replay kept{start_speed_, {}, kept_};
    // A replay's keys beyond the reads made came after the program's last read: still input.
    if (settings_.replay && machine_ != nullptr) {
        for (const pc::KeyReceipt& key : settings_.replay->keys) {
            if (key.read_number > machine_->key_port_reads()) {
                kept.keys.push_back({key.read_number, key.byte, pc::counted_operations});
            }
        }
    }
    return kept;
}

void HostBase::keep(ReplayAction action, uint64_t value) {
    if (settings_.keep_replay) kept_.push_back({pc::counted_operations, action, value});
}

bool HostBase::replay_reached_port(uint8_t byte) const {
    if (!settings_.replay) return false;
    const uint64_t next_read = machine().key_port_reads() + 1;
    for (const pc::KeyReceipt& key : settings_.replay->keys) {
        if (key.read_number > next_read) break;
        if (key.byte == byte) return true;
    }
    return false;
}

const ReplayEvent* HostBase::next_replay_event() const {
    if (!settings_.replay || next_event_ == settings_.replay->events.size()) return nullptr;
    return &settings_.replay->events[next_event_];
}

namespace {

bool may_happen(ReplayAction action, HostBase::Turn turn) {
    switch (action) {
        case ReplayAction::speed:
            return turn == HostBase::Turn::service;
        case ReplayAction::clock:
            return turn == HostBase::Turn::service || turn == HostBase::Turn::idle;
        case ReplayAction::stepped:
            return turn == HostBase::Turn::refresh;
        default:
            return true;
    }
}

}  // namespace

void HostBase::replay_turn(Turn turn) {
    for (const ReplayEvent* event = next_replay_event();
         event != nullptr && event->operation <= pc::counted_operations &&
         may_happen(event->action, turn) && ready(*event);
         event = next_replay_event()) {
        ++next_event_;  // first: an end does not come back
        carry_out(*event);
    }
}

void HostBase::carry_out(const ReplayEvent& event) {
    switch (event.action) {
        case ReplayAction::speed:
            machine().set_speed(event.value);
            break;
        case ReplayAction::clock:
            machine().advance_to(event.value);
            break;
        case ReplayAction::end:
            // The launcher keeps an end from outside itself.
            throw pc::ProgramEnd{static_cast<uint8_t>(event.value)};
        case ReplayAction::pause:
        case ReplayAction::step:
        case ReplayAction::stepped:
        case ReplayAction::resume:
            return;
    }
    keep(event.action, event.value);
}

void HostBase::note(std::string message) {
    notes_.push_back(std::move(message));
}

void HostBase::flush_console() {
    write_out(STDOUT_FILENO, console_);
    console_.clear();
}

void HostBase::end_if_signalled() {
    if (const int signal = pending_end_signal()) {
        throw pc::ProgramEnd{static_cast<uint8_t>(128 + signal)};
    }
}

}  // namespace host
