#pragma once
// The web page as a host: the picture on the page's canvas, keys from its DOM events, time on
// the page's monotonic clock. The program's loop gives the browser its turn at every wait and,
// while it computes, at least once a frame's time.
#include <memory>

#include "host/real_time_host.hpp"

namespace host::web {

std::unique_ptr<Host> make_web_host(const HostSettings& settings);

// The picture for the screenshot link, handed to the page; false when no graphics picture
// was shown.
bool hand_shot_to_page(pc::Machine& machine);
// At the end: the last graphics picture stays in view, as the program left it.
void show_last_graphics_picture(pc::Machine& machine);

}  // namespace host::web
