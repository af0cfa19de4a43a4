#pragma once
// The window's link to its display server. It is opened only on a driver that shows windows
// (X11 or Wayland), with the libraries' own messages kept off standard error, and on X11 the
// two ways the link can break from outside end the run instead of the X library's exit(): the
// display lost (its server gone) is a host failure, and the window destroyed by another client
// ends the run as closing it does.
#include <SDL.h>

#include <chrono>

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
// Whether the display may have sent the window something: bytes waiting on the X connection or
// events the X library has already read (always true where there is no X connection to look
// at). Pumping SDL's events reads the connection several times over, mostly finding nothing;
// this asks once, without reading.
bool display_has_news();
// Waits until `deadline` or until the display sends something, in one wake-up, to the
// microsecond; false where there is no X connection to wait on (the caller waits as SDL does).
bool wait_for_display(std::chrono::steady_clock::time_point deadline);
// Whether wait_for_display waits (an X connection is watched).
bool waits_on_display();
// True once another client has destroyed the window.
bool window_destroyed_from_outside();
// True once the display is lost, the window destroyed from outside or the connection given up
// on at an end signal: nothing more is to be sent, not even a goodbye.
bool display_broken();

}  // namespace host
