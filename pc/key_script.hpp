#pragma once
#include <cstdint>

namespace pc {

// From the N-th read of port 60h on (counted from 1), the port returns `byte`.
struct KeyScriptEntry {
    uint64_t read_number;
    uint8_t byte;
};

// A byte that reached port 60h, from the keyboard or the key script: the program's read
// `read_number` is the first to find it there (unless a later byte replaced it before that read:
// the next receipt has the same read number), after `operation` counted operations.
struct KeyReceipt {
    uint64_t read_number;
    uint8_t byte;
    uint64_t operation;
};

}  // namespace pc
