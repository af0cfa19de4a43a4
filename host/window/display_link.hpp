#pragma once
// The window's link to its display server. It is opened only on a driver that shows windows
// (X11 or Wayland), with the libraries' own messages kept off standard error, and on X11 the
// two ways the link can break from outside end the run instead of the X library's exit(): the
// display lost (its server gone) is a host failure, and the window destroyed by another client
// ends the run as closing it does.
#include <SDL.h>

#include "host/host.hpp"

namespace host {

// SDL's video on the driver that `display` found answering; throws std::runtime_error, in one
// line naming the display, when it cannot be opened there.
void open_display(const DisplayReach& display);
// From here on, errors of the X connection about `window` and the connection's loss are
// caught, and the connection has a grace after an end signal (display_grace.hpp), after which
// the library's calls end the run as the signal does (pc::ProgramEnd); nothing to do on
// Wayland.
void watch_display(SDL_Window* window);
// Throws std::runtime_error once the display has been lost.
void end_if_display_lost();
// True once another client has destroyed the window.
bool window_destroyed_from_outside();
// True once the display is lost, the window destroyed from outside or the connection given up
// on at an end signal: nothing more is to be sent, not even a goodbye.
bool display_broken();

}  // namespace host
