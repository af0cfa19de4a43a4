// The window's link to the Windows desktop: SDL's video on its windows driver. Nothing can break
// it from outside the way a display server's connection breaks: no link is watched.
#include <stdexcept>
#include <string>

#include "host/window/display_link.hpp"

namespace host {

void open_display(const DisplayReach&) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    }
}

void watch_display(SDL_Window*) {}

void end_if_display_lost() {}

bool window_destroyed_from_outside() {
    return false;
}

bool display_broken() {
    return false;
}

}  // namespace host
