#pragma once
// The start of a run, one sequence for the native launcher and the web page alike.
#include <exception>
#include <memory>
#include <string>

#include "host/host.hpp"
#include "host/launch/settings.hpp"
#include "pc/machine.hpp"

namespace host {

// Reads the settings from `surroundings`; `make_host(settings)` makes the launcher's host for
// them (it may complete the settings first, keep them, and open and attach what the host
// records into); the host's recordings on a key are opened by `open_on_key`; the key script
// goes to `machine`, and the host starts on it. Where the settings are refused or the host
// cannot start, `problem` is the one line that says why, a host made is shut down again, and
// none is returned.
template <typename MakeHost>
std::unique_ptr<Host> start_run(const Surroundings& surroundings, pc::Machine& machine,
                                MakeHost&& make_host, KeyRecordingOpener open_on_key,
                                std::string& problem) {
    std::unique_ptr<Host> host;
    try {
        HostSettings settings = parse_settings(surroundings);
        host = make_host(settings);
        host->record_on_key(open_on_key);
        if (settings.key_script) machine.set_key_script(*settings.key_script);
        host->start(machine);
    } catch (const std::exception& error) {
        if (host) host->shutdown();
        problem = error.what();
        return nullptr;
    }
    return host;
}

}  // namespace host
