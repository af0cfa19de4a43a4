#include "host/launch/plugin_loader.hpp"
#include "host/window/window_plugin.hpp"

namespace host {

std::unique_ptr<Host> load_window_host(const HostSettings& settings) {
    const auto make = reinterpret_cast<NewWindowHost>(
        plugin_entry("window-host.so", new_window_host_symbol, "window host"));
    return std::unique_ptr<Host>(make(settings));
}

}  // namespace host
