#include "host/launch/run.hpp"

#include <exception>

#include "host/host.hpp"
#include "host/launch/launch.hpp"
#include "pc/machine.hpp"

namespace host {
namespace {

// An end the program did not make itself through DOS came from outside.
BodyEnd run_body(const pc::Machine& machine, void (*body)()) {
    try {
        body();
        return {};
    } catch (const pc::ProgramEnd& end) {
        return {end.code, std::nullopt, !machine.terminated()};
    }
}

}  // namespace

BodyEnd run_attached(pc::Machine& machine, pc::HostLink& host, void (*body)()) {
    BodyEnd end;
    machine.attach(&host);
    try {
        end = run_body(machine, body);
    } catch (const std::exception& error) {
        end = {exit_host_failed, error.what(), true};
    }
    machine.attach(nullptr);
    return end;
}

Replay kept_replay(const Host& host, const pc::Machine& machine, const BodyEnd& end) {
    Replay replay = host.kept_replay();
    replay.keys.insert(replay.keys.begin(), machine.key_receipts().begin(),
                       machine.key_receipts().end());
    if (end.from_outside) {
        replay.events.push_back(
            {pc::counted_operations, ReplayAction::end, static_cast<uint64_t>(end.code)});
    }
    return replay;
}

}  // namespace host
