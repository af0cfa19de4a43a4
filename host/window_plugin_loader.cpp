#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "host/window/window_plugin.hpp"

namespace host {
namespace {

// The directory of the running executable, as the kernel has it.
std::string program_directory() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) {
        throw std::runtime_error("window host: cannot find the program's own path");
    }
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

std::string window_plugin_path() {
    return program_directory() + "/" DOSVGA_WINDOW_PLUGIN_FROM_BINDIR "/window-host.so";
}

}  // namespace

std::unique_ptr<Host> load_window_host(const HostSettings& settings) {
    const std::string path = window_plugin_path();
    // Never closed: the host's code must stay for as long as the program runs.
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        throw std::runtime_error(std::string("window host: cannot load the plugin: ") + dlerror());
    }
    const auto make = reinterpret_cast<NewWindowHost>(dlsym(plugin, new_window_host_symbol));
    if (make == nullptr) {
        throw std::runtime_error("window host: " + path + " is not the window plugin");
    }
    return std::unique_ptr<Host>(make(settings));
}

}  // namespace host
