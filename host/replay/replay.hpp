#pragma once
// A run's input from outside, kept (DOSVGA_REPLAY_SAVE) to be given again (DOSVGA_REPLAY): the
// bytes that reached the key port, each at the program's read that met it, the machine speed at
// the start, and what the user and the wall clock did to the run (the speed's keys, the pause,
// the step, the clock carried along, an end from outside), each at the count of operations
// where it happened. Kept as text, one event a line, for a person to read and edit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_script.hpp"

namespace host {

enum class ReplayAction : uint8_t { speed, pause, step, stepped, resume, clock, end };

struct ReplayEvent {
    uint64_t operation;  // the counted operations when it happened
    ReplayAction action;
    // speed: operations per emulated ms (0: as fast as the host computes); step, resume: the
    // milliseconds the run stood paused before it; clock: the emulated time it was moved to, in
    // ns; end: the exit status. Nothing for pause, nor for stepped (a step's refresh shown, and
    // the run paused again).
    uint64_t value = 0;

    bool operator==(const ReplayEvent&) const = default;
};

struct Replay {
    uint64_t speed = 0;  // at the start, as DOSVGA_SPEED: 0 for max
    // Read numbers never decrease; a read parsed from text has operation 0.
    std::vector<pc::KeyReceipt> keys;
    std::vector<ReplayEvent> events;  // operations never decrease
};

// The text DOSVGA_REPLAY_SAVE writes: keys and events in the order they happened.
std::string replay_text(const Replay& replay, const std::string& program);

// Throws SettingsError "DOSVGA_REPLAY: <name> line N: ..." for the first line it cannot take
// (without a name, as the page's address gives it: "DOSVGA_REPLAY: line N: ...").
Replay parse_replay(std::string_view text, const std::string& name);

// The keys as a key script: what the port returns from which read on.
std::vector<pc::KeyScriptEntry> replay_key_script(const Replay& replay);

}  // namespace host
