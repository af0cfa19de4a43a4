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

bool display_has_news() {
    return true;
}

bool wait_for_display(std::chrono::steady_clock::time_point) {
    return false;
}

bool waits_on_display() {
    return false;
}

bool window_destroyed_from_outside() {
    return false;
}

bool display_broken() {
    return false;
}

}  // namespace host
