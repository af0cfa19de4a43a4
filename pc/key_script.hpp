#pragma once
#include <cstdint>

namespace pc {

// From the N-th read of port 60h on (counted from 1), the port returns `byte`.
struct KeyScriptEntry {
    uint64_t read_number;
    uint8_t byte;
};

}  // namespace pc
