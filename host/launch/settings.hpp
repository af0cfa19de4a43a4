#pragma once
// The launcher's settings, all from DOSVGA_* environment variables, checked before the run.
#include <map>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "host/launch/display_reach.hpp"

namespace host {

// The variables the launcher reads (empty values count as unset) and whether standard
// output is a terminal; `program_name` is argv[0] without its directory.
struct Surroundings {
    std::string program_name;
    std::map<std::string, std::string> variables;
    bool stdout_is_terminal = false;
    // The display a window would go to; found only where a window may be chosen.
    DisplayReach display;

    // The replay itself where no file holds it (the page's address); else DOSVGA_REPLAY names
    // the file.
    std::optional<std::string> replay_text;

    // The value of the variable `name`; empty when it is unset.
    std::string variable(const std::string& name) const;
};

// Throws SettingsError with a one-line message naming the variable.
HostSettings parse_settings(const Surroundings& surroundings);

// The variables the surroundings hold, the others unread.
inline constexpr const char* known_variables[] = {
    "DOSVGA_HOST",     "DOSVGA_KEYS",  "DOSVGA_SHOT",     "DOSVGA_RECORD",
    "DOSVGA_CAPTURE",  "DOSVGA_SPEED", "DOSVGA_REPLAY",   "DOSVGA_REPLAY_SAVE",
    "DOSVGA_TERMINAL", "DISPLAY",      "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};

// This process's surroundings (surroundings.cpp, and surroundings_windows.cpp on Windows).
Surroundings current_surroundings(const char* argv0);

// argv[0] without its directory, as every message names the program.
std::string program_name(const char* argv0);

}  // namespace host
