#pragma once
// Whether a display server answers where DISPLAY (X11) or WAYLAND_DISPLAY point, found as a
// window library finds it: a connection is opened, the client's first request sent and the
// server's first reply awaited, then closed again; each variable's display has a second to
// answer. The wait ends at once on a signal left to its default, as before any host starts.
#include <string>

namespace host {

struct DisplayReach {
    // The window library's driver for the display that answers: "x11" (tried first, as the
    // library does) or "wayland"; empty: none does.
    std::string driver;
    // When none does, one line saying which were tried, e.g.
    // "no display answers at DISPLAY=\":99\"" or "DISPLAY and ... are not set".
    std::string problem;
};

// `runtime_dir` is XDG_RUNTIME_DIR, where a relative WAYLAND_DISPLAY lives.
DisplayReach reach_display(const std::string& x_display, const std::string& wayland_display,
                           const std::string& runtime_dir);

struct Surroundings;
// Sets `surroundings.display` from its variables where a window may be chosen (DOSVGA_HOST
// unset or window): the other hosts never reach for a display.
void reach_display_for_window(Surroundings& surroundings);

}  // namespace host
