#pragma once
// The window host lives in a plugin of its own, loaded only when a window is chosen, so that
// headless and terminal runs never load SDL2 and the libraries it pulls in. It is installed as
// <prefix>/<libdir>/dosvga/window-host.so and found from the program's own path.
#include <memory>

#include "host/host.hpp"

namespace host {

// The plugin's one entry point, by the name below; the caller owns the host it returns.
using NewWindowHost = Host* (*)(const HostSettings& settings);
inline constexpr char new_window_host_symbol[] = "dosvga_new_window_host";

// Loads the plugin and makes the host; throws std::runtime_error, in one line, when the plugin
// is missing or cannot be loaded.
std::unique_ptr<Host> load_window_host(const HostSettings& settings);

}  // namespace host
