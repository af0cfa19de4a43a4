#include <stdexcept>

#include "host/host.hpp"

namespace host {

std::unique_ptr<Host> make_terminal_host(const HostSettings&) {
    throw std::runtime_error("terminal host not available yet");
}

}  // namespace host
