// What the window plugin offers the program that loads it: one function that makes the host.
#include "host/host.hpp"
#include "host/window/window_plugin.hpp"

extern "C" host::Host* dosvga_new_window_host(const host::HostSettings& settings) {
    return host::make_window_host(settings).release();
}
