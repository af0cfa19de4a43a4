#pragma once
// The window's wait for its next event, for at most a time: the refreshes' pace rests on it.
#include <SDL.h>

namespace host {

// True with the event in `event` once one has come within `ms` milliseconds.
bool wait_for_event(SDL_Event& event, int ms);

}  // namespace host
