// On Windows the desktop is always there to show a window on: SDL's own driver for it.
#include "host/launch/display_reach.hpp"
#include "host/launch/settings.hpp"

namespace host {

void reach_display_for_window(Surroundings& surroundings) {
    const std::string host = surroundings.variable("DOSVGA_HOST");
    if (!host.empty() && host != "window") return;
    surroundings.display = {"windows", ""};
}

}  // namespace host
