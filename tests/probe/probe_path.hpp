#pragma once
// Where the host tests find the probe programs (built, never installed).
#include <string>

inline std::string probe_path(const std::string& name) {
    return std::string(DOSVGA_PROBE_DIR) + "/" + name;
}
