#include "host/window/event_wait.hpp"

namespace host {

bool wait_for_event(SDL_Event& event, int ms) {
    return SDL_WaitEventTimeout(&event, ms) != 0;
}

}  // namespace host
