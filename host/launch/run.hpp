#pragma once
// A program's run, whatever started it: the native launcher or the web page.
#include <optional>
#include <string>

#include "host/replay/replay.hpp"

namespace pc {
class Machine;
class HostLink;
}  // namespace pc

namespace host {

class Host;

struct BodyEnd {
    // 0 when the body returns, else the code its end by DOS function 4Ch carries
    // (pc::ProgramEnd).
    int code = 0;
    // What the host threw while the body ran; the code is then exit_host_failed.
    std::optional<std::string> host_failure;
    // Ended by the host (a signal, the window closed, a failure) rather than by the program.
    bool from_outside = false;
};

// What a run took from outside, with its keys and an end from outside: for DOSVGA_REPLAY_SAVE
// and the page's link.
Replay kept_replay(const Host& host, const pc::Machine& machine, const BodyEnd& end);

// Runs `body` on `machine` with `host` attached, and detaches it whatever happens.
BodyEnd run_attached(pc::Machine& machine, pc::HostLink& host, void (*body)());

}  // namespace host
