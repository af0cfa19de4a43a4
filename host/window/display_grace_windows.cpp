// No display server to give a grace on Windows: the window's calls never wait on one.
#include "host/window/display_grace.hpp"

namespace host {

void give_display_grace(int) {}

bool display_grace_ran_out() {
    return false;
}

void end_display_grace() {}

}  // namespace host
