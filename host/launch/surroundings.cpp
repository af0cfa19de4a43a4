// This process's surroundings on Linux: the environment's bytes as they are.
#include <unistd.h>

#include <cstdlib>

#include "host/launch/settings.hpp"

namespace host {

std::string program_name(const char* argv0) {
    const std::string path = argv0 ? argv0 : "dosvga";
    return path.substr(path.rfind('/') + 1);
}

Surroundings current_surroundings(const char* argv0) {
    Surroundings surroundings;
    surroundings.program_name = program_name(argv0);
    for (const char* name : known_variables) {
        if (const char* value = std::getenv(name)) surroundings.variables[name] = value;
    }
    surroundings.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
    return surroundings;
}

}  // namespace host
