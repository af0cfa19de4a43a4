#include <stdexcept>

#include "host/host.hpp"

namespace host {

std::unique_ptr<Host> make_window_host(const HostSettings&) {
    throw std::runtime_error("window host not available yet");
}

}  // namespace host
