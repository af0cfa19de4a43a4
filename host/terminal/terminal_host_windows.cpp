// Windows builds no terminal host: the programs show themselves in a window there, or run
// headless.
#include <stdexcept>

#include "host/host.hpp"

namespace host {

std::unique_ptr<Host> make_terminal_host(const HostSettings&) {
    throw std::runtime_error("DOSVGA_HOST: no terminal host on Windows (window or headless)");
}

}  // namespace host
