// SDL's own wait on Windows sleeps in a window timer, which never fires sooner than 10 ms on and
// then only at the system's tick: the waits of a 70 Hz refresh would take each 10 to 16 ms too
// long, and firead would run at some 40 refreshes a second. The wait for the thread's messages
// ends at its time to the millisecond (SDL sets the system's timers to 1 ms while it runs).
#include <windows.h>

#include "host/window/event_wait.hpp"

namespace host {

bool wait_for_event(SDL_Event& event, int ms) {
    if (SDL_PollEvent(&event)) return true;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(ms), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    return SDL_PollEvent(&event) != 0;
}

}  // namespace host
